#pragma once
// Walks a list forwards or backwards, skipping elements marked dead (and
// inactive ones unless asked), and with ITER_DESTROY_DEAD destroys marked
// elements as it steps past them. It reads the next element before handing
// out the current one, so the element handed out may take itself out of the
// list or mark itself or any sibling dead during its step. It must not delete
// itself (unless the walk does not destroy dead elements) nor remove or
// delete any other sibling: owners mark instead. A small record on the
// caller's stack; allocates nothing.
//
//     ChildIterator it(list, ITER_DESTROY_DEAD);
//     for (it.advance(); !it.bDone; it.advance()) use(it.current);
#include "engine/core/objects/BasicLink.h"

constexpr int ITER_REVERSE = 1;
constexpr int ITER_DESTROY_DEAD = 2;
constexpr int ITER_INCLUDE_INACTIVE = 4;

class ChildIterator {
public:
    ChildIterator(BasicLink* list, int flags);

    // One step: current becomes the next element to hand out, or bDone is set.
    void advance();

    bool bDone = false;
    BasicLink* current = nullptr;
    int flags = 0;
    BasicLink* list = nullptr;
    BasicLink* nextItem = nullptr;
};
