/*
 * Decides where a call runs by comparing its side flags with the current role, and runs it between
 * saving and restoring the role's in-call flags. Sending and local execution are separate
 * questions: a call for both sides, made on the server outside a client-side call, is to be sent
 * and also runs locally.
 */
#include "engine/core/net/RPC.h"

#include "engine/core/net/NetRole.h"
#include "engine/core/net/Packet.h"
#include "engine/core/objects/QelBase.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"

QEL_REGISTER_ROOT_CLASS(RPC, classFactory<RPC>)

namespace {

NetRole* requireRole(const char* function) {
    NetRole* THEROLE = currentNetRole();
    if (THEROLE == nullptr)
        QEL_ERROR("No network role is active.", function);
    return THEROLE;
}

std::string classNameOf(const QelBase* object) {
    if (object == nullptr)
        return "NULL";
    const ClassInfo* info = object->getClassInfo();
    return info != nullptr ? info->getName() : "QelBase";
}

}  // namespace

RPC::~RPC() {}

void RPC::serialize(Packet& packet) { packet.doPointer2(target); }
void RPC::registerProperties(PropertyContainer*) {}
void RPC::execute() {}

RPC* RPC::create() { return static_cast<RPC*>(classFactory<RPC>()); }

bool RPC::executeRemotely() {
    NetRole* role = requireRole("RPC::executeRemotely");
    bool S = role->bServer;
    if (!S && bServerSide && !bForward && !role->bInServerRPC) {
        const ClassInfo* call = getClassInfo();
        QEL_ERROR(format("Can't call '%s::%s' client-side.", classNameOf(target).c_str(),
                         call != nullptr ? call->getName().c_str() : "RPC"),
                  "RPC::executeRemotely");
    }
    // Inside a client-side call the answer is false, so calls nested in it are not sent a second
    // time.
    if (S && bClientSide && !role->bInClientRPC)
        return true;
    if (!S && bForward && bServerSide && !role->bInServerRPC)
        return true;
    return false;
}

// The old flags are kept in the call object itself, so entering the same object again before they
// are restored would overwrite them.
void RPC::enterContext() {
    NetRole* role = requireRole("RPC::enterContext");
    savedInServerRPC = role->bInServerRPC;
    savedInClientRPC = role->bInClientRPC;
    role->bInServerRPC = bServerSide;
    role->bInClientRPC = bClientSide;
}

void RPC::executeLocally() {
    NetRole* role = requireRole("RPC::executeLocally");
    bool bApplies = role->bServer ? bServerSide : bClientSide;
    if (!bApplies)
        return;
    enterContext();
    execute();
    // Restoring the saved values rather than false keeps an enclosing call's context intact.
    role->bInServerRPC = savedInServerRPC;
    role->bInClientRPC = savedInClientRPC;
}
