/*
 * Exercises the network service and its connections on both of their paths: emulated loopback,
 * which takes a port number from a counter, and real sockets bound through Winsock. The fixture
 * wires an engine by hand, and connections made in a test reach the service, and the clock for
 * their statistics, through it. Emulated packets wait in one list shared by the service's
 * connections and are told apart by address. The statistics tests steer game time and watch
 * one-second windows being opened, totalled and dropped.
 */
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/TimeKeeper.h"
#include "engine/core/net/NetConnection.h"
#include "engine/core/net/NetStats.h"
#include "engine/core/net/QelNetwork.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An engine object with only the configuration, the clock and the network
// service; the clock's game time is steered through the discarded time.
class NetworkFixture : public ::testing::Test {
protected:
    // The engine gets plain pointers while the fixture keeps ownership. The configuration must be
    // in place before the network service is built, because the service's constructor reads its
    // option from there and writes the default if it is absent.
    void SetUp() override {
        engine = std::make_unique<Qel>(QelWithoutServices{});
        config = std::make_unique<MemoryIniFile>("");
        engine->pConfig = config.get();
        keeper = std::make_unique<TimeKeeper>();
        engine->pTimeKeeper = keeper.get();
        network = std::make_unique<QelNetwork>();
        engine->pQelNetwork = network.get();
    }
    // Tears down in the reverse order of SetUp and clears each engine pointer before its object
    // dies, so that a destructor running here finds null instead of a dangling pointer.
    void TearDown() override {
        engine->pQelNetwork = nullptr;
        network.reset();
        engine->pTimeKeeper = nullptr;
        keeper.reset();
        engine->pConfig = nullptr;
        config.reset();
        engine.reset();
        // This global outlives the fixture, so it is cleared to keep the next test from seeing the
        // destroyed engine.
        qel = nullptr;
    }
    // Game time now is about t seconds.
    void setGameTime(double t) { keeper->discardedTime = keeper->getPhysicalTime() - t; }

    std::unique_ptr<Qel> engine;
    std::unique_ptr<MemoryIniFile> config;
    std::unique_ptr<TimeKeeper> keeper;
    std::unique_ptr<QelNetwork> network;
};

int childCount(QelBase& list) {
    int n = 0;
    for (BasicLink* l = list.first; l != nullptr; l = l->next)
        ++n;
    return n;
}

}  // namespace

// Gaps inside the numeric range, such as 10005, give an empty name just like codes outside it and
// 0.
TEST(QelNetworkErrors, WinsockCodesHaveTheirNames) {
    struct Case {
        int code;
        const char* name;
    } cases[] = {
        {10004, "WSAEINTR"},          {10035, "WSAEWOULDBLOCK"},       {10048, "WSAEADDRINUSE"},
        {10071, "WSAEREMOTE"},        {10093, "WSANOTINITIALISED"},    {10112, "WSAEREFUSED"},
        {11001, "WSAHOST_NOT_FOUND"}, {11024, "WSA_QOS_EUNKOWNPSOBJ"}, {11031, "WSA_QOS_RESERVED_PETYPE"},
        {12345, ""},                  {10005, ""},                     {0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QelNetwork::getWSAErrorString(c.code), c.name) << c.code;
}

TEST_F(NetworkFixture, EmulationOptionIsWrittenWithItsDefaultAndRead) {
    EXPECT_TRUE(network->bEmulateLocalhost);
    EXPECT_EQ(config->getString("QelNetwork", "bEmulateLocalhost"), "Yes");

    // The option is read at construction only, so the service has to be rebuilt to see the changed
    // value.
    engine->pQelNetwork = nullptr;
    network.reset();
    config->setString("QelNetwork", "bEmulateLocalhost", "No");
    network = std::make_unique<QelNetwork>();
    engine->pQelNetwork = network.get();
    EXPECT_FALSE(network->bEmulateLocalhost);
}

// The requested port 4000 is ignored: the counter starts at 1, three connections take 1, 2 and 3,
// and 4 is left as the next.
TEST_F(NetworkFixture, EmulatedLoopbackConnectionsTakePortsInOrderAndOpenNoSocket) {
    std::vector<std::unique_ptr<NetConnection>> connections;
    for (int i = 0; i < 3; ++i)
        connections.push_back(std::make_unique<NetConnection>(NetAddress("127.0.0.1:4000")));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(connections[i]->bEmulated);
        EXPECT_FALSE(connections[i]->isBound());
        EXPECT_EQ(connections[i]->address.toString(), "127.0.0.1:" + std::to_string(i + 1));
    }
    EXPECT_EQ(network->nextEmulatedPort, 4);

    // Other addresses are real sockets even with the option on.
    NetConnection real(NetAddress("0.0.0.0:0"));
    EXPECT_FALSE(real.bEmulated);
    EXPECT_TRUE(real.isBound());
}

