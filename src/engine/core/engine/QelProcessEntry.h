#pragma once
// One node of the process tree that the engine's start-up logs: an engine
// object holding one process snapshot entry. The tree is built under a root
// node that lives on the caller's stack and frees the tree when it goes.
#include "engine/core/objects/QelBase.h"
#include "platform/win32/WinSystem.h"

#include <string>

class QelProcessEntry : public QelBase {
public:
    // A zero entry except its size and a process id that no process has, so
    // a fresh node matches no search until it is filled.
    QelProcessEntry();

    // This node when its process id matches, else the first match of a
    // depth-first search of the children (first child first); null when none.
    QelProcessEntry* find(DWORD processId);
    // Moves every direct child of this node whose parent is node's process
    // to node, in their order.
    void adoptChildrenOf(QelProcessEntry* node);
    // Files a filled node into the tree under this root: first it takes over
    // the root's children that are its own, then it joins its parent, or the
    // root when its parent is not in the tree.
    void insert(QelProcessEntry* node);
    // Logs this node and its subtree, one line per node, drawn with "|_".
    void dump(const std::string& prefix);

    PROCESSENTRY32 entry;
};
