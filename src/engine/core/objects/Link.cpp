#include "engine/core/objects/Link.h"

Link::~Link() {
    // A Link head owns nothing: its elements stay alive, but they must not
    // keep pointing at a head that is gone (an object destroyed after the
    // engine's list would otherwise unlink itself from freed memory).
    for (BasicLink* item = first; item;) {
        BasicLink* following = item->next;
        item->prev = nullptr;
        item->next = nullptr;
        item->owner = nullptr;
        item = following;
    }
    first = nullptr;
    last = nullptr;
    // An element still in a list leaves it in the BasicLink destructor.
}
