#pragma once
// Every data file of the program is read through the file manager, which
// takes it from the disk or from the mounted data archives by one rule: the
// archive directory when bUseWad is set and bForceDisk is not, the disk
// otherwise, with no fallback between the two. Handles are owned by the
// caller. A missing file, or one that cannot be opened for reading, ends the
// program through the fatal path; so does a damaged archive. Main thread only.
//
// Archive-creation mode (bCreateWads, which needs bUseWad off) records every
// file opened from the disk and writes the recorded archives when the file
// manager is destroyed.
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/FileHandle.h"
#include "engine/core/storage/ReadAhead.h"
#include "engine/core/storage/WadEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct ClassInfo;

class FileManager {
public:
    // The defaults are the game's: archives in use, no creation. Creation
    // together with archive use is a fatal assertion ("!bUseWad").
    explicit FileManager(bool createWads = false, bool useWad = true, bool compressWads = false);
    // In creation mode writes the recorded archives first.
    virtual ~FileManager();
    virtual const ClassInfo* getClassInfo() const;
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // The engine's file manager; without an engine (tools, tests) one that
    // reads the disk alone, made into diskOnly, which must outlive its use.
    static FileManager& engineOrDisk(std::unique_ptr<FileManager>& diskOnly);

    // The file from the archives or the disk; pSize (when given) receives its length.
    std::unique_ptr<FileHandle> open(const std::string& name, std::int32_t* pSize = nullptr);
    // Never fatal.
    bool exists(const std::string& name);
    // Returns only when the file exists.
    void verifyFile(const std::string& name);

    // A directory search: a folder or a matching wildcard pattern counts too.
    bool existsDisk(const std::string& name);
    bool existsWad(const std::string& name);
    void verifyFileDisk(const std::string& name);
    void verifyFileWad(const std::string& name);
    // Opens a regular file for reading, positioned at its start.
    std::unique_ptr<DiskFile> openDisk(const std::string& name, std::int32_t* pSize = nullptr);

    // Mounts an archive: its entries join the directory unless a name is
    // there already, so the first archive mounted wins. Mounting the same
    // archive again adds nothing.
    void useWad(const std::string& wadName);
    // Null when no mounted archive holds the name.
    WadEntry* findWadEntry(const std::string& name);
    // A handle on one entry: plain entries read straight from the archive
    // (limited to the entry), compressed ones come inflated in memory.
    std::unique_ptr<FileHandle> openWad(const std::string& name, std::int32_t* pSize);
    // Creation mode: writes every recorded archive.
    void saveWads();
    // Writes one archive from its recorded entries and removes them.
    void saveSubWad(const std::string& wadName);

    // The product a read-ahead queue prepared for the file, when one is
    // attached and the file is read from the archives: null otherwise, and
    // then the caller reads the file itself.
    std::unique_ptr<ReadAhead::Prepared> takePrepared(const std::string& name);
    // Attached by whoever runs a read-ahead queue over the archives, and
    // detached before it goes (not owned).
    ReadAhead* pReadAhead = nullptr;

    bool bForceDisk = false;
    bool bCreateWads = false;
    std::unordered_map<std::string, WadEntry> directory;
    std::string currentWadName;
    bool bUseWad = true;
    bool bCompressWads = false;
};
