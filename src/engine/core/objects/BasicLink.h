#pragma once
// The intrusive doubly linked list of the object tree. Every BasicLink is at
// once an element (prev, next, owner: the head whose list holds it) and the
// head of a list of its own (first, last). A head owns its elements: when it
// is destroyed it deletes them, last first. Adding and removing allocate
// nothing. Main thread only.
#include <cstdint>

struct ClassInfo;

class BasicLink {
public:
    BasicLink() = default;
    BasicLink(const BasicLink&) = delete;
    BasicLink& operator=(const BasicLink&) = delete;

    virtual const ClassInfo* getClassInfo() const;
    // Leaves the list that holds this element, then deletes its own elements.
    virtual ~BasicLink();
    // Deletes this element.
    virtual void destroy();

    // Makes item the last (append) or first (prepend) element of this list
    // and sets its owner to this head. The item must be in no list.
    void append(BasicLink* item);
    void prepend(BasicLink* item);
    // Takes item, an element of this list, out of it; its owner becomes null.
    void remove(BasicLink* item);
    // Takes the elements out from last to first and deletes each.
    void deleteAll();

    BasicLink* prev = nullptr;
    BasicLink* next = nullptr;
    BasicLink* first = nullptr;
    BasicLink* last = nullptr;
    BasicLink* owner = nullptr;
    // The deletion mark: never handed out by ChildIterator; walks with
    // ITER_DESTROY_DEAD destroy marked elements as they pass them.
    bool bDead = false;
    // Skipped by ChildIterator unless ITER_INCLUDE_INACTIVE is given.
    bool bInactive = false;
};
