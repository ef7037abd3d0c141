#include "engine/core/net/NetConnection.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/TimeKeeper.h"
#include "engine/core/net/QelNetwork.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Logger.h"

#include <cstring>

using namespace winsock;

namespace {

// The fatal form of a failed set-up call: the socket error's name stands
// where an assertion says "Assertion failed.".
#define NET_CHECK(ok, statement)                                                                              \
    do {                                                                                                      \
        if (!(ok))                                                                                            \
            QEL_STATEMENT_FAILED(QelNetwork::getWSAErrorString(WSAGetLastError()), statement,                 \
                                 "NetConnection::NetConnection");                                             \
    } while (0)

bool isLoopback(const NetAddress& a) {
    const std::uint8_t loopback[4] = {127, 0, 0, 1};
    return std::memcmp(&a.sockAddr.sin_addr.s_addr, loopback, 4) == 0;
}

// Physical time less the time discarded by the time keeper; 0 when there is no engine or time
// keeper.
double gameTime() {
    if (qel == nullptr || qel->pTimeKeeper == nullptr)
        return 0.0;
    return qel->pTimeKeeper->getPhysicalTime() - qel->pTimeKeeper->discardedTime;
}

}  // namespace

NetConnection::NetConnection(const NetAddress& address_)
    : address(address_), statsTotal(0.0), packet(0x40000, PACKET_REGISTERED_ONLY) {
    QelNetwork* network = qel != nullptr ? qel->pQelNetwork : nullptr;
    bEmulated = isLoopback(address) && network != nullptr && network->bEmulateLocalhost;
    if (bEmulated) {
        // The port asked for is replaced. The counter is kept in host order, hence htons, and
        // wraps from 65535 to 0.
        address.sockAddr.sin_port = htons(network->nextEmulatedPort);
        network->nextEmulatedPort = static_cast<std::uint16_t>(network->nextEmulatedPort + 1);
        logEvent("NetConnection::NetConnection",
                 format("Creating emulated localhost connection: %s.", address.toString().c_str()));
        logEvent("NetConnection::NetConnection", "Done.");
        return;
    }

    wsaSocket = socket(AF_INET, SOCK_DGRAM, 0);
    NET_CHECK(wsaSocket != INVALID_SOCKET, "SOCKET_ERROR");
    u_long nonBlocking = 1;
    NET_CHECK(ioctlsocket(wsaSocket, FIONBIO, &nonBlocking) == 0, "ioctlsocket(wsaSocket, FIONBIO, &nonBlocking)");
    int receiveBufferSize = 0x40000;
    NET_CHECK(setsockopt(wsaSocket, SOL_SOCKET, SO_RCVBUF, (char*) &receiveBufferSize, sizeof(int)) == 0,
              "setsockopt(wsaSocket, SOL_SOCKET, SO_RCVBUF, (char*) &receiveBufferSize, sizeof(int))");
    int allowBroadcasting = 1;
    NET_CHECK(setsockopt(wsaSocket, SOL_SOCKET, SO_BROADCAST, (char*) &allowBroadcasting, sizeof(int)) == 0,
              "setsockopt(wsaSocket, SOL_SOCKET, SO_BROADCAST, (char*) &allowBroadcasting, sizeof(int))");

    logEvent("NetConnection::NetConnection", format("Binding to address: %s.", address.toString().c_str()));
    int sizeofSockAddr = sizeof(sockaddr_in);
    if (bind(wsaSocket, address.getSockAddr(), sizeofSockAddr) != 0) {
        // Another program (or another copy of this one) holds the port: the
        // caller goes on without a socket.
        error = format("%s: %s", "bind(wsaSocket,address.getSockAddr(),sizeofSockAddr)",
                       QelNetwork::getWSAErrorString(WSAGetLastError()).c_str());
        logEvent("NetConnection::NetConnection", error);
        closesocket(wsaSocket);
        // Back to 0 so that isBound reports false and the destructor does not close the handle a
        // second time.
        wsaSocket = 0;
        return;
    }
    // Reads the address back because binding to port 0 lets the system choose one; address then
    // holds the real port.
    NET_CHECK(getsockname(wsaSocket, address.getSockAddr(), &sizeofSockAddr) == 0,
              "getsockname(wsaSocket,address.getSockAddr(),&sizeofSockAddr)");
    logEvent("NetConnection::NetConnection", format("Bound to address: %s.", address.toString().c_str()));
    logEvent("NetConnection::NetConnection", "Done.");
}

NetConnection::~NetConnection() {
    if (bEmulated) {
        // The engine or its network service may already be gone, and then there is no queue left
        // to flush.
        if (qel != nullptr && qel->pQelNetwork != nullptr)
            qel->pQelNetwork->flushEmulatedPackets(address);
    } else if (wsaSocket != 0) {
        closesocket(wsaSocket);
    }
}

NetStats* NetConnection::getCurrentStats() {
    double now = gameTime();
    // The cast relies on nothing but NetStats records being put in statsHistory.
    auto* newest = static_cast<NetStats*>(statsHistory.last);
    if (newest == nullptr) {
        auto* stats = new NetStats(now);
        statsHistory.append(stats);
        return stats;
    }
    if (now <= newest->end)
        return newest;
    // A window joins the total only when the next one opens, so statsTotal leaves out the window
    // still being filled.
    statsTotal.add(*newest);
    // Starts at the old end, not at now, so windows have no gaps. With an end of 5.0 and a time of
    // 7.3 the new window runs from 5.0 to 6.0, and later calls catch up.
    auto* stats = new NetStats(newest->end);
    statsHistory.append(stats);
    auto* oldest = static_cast<NetStats*>(statsHistory.first);
    // With a historyLength of 10, a new end of 12 drops an oldest record that started at 1 but
    // keeps one that started at 2. One removal a call is enough, as each call adds at most one.
    if (stats->end - historyLength > oldest->start)
        delete oldest;
    return stats;
}
