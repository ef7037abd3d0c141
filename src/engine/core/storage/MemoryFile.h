#pragma once
// One whole file read into a heap buffer through the file manager's
// disk-or-archive rule. The buffer holds exactly the file's bytes, with no
// terminator added. A file that does not exist is fatal (in FileManager::open).
// An engine object without a class record of its own. Main thread only.
#include "engine/core/objects/QelBase.h"

#include <cstdint>
#include <memory>
#include <string>

class MemoryFile : public QelBase {
public:
    // An empty name gives an empty file without touching the file manager.
    // Without an engine object the file is read from the disk.
    explicit MemoryFile(const std::string& fileName);
    ~MemoryFile() override;

    std::unique_ptr<std::uint8_t[]> pData; // null when empty
    std::int32_t size = 0;

protected:
    // What the constructor does with a name: replaces the held bytes.
    void readWhole(const std::string& fileName);
};
