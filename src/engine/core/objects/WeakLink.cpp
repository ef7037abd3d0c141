/*
 * Keeps the link's list membership in step with its target and reports a loss only after the
 * unlinking is done, so the holder's handler already sees a null target.
 */
#include "engine/core/objects/WeakLink.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/QelBase.h"

WeakLink::~WeakLink() { set(nullptr); }

void WeakLink::set(QelBase* newTarget) {
    bool bHadTarget = target != nullptr;
    if (bHadTarget && owner)
        owner->remove(this);
    target = newTarget;
    if (newTarget) {
        newTarget->weakLinks.append(this);
        return;
    }
    if (bHadTarget && holder) {
        Event e;
        e.type = EVENT_LINK_LOST;
        e.sender = nullptr;
        e.target = holder;
        e.router = qel ? qel->pFocusRouter : nullptr;
        // Passes the link's own address, by which a holder of several links can tell them apart.
        e.param1 = reinterpret_cast<std::intptr_t>(this);
        QelBase::deliverEvent(holder, e);
    }
}
