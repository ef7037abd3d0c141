#pragma once
// The POSIX socket calls behind the Winsock-shaped layer, under neutral names
// so that the system's socket headers stay inside PosixSockets.cpp. Every
// call returns -1 (or false) on failure with the reason in errno; name
// lookups report a getaddrinfo code instead. Addresses and ports are in
// network byte order.
#include <cstdint>

namespace posixsock {

int udpSocket();
int setNonBlocking(int fd, bool bOn);
int setReceiveBuffer(int fd, int bytes);
int setBroadcast(int fd, bool bOn);
int bindIPv4(int fd, std::uint32_t address, std::uint16_t port);
int localIPv4(int fd, std::uint32_t& address, std::uint16_t& port);
int closeSocket(int fd);

// The first IPv4 address of a host name; 0 on success, else the lookup's code.
int resolveIPv4(const char* name, std::uint32_t& address);
// The name lookup codes, for mapping them.
extern const int LOOKUP_NONAME;
extern const int LOOKUP_AGAIN;
extern const int LOOKUP_FAIL;
extern const int LOOKUP_NODATA;
extern const int LOOKUP_SYSTEM;

}  // namespace posixsock
