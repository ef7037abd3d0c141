// Received packets over arbitrary bytes, read the way the other side of a
// networked game would: a run of call messages (type, class, the call's own
// payload), or an object's state with its children. The first byte picks the
// packet's flags and which of the two; the rest is the packet. An unknown
// class, object or marker ends on the fatal path (accepted here). A call
// that reads without failing writes back to bytes that read to the same call.
#include "FatalRefusal.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/net/NetAddress.h"
#include "engine/core/net/NetConnection.h"
#include "engine/core/net/NetRole.h"
#include "engine/core/net/Packet.h"
#include "engine/core/net/QelNetwork.h"
#include "engine/core/net/RPC.h"
#include "engine/core/objects/ClassRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int OBJECTS = 4;

// An engine with the network service and a current role that knows a few
// objects by the ids 1 to OBJECTS; made once.
QelBase* registeredObjects() {
    static QelBase* objects = [] {
        ClassRegistry* registry = ClassRegistry::instance();
        if (registry->records.empty())
            registry->sortByName();
        auto* engine = new Qel(QelWithoutServices{});
        engine->pQelNetwork = new QelNetwork();
        auto* role = new NetRole();
        role->pConnection = new NetConnection(NetAddress("127.0.0.1:0"));
        role->bServer = true;
        engine->pQelNetwork->THEROLE = role;
        auto* list = new QelBase[OBJECTS];
        for (int i = 0; i < OBJECTS; ++i) {
            list[i].objectUID = i + 1;
            role->objectsByUID[i + 1] = &list[i];
        }
        return list;
    }();
    return objects;
}

std::vector<std::uint8_t> written(const Packet& p) {
    return {p.buffer.get(), p.cursor};
}

std::vector<std::uint8_t> writeCall(RPC& call, int flags) {
    Packet out(-1, flags);
    call.serialize(out);
    if (out.bFailed)
        __builtin_trap();
    return written(out);
}

void readCalls(Packet& in) {
    for (int message = 0; message < 64 && !in.bFailed && in.cursor < in.end; ++message) {
        NetMessageType type = 0;
        in.doBit(0, type);
        in.doBit(1, type);
        if (in.bFailed || type != MESSAGE_RPC)
            return;
        const ClassInfo* info = nullptr;
        in.doClassID(info);
        if (in.bFailed || !info || !info->isKindOf(&qelClassInfo_RPC) || !info->factory)
            return;
        std::unique_ptr<RPC> call(static_cast<RPC*>(info->factory()));
        call->serialize(in);
        if (in.bFailed)
            return;
        const std::vector<std::uint8_t> bytes = writeCall(*call, in.flags);
        Packet again(-1, in.flags);
        again.beginReading(bytes.data(), static_cast<int>(bytes.size()));
        std::unique_ptr<RPC> copy(static_cast<RPC*>(info->factory()));
        copy->serialize(again);
        if (again.bFailed || again.cursor != again.end || writeCall(*copy, in.flags) != bytes)
            __builtin_trap();
    }
}

// The children read are the registered objects; they stay the role's, so
// they leave the copy before it dies (also after a refusal).
void releaseChildren(QelBase& copy) {
    while (copy.first) {
        QelBase* child = static_cast<QelBase*>(copy.first);
        if (child < registeredObjects() || child >= registeredObjects() + OBJECTS)
            __builtin_trap();
        copy.removeChild(child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096)
        return 0;
    registeredObjects();
    const int flags = data[0] & (PACKET_REGISTERED_ONLY | PACKET_CHECKED);
    Packet in(-1, flags);
    in.beginReading(data + 1, static_cast<int>(size - 1));
    QelBase copy;
    endsFatally([&] {
        if (data[0] & 0x80)
            netSerializeObject(&copy, in);
        else
            readCalls(in);
    });
    releaseChildren(copy);
    if (in.cursor > in.end)
        __builtin_trap();
    return 0;
}
