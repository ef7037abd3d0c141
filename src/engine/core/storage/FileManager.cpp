/*
 * Finds files by name on the disk or in mounted archives, and can gather the files opened during a
 * run into new archives. The directory map serves both jobs: useWad() fills it from an archive for
 * open() to search, while in creation mode openDisk() records files in it and the destructor
 * writes them out. An archive must therefore be named with useWad() before the opens that depend
 * on it. bForceDisk sends queries to the disk and stops the recording. Opening a missing or
 * damaged file ends the program instead of returning an error.
 */
#include "engine/core/storage/FileManager.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/BufferFile.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Folders.h"
#include "engine/core/storage/Logger.h"
#include "engine/core/storage/WadReader.h"
#include "engine/core/storage/WadWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

QEL_REGISTER_ROOT_CLASS(FileManager, nullptr)

namespace {
// One clear message for every way an archive can be unreadable.
[[noreturn]] void wadDamaged(const std::string& wadName, const std::string& problem) {
    QEL_ERROR(format("Archive '%s' is damaged: %s.", wadName.c_str(), problem.c_str()), "FileManager::useWad");
}
// Why a file that exists could not be opened for reading, in plain words;
// openError is the errno the open left.
std::string whyUnreadable(const std::string& name, int openError) {
    // With an error_code the query reports failure here instead of throwing.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(name, ec);
    if (std::filesystem::is_directory(status))
        return "it is a folder";
    if (!ec && !std::filesystem::is_regular_file(status))
        return "it is not a regular file";
    if (openError != 0)
        return std::strerror(openError);
    // No errno was left, so the refusal is taken to be DiskFile's own, for a length above
    // 2147483647 bytes.
    return "it is larger than 2 GB";
}
} // namespace

FileManager::FileManager(bool createWads, bool useWad, bool compressWads)
    : bCreateWads(createWads), bUseWad(useWad), bCompressWads(compressWads) {
    logEvent("FileManager::FileManager", "Starting...");
    // The two modes exclude each other because they give directory different meanings: files to be
    // packed, or entries already packed.
    if (bCreateWads)
        QEL_ASSERT(!bUseWad, "FileManager::FileManager");
}

FileManager::~FileManager() {
    // Archives are written only at the end, when the files opened during the run have been
    // recorded.
    if (bCreateWads)
        saveWads();
    directory.clear();
}


// One rule for every query: the archive directory while archives are in use
// and the caller has not asked for the disk.
std::unique_ptr<FileHandle> FileManager::open(const std::string& name, std::int32_t* pSize) {
    if (bUseWad && !bForceDisk)
        return openWad(name, pSize);
    return openDisk(name, pSize);
}

std::unique_ptr<ReadAhead::Prepared> FileManager::takePrepared(const std::string& name) {
    // The same condition as in open(): a query bound for the disk is not answered from the
    // read-ahead.
    if (!pReadAhead || !bUseWad || bForceDisk)
        return nullptr;
    return pReadAhead->take(name);
}

bool FileManager::exists(const std::string& name) {
    return (bUseWad && !bForceDisk) ? existsWad(name) : existsDisk(name);
}

void FileManager::verifyFile(const std::string& name) {
    if (bUseWad && !bForceDisk)
        verifyFileWad(name);
    else
        verifyFileDisk(name);
}

bool FileManager::existsDisk(const std::string& name) { return fileExists(name); }

bool FileManager::existsWad(const std::string& name) { return findWadEntry(name) != nullptr; }

void FileManager::verifyFileDisk(const std::string& name) {
    if (!existsDisk(name))
        QEL_ERROR("File '" + name + "' does not exist.", "FileManager::verifyFileDisk");
}

void FileManager::verifyFileWad(const std::string& name) {
    if (!existsWad(name))
        QEL_ERROR("File '" + name + "' does not exist.", "FileManager::verifyFileWad");
}

std::unique_ptr<DiskFile> FileManager::openDisk(const std::string& name, std::int32_t* pSize) {
    verifyFileDisk(name);
    // Cleared so that whyUnreadable() can tell a system error from a file refused for its size,
    // which need not set errno.
    errno = 0;
    auto f = std::make_unique<DiskFile>(name, DiskFile::READ);
    // The fatal box names the statement only; the log says which file and why.
    if (!f->bOk)
        logEvent("FileManager::openDisk",
                 format("Could not open '%s': %s.", name.c_str(), whyUnreadable(name, errno).c_str()));
    QEL_ASSERT(f->bOk, "FileManager::openDisk");
    if (pSize)
        *pSize = f->size;
    if (bCreateWads && !bForceDisk) {
        // A file belongs to the archive that was current when it was first opened; opening it
        // again under another one changes nothing.
        if (directory.count(name)) {
            logEvent("FileManager::openDisk",
                     format("Skipping already existing file '%s' in wad creation.", name.c_str()));
        } else if (const char* why = WadWriter::checkName(name)) {
            logEvent("FileManager::openDisk",
                     format("Not recording '%s' for wad creation: %s.", name.c_str(), why));
        } else {
            // The offset and sizes are placeholders: saveSubWad() uses only the file's name and
            // its archive's name.
            directory.emplace(name, WadEntry{name, currentWadName, 0, f->size, f->size});
        }
    }
    return f;
}

