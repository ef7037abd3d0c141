/*
 * Checks how client addresses are read, shortened and chosen. IpAddress parses a text and derives
 * a network and a rate key from it; ClientAddress::resolve picks the client from the peer, the
 * forwarded headers and a list of trusted proxies.
 */
#include "server/http/ClientAddress.h"

#include <gtest/gtest.h>

TEST(IpAddress, KeepsOnlyTheNetworkOfAnAddress) {
    // An IPv4 address mapped into IPv6 counts as IPv4, so a client gets the same key over either
    // kind of socket. For IPv6 the network keeps three groups (/48) and the rate key four (/64);
    // for IPv4 the rate key is the full address.
    const struct {
        const char* text;
        bool bV4;
        const char* network;
        const char* rateKey;
    } cases[] = {
        {"203.0.113.77", true, "203.0.113.0/24", "203.0.113.77"},
        {"::ffff:203.0.113.77", true, "203.0.113.0/24", "203.0.113.77"},
        {"2001:db8:1234:5678:9abc::1", false, "2001:db8:1234::/48", "2001:db8:1234:5678::/64"},
        {"::1", false, "::/48", "::/64"},
    };
    for (const auto& c : cases) {
        const std::optional<IpAddress> address = IpAddress::parse(c.text);
        ASSERT_TRUE(address) << c.text;
        EXPECT_EQ(address->isV4(), c.bV4) << c.text;
        EXPECT_EQ(address->network(), c.network) << c.text;
        EXPECT_EQ(address->rateKey(), c.rateKey) << c.text;
    }
    for (const char* bad : {"", "localhost", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4:80", " 1.2.3.4", "::g"})
        EXPECT_FALSE(IpAddress::parse(bad)) << bad;
}

TEST(ClientAddress, BelievesForwardedForOnlyFromATrustedProxy) {
    const std::vector<IpAddress> proxies{*IpAddress::parse("127.0.0.1"), *IpAddress::parse("10.0.0.2")};
    const struct {
        const char* what;
        const char* peer;
        // One string for each header, and each may hold several addresses separated by commas.
        std::vector<std::string> forwarded;
        const char* client;
    } cases[] = {
        {"no header", "127.0.0.1", {}, "127.0.0.1"},
        {"an untrusted peer's header is ignored", "198.51.100.9", {"203.0.113.5"}, "198.51.100.9"},
        {"a trusted proxy's client", "127.0.0.1", {"203.0.113.5"}, "203.0.113.5"},
        {"the right-most address the proxies cannot vouch for", "127.0.0.1",
         {"192.0.2.66, 203.0.113.5, 10.0.0.2"}, "203.0.113.5"},
        {"headers in order", "127.0.0.1", {"192.0.2.66", "203.0.113.5"}, "203.0.113.5"},
        {"an unreadable hop keeps the proxy", "127.0.0.1", {"203.0.113.5, junk"}, "127.0.0.1"},
        {"an IPv4 client reaching an IPv6 socket", "::ffff:127.0.0.1", {"203.0.113.5"}, "203.0.113.5"},
        {"only proxies: the first of them", "127.0.0.1", {"10.0.0.2"}, "10.0.0.2"},
    };
    for (const auto& c : cases) {
        const std::optional<IpAddress> client = ClientAddress::resolve(c.peer, c.forwarded, proxies);
        ASSERT_TRUE(client) << c.what;
        EXPECT_EQ(client->toString(), c.client) << c.what;
    }
    EXPECT_FALSE(ClientAddress::resolve("not an address", {}, proxies));
}
