/*
 * Implements the list by relinking neighbours, with first and last standing in where a neighbour
 * is null. Because each element is also a head, deleting one deletes the whole tree below it.
 */
#include "engine/core/objects/BasicLink.h"

#include "engine/core/objects/ClassInfo.h"

QEL_REGISTER_ROOT_CLASS(BasicLink, classFactory<BasicLink>)

BasicLink::~BasicLink() {
    if (owner)
        owner->remove(this);
    deleteAll();
}

void BasicLink::destroy() { delete this; }

void BasicLink::append(BasicLink* item) {
    item->owner = this;
    item->next = nullptr;
    item->prev = last;
    if (last)
        last->next = item;
    else
        first = item;
    last = item;
}

void BasicLink::prepend(BasicLink* item) {
    item->owner = this;
    item->prev = nullptr;
    item->next = first;
    if (first)
        first->prev = item;
    else
        last = item;
    first = item;
}

void BasicLink::remove(BasicLink* item) {
    if (item->prev)
        item->prev->next = item->next;
    else
        first = item->next;
    if (item->next)
        item->next->prev = item->prev;
    else
        last = item->prev;
    item->prev = nullptr;
    item->next = nullptr;
    item->owner = nullptr;
}

void BasicLink::deleteAll() {
    while (last) {
        BasicLink* item = last;
        // Unlinking first clears the item's owner, so its destructor does not try to remove it
        // again, and last moves on so the loop ends.
        remove(item);
        delete item;
    }
}