void FileManager::useWad(const std::string& wadName) {
    // Stored before the early return because creation mode mounts nothing here, yet openDisk()
    // records files under this name.
    currentWadName = wadName;
    if (bCreateWads || !bUseWad)
        return;
    if (directory.count(wadName))
        return;
    // The archive gets an entry under its own name, which the check above finds on a second call,
    // so it is mounted once.
    directory.emplace(wadName, WadEntry{wadName, wadName, 0, 0, 0});

    std::int32_t fileLength = 0;
    // Opened from the disk directly. Nothing is recorded, since creation mode has already
    // returned.
    std::unique_ptr<DiskFile> f = openDisk(wadName, &fileLength);
    auto damaged = [&wadName](const std::string& problem) { wadDamaged(wadName, problem); };

    std::vector<std::uint8_t> bytes(WAD_HEADER_SIZE);
    std::int32_t got = f->read(bytes.data(), WAD_HEADER_SIZE);
    std::string problem;
    if (got != WAD_HEADER_SIZE)
        damaged("the file is shorter than the archive header");
    std::int32_t wadVersion = WadReader::readInt(bytes.data());
    // The assertion below shows only its condition, so the version found is logged first.
    if (wadVersion != WAD_VERSION)
        logEvent("FileManager::useWad", format("Archive '%s' is damaged or of another version: it has version %d.",
                                               wadName.c_str(), wadVersion));
    QEL_ASSERT(wadVersion==WAD_VERSION, "FileManager::useWad");
    // The count is checked against the file's length before the directory is
    // read, so a bad count cannot make a large allocation.
    std::int64_t directoryBytes = WadReader::directoryBytes(bytes.data(), bytes.size(), fileLength, problem);
    if (directoryBytes < 0)
        damaged(problem);
    // The resize keeps the header at the front and the remainder is read in behind it, because
    // directoryBytes counts both and readDirectory() takes them as one block.
    bytes.resize(static_cast<std::size_t>(directoryBytes));
    std::int32_t rest = static_cast<std::int32_t>(directoryBytes - WAD_HEADER_SIZE);
    if (f->read(bytes.data() + WAD_HEADER_SIZE, rest) != rest)
        damaged("the directory is cut short");

    std::vector<WadEntry> entries;
    if (WadReader::readDirectory(bytes.data(), bytes.size(), fileLength, wadName, entries, problem) != WadStatus::Ok)
        damaged(problem);
    bool bList = qel && !qel->bDebugLocked;
    for (WadEntry& e : entries) {
        if (bList)
            logEvent("FileManager::useWad",
                     format("%s WAD contents: %s @ %d (%d/%d bytes) %s", wadName.c_str(), e.name.c_str(), e.offset,
                            e.storedSize, e.uncompressedSize, e.isCompressed() ? "COMPRESSED" : "OK"));
        // The key is copied before the entry is moved from. emplace leaves an existing key alone,
        // so when two archives hold the same name, the one mounted first wins.
        std::string key = e.name;
        directory.emplace(std::move(key), std::move(e));
    }
}

WadEntry* FileManager::findWadEntry(const std::string& name) {
    // The result points into directory and holds only until that entry is erased.
    auto it = directory.find(name);
    return it == directory.end() ? nullptr : &it->second;
}

