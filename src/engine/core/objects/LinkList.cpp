#include "engine/core/objects/LinkList.h"

#include "engine/core/objects/WeakLink.h"

LinkList::~LinkList() {
    // Each clear takes the reference out of this list and tells its holder.
    while (first)
        static_cast<WeakLink*>(first)->set(nullptr);
}
