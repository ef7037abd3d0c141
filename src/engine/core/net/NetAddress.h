#pragma once
// An IPv4 socket address, copied by value. Its 16 bytes are the socket
// address itself (family 2 little-endian, port and address in network order,
// 8 zero bytes), which is also how the persistent game record stores the
// public address that the network test reports.
//
// Name lookup: "localhost" and dotted numeric addresses never reach the
// resolver; any other name is looked up (blocking) through gethostbyname.
// Text that came from a server is checked with parse first and so never
// leads to a lookup. A host that cannot be resolved is reported (logged, and
// false from setBoth) and leaves the address 0.0.0.0 with port 0. Main
// thread only.
#include "platform/winsock/Winsock.h"

#include <cstdint>
#include <string>
#include <type_traits>

class NetAddress {
public:
    // Any address (0.0.0.0), port 23006.
    NetAddress();
    // "host:port"; without a colon the port is 0; the port is read as a
    // decimal number (0 when none) and cut to 16 bits.
    explicit NetAddress(const std::string& text);

    // Clears the address to AF_INET, then stores host and port. False when
    // the host cannot be resolved (address 0.0.0.0, port 0).
    bool setBoth(const std::string& host, std::uint16_t port);
    // "%d.%d.%d.%d:%d": the octets, first first, then the port.
    std::string toString() const;
    // True when text is exactly four decimal octets 0..255 joined by dots, a
    // colon and a decimal port 0..65535, with nothing before or after. The
    // numbers are not kept.
    static bool parse(const std::string& text);

    const winsock::sockaddr* getSockAddr() const;
    winsock::sockaddr* getSockAddr();

    // Same IPv4 address and port.
    bool sameEndpoint(const NetAddress& other) const;

    winsock::sockaddr_in sockAddr;
};
static_assert(sizeof(NetAddress) == 16 && std::is_trivially_copyable_v<NetAddress>);
