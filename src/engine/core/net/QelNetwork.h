#pragma once
// The networking service: starts and stops the socket layer, holds the
// option that emulates connections to 127.0.0.1 in-process, the queue of
// emulated packets and the current network role, and names socket error
// codes. Owned by the engine object (Qel::pQelNetwork), built after the
// console and before the language tables; reads section "QelNetwork" of the
// configuration. Not an engine object. Main thread only.
//
// In this program no packet is sent or received: nothing sets THEROLE and
// nothing enqueues an emulated packet.
#include "engine/core/net/NetAddress.h"
#include "engine/core/objects/QelBase.h"

#include <cstdint>
#include <string>

struct ClassInfo;
class NetRole;

class QelNetwork {
public:
    // A packet queued for an emulated connection: an engine object that
    // carries the address it belongs to.
    class EmulatedPacket : public QelBase {
    public:
        NetAddress address;
    };

    // Socket layer start-up failures are fatal.
    QelNetwork();
    // Logs, shuts the socket layer down, then destroys the queued packets.
    virtual ~QelNetwork();
    virtual const ClassInfo* getClassInfo() const;

    // The Winsock symbolic name of a socket error code ("WSAEADDRINUSE");
    // any other code is logged and gives "".
    static std::string getWSAErrorString(int code);
    // Destroys the queued packets of one address (same IPv4 address and port).
    void flushEmulatedPackets(const NetAddress& address);

    bool bEmulateLocalhost = false;
    NetRole* THEROLE = nullptr;
    std::uint16_t nextEmulatedPort = 1;
    QelBase emulatedPackets;
};
