/*
 * Turns text into an IPv4 socket address and back, and compares and checks such addresses. Both
 * setBoth and parse read numeric addresses through readDottedQuad, which leaves its position after
 * the last octet so that the caller decides what may follow. Octets are copied as bytes in the
 * order written, which is already network order; only the port needs htons and ntohs.
 */
#include "engine/core/net/NetAddress.h"

#include "common/GamePort.h"
#include "engine/core/net/QelNetwork.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Logger.h"

#include <cstdio>
#include <cstring>

using namespace winsock;

namespace {

constexpr std::uint16_t DEFAULT_PORT = GAME_UDP_PORT;

// Reads 1 to maxDigits decimal digits at text[at] as a number no greater
// than limit; at moves past them.
bool readNumber(const std::string& text, std::size_t& at, int maxDigits, unsigned limit, unsigned& value) {
    // Stops at maxDigits even when more digits follow, so the caller must check what comes next:
    // "1234" with 3 digits gives 123 and leaves "4". The limit is tested at the end, so "256"
    // fails against 255.
    std::size_t start = at;
    value = 0;
    while (at < text.size() && at - start < static_cast<std::size_t>(maxDigits) && text[at] >= '0' &&
           text[at] <= '9')
        value = value * 10 + static_cast<unsigned>(text[at++] - '0');
    return at > start && value <= limit;
}

// Four octets joined by dots at text[at]; at moves past them.
bool readDottedQuad(const std::string& text, std::size_t& at, std::uint8_t octets[4]) {
    for (int i = 0; i < 4; ++i) {
        unsigned v;
        // The end of the text is tested before the dot is read, and the dot is stepped over in the
        // same test.
        if (i > 0 && (at >= text.size() || text[at++] != '.'))
            return false;
        if (!readNumber(text, at, 3, 255, v))
            return false;
        octets[i] = static_cast<std::uint8_t>(v);
    }
    return true;
}

}  // namespace

NetAddress::NetAddress() {
    std::memset(&sockAddr, 0, sizeof sockAddr);
    sockAddr.sin_family = AF_INET;
    sockAddr.sin_addr.s_addr = INADDR_ANY;
    sockAddr.sin_port = htons(DEFAULT_PORT);
}

NetAddress::NetAddress(const std::string& text) {
    // The first colon splits the text: "host:70000" gives the host "host" and, cut to 16 bits,
    // port 70000 - 65536 = 4464.
    std::size_t colon = text.find(':');
    int port = 0;
    if (colon != std::string::npos && std::sscanf(text.c_str() + colon + 1, "%d", &port) != 1)
        port = 0;
    setBoth(colon == std::string::npos ? text : text.substr(0, colon), static_cast<std::uint16_t>(port));
}

bool NetAddress::setBoth(const std::string& host, std::uint16_t port) {
    std::memset(&sockAddr, 0, sizeof sockAddr);
    sockAddr.sin_family = AF_INET;
    std::uint8_t octets[4];
    std::size_t at = 0;
    if (host == "localhost") {
        const std::uint8_t loopback[4] = {127, 0, 0, 1};
        std::memcpy(&sockAddr.sin_addr.s_addr, loopback, 4);
    } else if (readDottedQuad(host, at, octets) && at == host.size()) {
        std::memcpy(&sockAddr.sin_addr.s_addr, octets, 4);
    } else {
        hostent* hostEntry = gethostbyname(host.c_str());
        if (hostEntry == nullptr) {
            logEvent("NetAddress::setBoth",
                     format("Could not resolve host '%s' (%s).", host.c_str(),
                            QelNetwork::getWSAErrorString(WSAGetLastError()).c_str()));
            return false;
        }
        QEL_ASSERT(hostEntry -> h_addrtype == AF_INET, "NetAddress::setBoth");
        // Takes the first address of the entry and copies it at once, because the resolver owns
        // that memory and may reuse it.
        std::memcpy(&sockAddr.sin_addr.s_addr, hostEntry->h_addr_list[0], 4);
    }
    sockAddr.sin_port = htons(port);
    return true;
}

std::string NetAddress::toString() const {
    std::uint8_t o[4];
    std::memcpy(o, &sockAddr.sin_addr.s_addr, 4);
    return format("%d.%d.%d.%d:%d", o[0], o[1], o[2], o[3], ntohs(sockAddr.sin_port));
}

bool NetAddress::parse(const std::string& text) {
    std::uint8_t octets[4];
    std::size_t at = 0;
    unsigned port;
    if (!readDottedQuad(text, at, octets) || at >= text.size() || text[at++] != ':')
        return false;
    return readNumber(text, at, 5, 65535, port) && at == text.size();
}

const sockaddr* NetAddress::getSockAddr() const { return reinterpret_cast<const sockaddr*>(&sockAddr); }
sockaddr* NetAddress::getSockAddr() { return reinterpret_cast<sockaddr*>(&sockAddr); }

bool NetAddress::sameEndpoint(const NetAddress& other) const {
    // Both sides are in network order, so they compare without conversion; the family and the
    // padding do not count.
    return sockAddr.sin_addr.s_addr == other.sockAddr.sin_addr.s_addr && sockAddr.sin_port == other.sockAddr.sin_port;
}
