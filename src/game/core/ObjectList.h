#pragma once
// A game object whose update updates each of its live children, first to
// last, and destroys the dead ones as the walk passes them; inactive
// children are skipped and kept. The walk reads a child's successor before
// updating it, so an object appended during the pass is updated in the same
// pass unless it was appended while the last child was being updated. The
// children are game objects and belong to the list.
//
// Deleting the children while the list walks them (a play context clearing
// its lists from inside an update) marks them dead instead; the walk then
// destroys them, with the same end state and no freed child under the walk.
// Main thread only.
#include "game/core/GameObject.h"

class ObjectList : public GameObject {
public:
    ObjectList();
    ~ObjectList() override;
    void update() override;
    void deleteChildren() override;

private:
    int walking = 0;
    bool bClearPending = false;
};