TEST_F(NetworkFixture, ClosingAnEmulatedConnectionFlushesOnlyItsPackets) {
    // The connection's own address has the emulated port it was given, not the 0 asked for. Two of
    // the three packets carry that address and go with the connection; the one for port 99 must
    // stay.
    auto connection = std::make_unique<NetConnection>(NetAddress("127.0.0.1:0"));
    NetAddress other("127.0.0.1:99");
    for (const NetAddress& a : {connection->address, other, connection->address}) {
        auto* p = new QelNetwork::EmulatedPacket;
        p->address = a;
        network->emulatedPackets.addChild(p);
    }
    connection.reset();
    // Asserted, not just expected, because the cast below needs a first element to exist.
    ASSERT_EQ(childCount(network->emulatedPackets), 1);
    auto* left = static_cast<QelNetwork::EmulatedPacket*>(network->emulatedPackets.first);
    EXPECT_EQ(left->address.toString(), "127.0.0.1:99");
}

TEST_F(NetworkFixture, RealSocketBindsAndReportsThePortItGot) {
    network->bEmulateLocalhost = false;
    // Port 0 lets the system choose a free port. The connection must then store the chosen one in
    // its address, or nobody could be told where to reach it.
    NetConnection connection(NetAddress("127.0.0.1:0"));
    EXPECT_FALSE(connection.bEmulated);
    ASSERT_TRUE(connection.isBound()) << connection.error;
    EXPECT_TRUE(connection.error.empty());
    EXPECT_NE(connection.address.toString(), "127.0.0.1:0");
    EXPECT_EQ(connection.address.toString().rfind("127.0.0.1:", 0), 0u);
}

TEST_F(NetworkFixture, PortInUseIsAReportedFailureTheCallerSurvives) {
    network->bEmulateLocalhost = false;
    NetConnection first(NetAddress("127.0.0.1:0"));
    ASSERT_TRUE(first.isBound());
    // The first connection's address already holds its real port, so this bind asks for exactly
    // the port in use. The failure shows as an unbound connection with an error made of the failed
    // call's text and the Winsock name.
    NetConnection second(first.address);
    EXPECT_FALSE(second.isBound());
    EXPECT_EQ(second.error, "bind(wsaSocket,address.getSockAddr(),sizeofSockAddr): WSAEADDRINUSE");
    // The first connection is untouched; the port is free again once it closes.
    EXPECT_TRUE(first.isBound());
}

TEST_F(NetworkFixture, StatisticsMoveOnOneWindowPerCall) {
    network->bEmulateLocalhost = true;
    NetConnection connection(NetAddress("127.0.0.1:0"));
    setGameTime(100.0);
    // The first window opens at the time of this call, not when the connection was made.
    NetStats* first = connection.getCurrentStats();
    EXPECT_NEAR(first->start, 100.0, 0.01);
    EXPECT_DOUBLE_EQ(first->end, first->start + 1.0);
    EXPECT_DOUBLE_EQ(first->duration, 1.0);
    first->messageCounts[3] = 2;
    // The loop further down pushes this window out of the history, so its start is copied here and
    // not read through the pointer later.
    const double firstStart = first->start;

    setGameTime(100.5);
    EXPECT_EQ(connection.getCurrentStats(), first);

    // Several seconds later the next window still starts where the last ended.
    setGameTime(105.0);
    // The first window ran from 100 to 101, so this one starts at 101 although the clock says 105.
    // Closing the first window adds its counts to the total, which is why the 2 messages appear
    // there.
    NetStats* second = connection.getCurrentStats();
    EXPECT_NE(second, first);
    EXPECT_DOUBLE_EQ(second->start, first->end);
    EXPECT_EQ(connection.statsTotal.messageCounts[3], 2u);

    // Far ahead, each call opens one window; from the eleventh on each new
    // window drops the oldest.
    setGameTime(1000.0);
    for (int i = 0; i < 20; ++i)
        connection.getCurrentStats();
    int kept = childCount(connection.statsHistory);
    EXPECT_GE(kept, 10);
    EXPECT_LE(kept, 11);
    auto* oldest = static_cast<NetStats*>(connection.statsHistory.first);
    auto* newest = static_cast<NetStats*>(connection.statsHistory.last);
    // Windows follow each other without gaps, one second apart, so n kept windows span n - 1
    // seconds. The second window began at firstStart + 1 and twenty more calls bring the newest to
    // firstStart + 21.
    EXPECT_NEAR(newest->start - oldest->start, kept - 1, 1e-6);
    EXPECT_DOUBLE_EQ(newest->start, firstStart + 21.0);
}

TEST(NetStatsRecord, AddAndClearCoverEveryCounter) {
    NetStats a(0.0), b(5.0);
    for (int i = 0; i < NetStats::COUNTERS; ++i)
        b.counters[i] = static_cast<std::uint32_t>(i + 1);
    for (int i = 0; i < NetStats::MESSAGE_TYPES; ++i)
        b.messageCounts[i] = static_cast<std::uint32_t>(100 + i);
    a.add(b);
    a.add(b);
    // Entry 9 holds 10 and is added twice, giving 20; message type 15 holds 115 and gives 230.
    // Adding leaves the source record as it was.
    EXPECT_EQ(a.counters[9], 20u);
    EXPECT_EQ(a.messageCounts[15], 230u);
    EXPECT_DOUBLE_EQ(b.end, 6.0);
    a.clear();
    for (std::uint32_t c : a.counters)
        EXPECT_EQ(c, 0u);
    for (std::uint32_t c : a.messageCounts)
        EXPECT_EQ(c, 0u);
}
