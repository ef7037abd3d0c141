#include "engine/core/objects/ClassRegistry.h"

#include <algorithm>

ClassRegistry* ClassRegistry::instance() {
    // Built on first use so that registration needs no particular order of
    // static initialisation; the array's storage is released at exit.
    static ClassRegistry registry;
    return &registry;
}

void ClassRegistry::sortByName() {
    // Sorting again (a second engine in one process) numbers the same records
    // anew rather than listing each twice.
    records.clear();
    bBadClasses = false;
    for (ClassInfo* record = head; record; record = record->next)
        records.push_back(record);
    // std::string compares its bytes as unsigned values, and a prefix sorts
    // first: the byte-string order the class indexes are defined by.
    std::stable_sort(records.begin(), records.end(),
                     [](const ClassInfo* a, const ClassInfo* b) { return a->name < b->name; });
    // Equal names end up side by side whatever their places in the list, so
    // one pass over neighbours finds every pair.
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i - 1]->name == records[i]->name)
            bBadClasses = true;
    for (size_t i = 0; i < records.size(); ++i)
        records[i]->index = static_cast<std::int32_t>(i);
}

ClassInfo* ClassRegistry::findByHash(std::uint32_t hash) const {
    for (ClassInfo* record = head; record; record = record->next)
        if (record->hash == hash)
            return record;
    return nullptr;
}

ClassInfo* ClassRegistry::getByIndex(int index) const {
    // Indexes arrive in packets, so one outside the array is answered with
    // null (the caller's check) rather than a read past it.
    if (index < 0 || static_cast<size_t>(index) >= records.size())
        return nullptr;
    return records[static_cast<size_t>(index)];
}
