/*
 * Checks the tree that is built from a flat list of processes, its printed form, and the snapshot
 * such a list comes from. Nodes are inserted at the root one by one; each looks for its parent
 * among those present and collects children that came before it. The root owns what is inserted
 * and frees it when it goes out of scope.
 */
#include "EngineFixture.h"

#include "engine/core/engine/QelProcessEntry.h"
#include "platform/win32/WinSystem.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ProcessTree = EngineFixture;

QelProcessEntry* process(DWORD pid, DWORD parent, const char* name) {
    auto* node = new QelProcessEntry();
    node->entry.th32ProcessID = pid;
    node->entry.th32ParentProcessID = parent;
    std::strncpy(node->entry.szExeFile, name, sizeof node->entry.szExeFile - 1);
    return node;
}

// The names of a node's children, first to last.
std::vector<std::string> children(QelProcessEntry* node) {
    std::vector<std::string> names;
    // Siblings are chained through the base link type, so each has to be cast back to reach its
    // entry.
    for (BasicLink* c = node->first; c; c = c->next)
        names.push_back(static_cast<QelProcessEntry*>(c)->entry.szExeFile);
    return names;
}

TEST_F(ProcessTree, ProcessesFindTheirParentsWhateverTheSnapshotOrder) {
    QelProcessEntry root;
    EXPECT_EQ(root.entry.dwSize, 296u);
    EXPECT_EQ(root.entry.th32ProcessID, 0xFFFFFFFFu);
    root.insert(process(10, 1, "shell"));
    root.insert(process(20, 30, "game"));   // its parent comes later
    root.insert(process(21, 30, "helper")); // a second early child of it
    // Goes below shell and takes game and helper away from the root, where they had waited, in the
    // order of their arrival.
    root.insert(process(30, 10, "launcher"));
    root.insert(process(40, 99, "orphan")); // its parent is not running
    EXPECT_EQ(children(&root), (std::vector<std::string>{"shell", "orphan"}));
    QelProcessEntry* launcher = root.find(30);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(children(launcher), (std::vector<std::string>{"game", "helper"}));
    EXPECT_EQ(root.find(30), static_cast<QelProcessEntry*>(root.find(10)->first));
    EXPECT_EQ(root.find(12345), nullptr);
    // The root carries this id itself, so looking for it gives the root and not null.
    EXPECT_EQ(root.find(0xFFFFFFFFu), &root);
    // The root on this stack frame frees the tree.
}

TEST_F(ProcessTree, DumpDrawsBranchesForSiblingsAndBlanksAfterTheLast) {
    startLog();
    {
        QelProcessEntry root;
        root.insert(process(10, 1, "a"));
        root.insert(process(11, 10, "b"));
        root.insert(process(12, 11, "c"));
        root.insert(process(13, 10, "d"));
        root.insert(process(14, 1, "e"));
        root.dump("");
    }
    std::vector<std::string> lines = stopLog("QelProcessEntry::dump(): ");
    // Each level adds two columns: a bar if the ancestor there has a later sibling, blanks if it
    // was the last. Under a the bar leads down to e, and the root has no sibling, so every line
    // below it starts with blanks.
    const std::vector<std::string> expected = {"|_ ", "  |_ a", "  | |_ b", "  | | |_ c", "  | |_ d", "  |_ e"};
    EXPECT_EQ(lines, expected);
}

TEST_F(ProcessTree, SnapshotHoldsOnlyThisProgramAndItsAncestors) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    std::vector<PROCESSENTRY32> entries;
    PROCESSENTRY32 e{};
    // The snapshot calls require the caller to fill in the structure's size first.
    e.dwSize = sizeof e;
    for (BOOL more = Process32First(snapshot, &e); more; more = Process32Next(snapshot, &e))
        entries.push_back(e);
    CloseHandle(snapshot);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().th32ProcessID, static_cast<DWORD>(getpid()));
    EXPECT_STREQ(entries.back().szExeFile, "test_engine_core_engine");
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].th32ParentProcessID, entries[i - 1].th32ProcessID) << "each entry is the parent of the next";
}

} // namespace
