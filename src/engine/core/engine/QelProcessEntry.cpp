/*
 * Builds a process tree from entries that may arrive in any order and prints it depth first. A
 * node is filed by one search from the root for its parent, after it has collected the root's
 * children that were waiting for it.
 */
#include "engine/core/engine/QelProcessEntry.h"

#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/Logger.h"

#include <cstring>

QelProcessEntry::QelProcessEntry() {
    std::memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof(PROCESSENTRY32);
    entry.th32ProcessID = 0xFFFFFFFFu;
}

QelProcessEntry* QelProcessEntry::find(DWORD processId) {
    if (entry.th32ProcessID == processId)
        return this;
    for (BasicLink* child = first; child; child = child->next)
        if (QelProcessEntry* found = static_cast<QelProcessEntry*>(child)->find(processId))
            return found;
    return nullptr;
}

void QelProcessEntry::adoptChildrenOf(QelProcessEntry* node) {
    BasicLink* child = first;
    while (child) {
        // Read before the move, which relinks the child into the other node's list.
        BasicLink* next = child->next;
        auto* process = static_cast<QelProcessEntry*>(child);
        if (process->entry.th32ParentProcessID == node->entry.th32ProcessID) {
            removeChild(process);
            node->addChild(process);
        }
        child = next;
    }
}

void QelProcessEntry::insert(QelProcessEntry* node) {
    // Both steps run while node is still outside the tree, so an entry naming itself as parent (id
    // 0 under id 0) does not find itself and lands under the root.
    adoptChildrenOf(node);
    QelProcessEntry* parent = find(node->entry.th32ParentProcessID);
    (parent ? parent : this)->addChild(node);
}

void QelProcessEntry::dump(const std::string& prefix) {
    logEvent("QelProcessEntry::dump", format("%s%s %s", prefix.c_str(), "|_", entry.szExeFile));
    // The bar runs on to a following sibling; after the last child only blanks are added.
    std::string extended = prefix + (next ? "| " : "  ");
    for (BasicLink* child = first; child; child = child->next)
        static_cast<QelProcessEntry*>(child)->dump(extended);
}
