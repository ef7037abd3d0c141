/*
 * Ends an object's life on each side that runs the call. Serialising moves a target and the object
 * to delete, but execute uses only the object and the current network role, which must exist.
 */
#include "engine/core/net/RPCDestroyObject.h"

#include "engine/core/net/NetRole.h"
#include "engine/core/net/Packet.h"
#include "engine/core/objects/QelBase.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyPointer.h"
#include "engine/core/storage/ErrorManager.h"

QEL_REGISTER_CLASS_NAMED(RPCDestroyObject, "_4472ef3a", RPC, classFactory<RPCDestroyObject>)

namespace {

NetRole* requireRole() {
    NetRole* THEROLE = currentNetRole();
    QEL_ASSERT(THEROLE!=NULL, "RPCDestroyObject::execute");
    return THEROLE;
}

}  // namespace

RPCDestroyObject::RPCDestroyObject() {
    bServerSide = true;
    bClientSide = true;
}

void RPCDestroyObject::serialize(Packet& packet) {
    packet.doPointer2(target);
    packet.doPointer2(object);
}

void RPCDestroyObject::registerProperties(PropertyContainer* container) {
    container->append(new PropertyPointer("", 0, &object, &QEL_CLASS_INFO(QelBase)));
}

// The order matters: the QelBase destructor reports an error for an object whose objectUID is
// still 1 or more while a role exists.
void RPCDestroyObject::execute() {
    requireRole()->unregisterObject(object);
    delete object;
}