std::unique_ptr<FileHandle> FileManager::openWad(const std::string& name, std::int32_t* pSize) {
    // Ends the program for an unknown name, so the lookup below can be dereferenced.
    verifyFileWad(name);
    // A copy: opening the archive below may not touch the directory, but the
    // entry must not depend on that.
    WadEntry entry = *findWadEntry(name);
    std::unique_ptr<DiskFile> f = openDisk(entry.wadName);
    // The archive is opened anew for every entry and may have changed since
    // it was mounted: an entry it can no longer hold is refused before its
    // bytes are allocated.
    if (static_cast<std::int64_t>(entry.offset) + entry.storedSize > f->size)
        QEL_ERROR(format("Archive '%s' is damaged: entry '%s' lies outside the file.", entry.wadName.c_str(),
                         entry.name.c_str()),
                  "FileManager::openWad");
    if (!f->seek(entry.offset)) {
        logEvent("FileManager::openWad", format("Archive '%s' could not be read at entry '%s'.", entry.wadName.c_str(),
                                                entry.name.c_str()));
        ErrorManager::statementFailed("Assertion failed.", "f->seek(entry.offset)", "FileManager::openWad", __FILE__,
                                      __LINE__);
    }
    if (!entry.isCompressed()) {
        // A stored entry is served by the archive's own handle. The window counts from the current
        // position, so it must follow the seek: an entry of 200 bytes at offset 1000 yields bytes
        // 1000 to 1199, then 0.
        f->limitReads(entry.uncompressedSize);
        if (pSize)
            *pSize = entry.uncompressedSize;
        return f;
    }

    auto compressed = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(entry.storedSize));
    // A failed read (-1) counts as 0 bytes. The number really read is what goes to zlib, so the
    // uninitialised tail of the block is not taken for data.
    std::int32_t got = std::max(f->read(compressed.get(), entry.storedSize), 0);
    f.reset();
    auto buffer = std::make_unique<BufferFile>(entry.uncompressedSize);
    Bytef* uncompressedData = buffer->data.get();
    // Goes in as the buffer's capacity and comes back as the number of bytes produced.
    uLongf uncompressedSize = static_cast<uLongf>(entry.uncompressedSize);
    const Bytef* compressedData = compressed.get();
    uLong compressedSize = static_cast<uLong>(got);
    // zlib stops at the given capacity, so an entry that inflates to more than its directory size
    // fails instead of overrunning the buffer. One that inflates to less still gives Z_OK and is
    // caught by the size comparison below.
    const int inflated = uncompress(uncompressedData, &uncompressedSize, compressedData, compressedSize);
    // This only writes the log line; the statement after each use ends the program.
    auto damagedEntry = [&entry](const std::string& why) {
        logEvent("FileManager::openWad", format("Archive '%s' is damaged: entry '%s' %s.", entry.wadName.c_str(),
                                                entry.name.c_str(), why.c_str()));
    };
    // The box keeps the statement as it always read.
    if (inflated != Z_OK) {
        damagedEntry(format("does not inflate (%s)", zError(inflated)));
        ErrorManager::statementFailed(
            "Assertion failed.", "uncompress(uncompressedData, &uncompressedSize, compressedData, compressedSize) == Z_OK",
            "FileManager::openWad", __FILE__, __LINE__);
    }
    uLongf correctUncompressedSize = static_cast<uLongf>(entry.uncompressedSize);
    if (correctUncompressedSize != uncompressedSize)
        damagedEntry(format("inflates to %lu bytes instead of %lu", static_cast<unsigned long>(uncompressedSize),
                            static_cast<unsigned long>(correctUncompressedSize)));
    QEL_ASSERT(correctUncompressedSize==uncompressedSize, "FileManager::openWad");
    if (pSize)
        *pSize = entry.uncompressedSize;
    return buffer;
}

void FileManager::saveWads() {
    // Each pass erases all entries of one archive, at least the first, so the loop ends. The name
    // is copied because the entry it comes from is erased during the call.
    while (!directory.empty()) {
        std::string wadName = directory.begin()->second.wadName;
        saveSubWad(wadName);
    }
}

void FileManager::saveSubWad(const std::string& wadName) {
    std::vector<WadWriter::Source> sources;
    for (const auto& [name, entry] : directory)
        if (entry.wadName == wadName)
            sources.push_back({name, name});
    // Sorted, so the same run writes the same archive whatever the hash order.
    std::sort(sources.begin(), sources.end(),
              [](const WadWriter::Source& a, const WadWriter::Source& b) { return a.name < b.name; });

    // Every file is read from the disk, never recorded again.
    bForceDisk = true;
    // False when the file yields fewer bytes than its size at open. A file that has vanished does
    // not get that far, since open() ends the program.
    auto readSource = [this](const WadWriter::Source& s, std::vector<std::uint8_t>& out) {
        std::int32_t size = 0;
        std::unique_ptr<FileHandle> h = open(s.path, &size);
        out.resize(static_cast<std::size_t>(std::max(size, 0)));
        return h->read(out.data(), size) == size;
    };
    auto logLine = [](const std::string& line) { logEvent("FileManager::saveSubWad", line); };
    std::string error;
    if (!WadWriter::write(wadName, sources, bCompressWads, readSource, logLine, error))
        logEvent("FileManager::saveSubWad", error);

    // Erased even when the write failed; otherwise saveWads() would pick the same archive again
    // without end.
    for (auto it = directory.begin(); it != directory.end();)
        it = it->second.wadName == wadName ? directory.erase(it) : std::next(it);
}

// Prefers the engine's manager, looked up anew on each call. Without one, a manager is made on
// first use in the caller's holder and reused, so the reference lasts only as long as that holder
// keeps it.
FileManager& FileManager::engineOrDisk(std::unique_ptr<FileManager>& diskOnly) {
    if (qel && qel->pFileManager)
        return *qel->pFileManager;
    // Both modes are off, so this manager neither mounts nor records archives and its queries go
    // to the disk.
    if (!diskOnly)
        diskOnly = std::make_unique<FileManager>(false, false);
    return *diskOnly;
}
