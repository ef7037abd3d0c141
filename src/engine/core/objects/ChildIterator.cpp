/*
 * Steps through a list by keeping the following element in nextItem, read before the current one
 * is handed out.
 */
#include "engine/core/objects/ChildIterator.h"

ChildIterator::ChildIterator(BasicLink* list, int flags)
    : bDone(false), current(nullptr), flags(flags), list(list),
      nextItem((flags & ITER_REVERSE) ? list->last : list->first) {}

void ChildIterator::advance() {
    if (bDone)
        return;
    for (;;) {
        // Destruction waits until the next step, when the caller has finished with the element and
        // nextItem already points beyond it.
        if ((flags & ITER_DESTROY_DEAD) && current && current->bDead) {
            current->destroy();
            current = nullptr;
        }
        current = nextItem;
        if (!current) {
            bDone = true;
            return;
        }
        nextItem = (flags & ITER_REVERSE) ? current->prev : current->next;
        if (!current->bDead && (!current->bInactive || (flags & ITER_INCLUDE_INACTIVE)))
            return;
    }
}
