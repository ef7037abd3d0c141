/*
 * Parses addresses into one comparable form and finds which one a request is judged by. resolve
 * starts from the connection's peer and looks at the forwarded hops only if that peer is a trusted
 * proxy. IPv4 addresses, mapped ones included, are brought to the same form, so that one address
 * is equal however it was written.
 */
#include "server/http/ClientAddress.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>

namespace {

constexpr std::uint8_t V4_MAPPED_PREFIX[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool isTrusted(const IpAddress& address, const std::vector<IpAddress>& trusted) {
    return std::find(trusted.begin(), trusted.end(), address) != trusted.end();
}

} // namespace

std::optional<IpAddress> IpAddress::parse(std::string_view text) {
    // inet_pton needs its text to end; an address is never longer than this.
    char buffer[INET6_ADDRSTRLEN + 1];
    if (text.empty() || text.size() >= sizeof buffer)
        return std::nullopt;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    // Starts as IPv4 with all bytes zero; the twelve bytes an IPv4 address leaves unused stay
    // zero, which the comparison of all sixteen relies on.
    IpAddress address;
    if (inet_pton(AF_INET, buffer, address.bytes.data()) == 1)
        return address;
    std::uint8_t v6[16];
    if (inet_pton(AF_INET6, buffer, v6) != 1)
        return std::nullopt;
    // The last four bytes of a mapped address are the IPv4 address; bV4 is still true from the
    // start.
    if (std::memcmp(v6, V4_MAPPED_PREFIX, sizeof V4_MAPPED_PREFIX) == 0) {
        std::memcpy(address.bytes.data(), v6 + 12, 4);
        return address;
    }
    address.bV4 = false;
    std::memcpy(address.bytes.data(), v6, 16);
    return address;
}

std::string IpAddress::toString() const {
    char text[INET6_ADDRSTRLEN];
    inet_ntop(bV4 ? AF_INET : AF_INET6, bytes.data(), text, sizeof text);
    return text;
}

std::string IpAddress::network() const {
    IpAddress masked = *this;
    // Bytes kept: 3 of 8 bits make the /24, 6 make the /48.
    const std::size_t kept = bV4 ? 3 : 6;
    std::fill(masked.bytes.begin() + static_cast<std::ptrdiff_t>(kept), masked.bytes.end(), 0);
    return masked.toString() + (bV4 ? "/24" : "/48");
}

std::string IpAddress::rateKey() const {
    if (bV4)
        return toString();
    IpAddress masked = *this;
    // Eight bytes kept make the /64, so all addresses within it share one key.
    std::fill(masked.bytes.begin() + 8, masked.bytes.end(), 0);
    return masked.toString() + "/64";
}

std::optional<IpAddress> ClientAddress::resolve(std::string_view peer, const std::vector<std::string>& forwardedFor,
                                                const std::vector<IpAddress>& trustedProxies) {
    std::optional<IpAddress> client = IpAddress::parse(peer);
    // A peer that is not a trusted proxy is the answer itself, whatever its headers say.
    if (!client || !isTrusted(*client, trustedProxies))
        return client;
    // Each proxy appends the address it was reached from: read from the
    // right, past the trusted ones, to the first the proxies could not vouch for.
    std::vector<std::string_view> hops;
    for (const std::string& header : forwardedFor) {
        const std::string_view line = header;
        // The <= lets an empty header or a trailing comma yield an empty hop. That hop does not
        // parse, so the walk below stops there.
        for (std::size_t start = 0; start <= line.size();) {
            std::size_t comma = line.find(',', start);
            if (comma == std::string_view::npos)
                comma = line.size();
            hops.push_back(trimmed(line.substr(start, comma - start)));
            start = comma + 1;
        }
    }
    // With hops A, B and B a trusted proxy, B is passed and A is the answer. If every hop is
    // trusted, the left-most one is. An unreadable hop gives the last trusted address reached,
    // which may be a hop and not the peer.
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        std::optional<IpAddress> address = IpAddress::parse(*hop);
        if (!address)
            return client; // a header we cannot read: keep the proxy
        client = address;
        if (!isTrusted(*address, trustedProxies))
            break;
    }
    return client;
}
