#pragma once
// The address a request came from, as the server must judge it: the peer
// of the connection, or, when that peer is one of the trusted proxies, the
// address its X-Forwarded-For header names (the right-most one that is not
// itself a trusted proxy; a header that cannot be read leaves the proxy's
// own). Nothing else ever believes that header. An IPv4 address that
// reaches an IPv6 socket (::ffff:a.b.c.d) counts as IPv4.
//
// The full address is used for the network test's answer and the rate
// limit only; what is logged and kept is its network: IPv4 /24, IPv6 /48.
// Values; any thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IpAddress {
public:
    // An IPv4 or IPv6 address in its usual text form; nothing else.
    static std::optional<IpAddress> parse(std::string_view text);

    bool isV4() const { return bV4; }
    std::string toString() const;
    // "a.b.c.0/24" or the /48 of an IPv6 address, "2001:db8:1::/48".
    std::string network() const;
    // The rate limit's key: the IPv4 address, or the /64 of an IPv6 one.
    std::string rateKey() const;
    bool operator==(const IpAddress& other) const = default;

private:
    bool bV4 = true;
    std::array<std::uint8_t, 16> bytes{}; // IPv4 in the first four
};

class ClientAddress {
public:
    // peer: the connection's remote address as text; forwardedFor: every
    // X-Forwarded-For header value in order. An unreadable peer gives
    // nothing.
    static std::optional<IpAddress> resolve(std::string_view peer, const std::vector<std::string>& forwardedFor,
                                            const std::vector<IpAddress>& trustedProxies);
};
