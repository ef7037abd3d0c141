/*
 * Updates its children in a walk and puts off a deletion asked for meanwhile. walking counts
 * nested updates, so only the outermost one sweeps.
 */
#include "game/core/ObjectList.h"

#include "engine/core/objects/ChildIterator.h"

ObjectList::ObjectList() = default;
ObjectList::~ObjectList() = default;

void ObjectList::update() {
    ++walking;
    ChildIterator it(this, ITER_DESTROY_DEAD);
    for (it.advance(); !it.bDone; it.advance())
        static_cast<GameObject*>(it.current)->update();
    if (--walking == 0 && bClearPending) {
        // Children the walk had already passed when they were deleted.
        bClearPending = false;
        // Includes the inactive children, which the walk above skips but deleteChildren has marked
        // too.
        ChildIterator sweep(this, ITER_DESTROY_DEAD | ITER_INCLUDE_INACTIVE);
        for (sweep.advance(); !sweep.bDone; sweep.advance()) {
        }
    }
}

void ObjectList::deleteChildren() {
    if (walking == 0) {
        GameObject::deleteChildren();
        return;
    }
    for (BasicLink* child = first; child; child = child->next)
        child->bDead = true;
    bClearPending = true;
}
