#pragma once
// A UDP endpoint: a non-blocking datagram socket with a 0x40000-byte receive
// buffer and broadcast allowed, bound to a local address, with per-second
// traffic records. With the network service's bEmulateLocalhost set, a
// connection on 127.0.0.1 opens no socket and takes the next emulated port
// instead. Nothing is sent or received through it in this program: the
// network test binds one for a moment.
//
// Failures: a bind that fails (the port in use, say) is logged and kept in
// error ("bind(...): WSAEADDRINUSE"); the connection then holds no socket
// and the caller carries on. The other set-up calls failing is fatal.
// Main thread only.
#include "engine/core/net/NetAddress.h"
#include "engine/core/net/NetStats.h"
#include "engine/core/net/Packet.h"
#include "engine/core/objects/QelBase.h"
#include "platform/winsock/Winsock.h"

#include <string>

class NetConnection : public QelBase {
public:
    explicit NetConnection(const NetAddress& address);
    // Flushes an emulated connection's queued packets, or closes the socket.
    ~NetConnection() override;

    // The record of the current one-second window of game time. Each call
    // moves on by at most one window: a new window starts where the last one
    // ended, and the history keeps about historyLength seconds of them.
    NetStats* getCurrentStats();
    // A socket is bound (always false for an emulated connection).
    bool isBound() const { return wsaSocket != 0; }

    // The local address; after binding, the one actually bound.
    NetAddress address;
    QelBase statsHistory;
    NetStats statsTotal;
    double historyLength = 10.0;
    bool bEmulated = false;
    Packet packet;
    winsock::SOCKET wsaSocket = 0;
    // Why the socket could not be bound; empty otherwise.
    std::string error;
};
