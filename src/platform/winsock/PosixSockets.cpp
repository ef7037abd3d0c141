/*
 * Sets up IPv4 UDP sockets and looks up host names through plain POSIX calls, with only
 * descriptors, integers and network-order words crossing its interface. The descriptor from
 * udpSocket is what the other socket functions take, and the caller owns it until closeSocket.
 * Nothing is remembered between calls.
 */
#include "platform/winsock/PosixSockets.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace posixsock {

const int LOOKUP_NONAME = EAI_NONAME;
const int LOOKUP_AGAIN = EAI_AGAIN;
const int LOOKUP_FAIL = EAI_FAIL;
#ifdef EAI_NODATA
const int LOOKUP_NODATA = EAI_NODATA;
#else
// Here the code equals LOOKUP_NONAME, so a caller can tell the two apart only after checking that
// they differ.
const int LOOKUP_NODATA = EAI_NONAME;
#endif
const int LOOKUP_SYSTEM = EAI_SYSTEM;

int udpSocket() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); }

int setNonBlocking(int fd, bool bOn) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return -1;
    // F_SETFL replaces the whole set of status flags, so the current ones are read first and only
    // O_NONBLOCK is changed.
    flags = bOn ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) < 0 ? -1 : 0;
}

int setReceiveBuffer(int fd, int bytes) { return ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes); }

int setBroadcast(int fd, bool bOn) {
    int value = bOn ? 1 : 0;
    return ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof value);
}

int bindIPv4(int fd, std::uint32_t address, std::uint16_t port) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    // Port and address arrive in network order and are stored as they are; a second swap would
    // turn port 0x1234 into 0x3412.
    a.sin_port = port;
    a.sin_addr.s_addr = address;
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
}

int localIPv4(int fd, std::uint32_t& address, std::uint16_t& port) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    socklen_t length = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) < 0)
        return -1;
    address = a.sin_addr.s_addr;
    port = a.sin_port;
    return 0;
}

int closeSocket(int fd) { return ::close(fd); }

int resolveIPv4(const char* name, std::uint32_t& address) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    int result = ::getaddrinfo(name, nullptr, &hints, &found);
    if (result != 0)
        return result;
    // A lookup that succeeds without a usable IPv4 entry still reports failure, and the caller's
    // address stays unchanged.
    int code = EAI_NONAME;
    for (addrinfo* p = found; p != nullptr; p = p->ai_next) {
        if (p->ai_family == AF_INET && p->ai_addr != nullptr) {
            address = reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr;
            code = 0;
            break;
        }
    }
    ::freeaddrinfo(found);
    return code;
}

}  // namespace posixsock
