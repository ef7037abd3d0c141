/*
 * Checks how text and host names become IPv4 socket addresses, and the strict numeric check that
 * parse makes without building one. The fixture starts the socket layer, each case builds an
 * address from text or through setBoth, and toString shows the host and port that were kept. The
 * last fixture test copies the object's raw bytes both ways, so its memory layout is part of what
 * callers depend on.
 */
#include "engine/core/net/NetAddress.h"

#include "platform/winsock/Winsock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Name lookups need the socket layer started, as under the network service.
class NetAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        winsock::WSADATA data;
        ASSERT_EQ(winsock::WSAStartup(winsock::MAKEWORD(1, 1), &data), 0);
    }
    void TearDown() override { winsock::WSACleanup(); }
};

}  // namespace

TEST_F(NetAddressTest, TextGivesAddressAndPort) {
    // Ports wrap at 16 bits: 70000 gives 70000 - 65536 = 4464. A missing or non-numeric port gives
    // 0.
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {"localhost:80", "127.0.0.1:80"},
        {"10.0.0.1", "10.0.0.1:0"},
        {"10.0.0.1:abc", "10.0.0.1:0"},
        {"10.0.0.1:70000", "10.0.0.1:4464"},
        {"255.254.0.9:65535", "255.254.0.9:65535"},
        // Not the special name: found by the resolver (the hosts file).
        {"LocalHost:5", "127.0.0.1:5"},
        // A name no resolver can take is reported and not made loopback.
        {std::string(300, 'h') + ":80", "0.0.0.0:0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetAddress(c.text).toString(), c.expected) << c.text;
    EXPECT_EQ(NetAddress().toString(), "0.0.0.0:23006");
}

TEST_F(NetAddressTest, SetBothReportsAHostThatDoesNotResolve) {
    NetAddress a;
    EXPECT_TRUE(a.setBoth("192.168.1.20", 7));
    EXPECT_EQ(a.toString(), "192.168.1.20:7");
    // A failed lookup discards the port too, so the earlier address and the 7 passed in both end
    // as zero.
    EXPECT_FALSE(a.setBoth(std::string(300, 'x'), 7));
    EXPECT_EQ(a.toString(), "0.0.0.0:0");
}

TEST_F(NetAddressTest, BytesAreTheSocketAddressLayout) {
    NetAddress a("1.2.3.4:258");
    // The family 2 is stored low byte first, but the port is in network order: 258 is 0x0102,
    // hence 1, 2. Eight zero bytes fill the structure.
    const unsigned char expected[16] = {2, 0, 1, 2, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    unsigned char bytes[16];
    std::memcpy(bytes, &a, 16);
    EXPECT_EQ(0, std::memcmp(bytes, expected, 16));

    // A copy read back from a stored record is the same address.
    NetAddress b;
    std::memcpy(&b, expected, 16);
    EXPECT_EQ(b.toString(), "1.2.3.4:258");
}

// Each address part may reach 255 and the port 65535. The port may have leading zeros but at most
// five digits, so 0005 passes and 000005 does not.
TEST(NetAddressParse, AcceptsOnlyAWholeNumericAddressAndPort) {
    struct Case {
        const char* text;
        bool bValid;
    } cases[] = {
        {"1.2.3.4:5", true},
        {"255.255.255.255:65535", true},
        {"0.0.0.0:0", true},
        {"999.1.1.1:0", false},
        {"1.2.3.256:5", false},
        {"1.2.3.4:65536", false},
        {"1.2.3.4", false},
        {"1.2.3.4:", false},
        {"1.2.3:4", false},
        {"1.2.3.4:5\n", false},
        {"1.2.3.4:5 trailing", false},
        {" 1.2.3.4:5", false},
        {"+1.2.3.4:5", false},
        {"1.2.3.4:-1", false},
        {"1.2.3.4:0005", true},
        {"1.2.3.4:000005", false},
        {"evil.example:80", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetAddress::parse(c.text), c.bValid) << '"' << c.text << '"';
}
