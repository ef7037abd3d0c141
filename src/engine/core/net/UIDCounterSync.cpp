/*
 * Exposes the current role's id counter as a property of an engine object. The property holds the
 * counter's address inside the role, so loading it changes the role itself.
 */
#include "engine/core/net/UIDCounterSync.h"

#include "engine/core/net/NetRole.h"
#include "engine/core/storage/ErrorManager.h"

QEL_REGISTER_CLASS_NAMED(UIDCounterSync, "_04790976", QelBase, classFactory<UIDCounterSync>)

void UIDCounterSync::registerProperties(PropertyContainer* container) {
    QelBase::registerProperties(container);
    NetRole* THEROLE = currentNetRole();
    QEL_ASSERT(THEROLE!=NULL, "UIDCounterSync::registerProperties");
    addPropertyInt(&THEROLE->nextObjectUID, container, "THEROLE->nextObjectUID");
}
