#pragma once
// The registry of all class records. It comes into being on the first
// registration (whichever static initialiser runs first); the records join
// its list as they are constructed, newest first. The front end sorts it by
// name once at start-up; from then on records are found by index (packets)
// or by hash (checked packets). Main thread only; no lock.
#include "engine/core/objects/ClassInfo.h"

#include <cstdint>
#include <vector>

class ClassRegistry {
public:
    // The one registry, created on first use.
    static ClassRegistry* instance();

    // Copies the registration list (head first) into records, sorts it by
    // name as byte strings and numbers the records from 0. Sets bBadClasses
    // when any two records carry the same name. Called once per engine; records must be
    // empty.
    void sortByName();
    // The first record from the head of the registration list (so the one
    // constructed last) with this hash, or null.
    ClassInfo* findByHash(std::uint32_t hash) const;
    // The record at this sorted position (meaningful after sorting), or null
    // for an index outside 0 <= index < records.size().
    ClassInfo* getByIndex(int index) const;

    bool bBadClasses = false;
    std::vector<ClassInfo*> records;
    ClassInfo* head = nullptr;

private:
    ClassRegistry() = default;
};
