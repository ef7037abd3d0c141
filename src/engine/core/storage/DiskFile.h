#pragma once
// A file on the disk, read or written through a buffered stdio stream. Also
// the program's writer of files (log, configuration, records, archives).
// A failed open is not reported: callers test bOk. An object belongs to one
// thread: the loader's read-ahead workers each open files of their own.
#include "engine/core/storage/FileHandle.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class DiskFile : public FileHandle {
public:
    // Open modes, tested in this order; any other value opens nothing.
    static constexpr int READ = 1;  // binary; only a regular file opens; size measured at open
    // Binary; an existing regular file is truncated, and a link or anything
    // but a regular file at the name is refused (not followed).
    static constexpr int WRITE = 2;
    // With WRITE: a new file is made with mode 0600, for the files of the
    // data folder (log, screenshots), which are the user's alone, and an
    // existing one that others could read is made 0600 (looserMode). Without it
    // a new file gets the usual mode (0666 less the umask), as the archives
    // and the files unpacked from them do.
    static constexpr int PRIVATE = 4;

    DiskFile(const std::string& name, int mode);
    // Closes the stream; buffered output is written.
    ~DiskFile() override;
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    // -1 when not open; otherwise up to count bytes (fewer at the end of the
    // file, or of the window set by limitReads).
    std::int32_t read(void* buffer, std::int32_t count) override;
    // Writes the text and CR LF when open; otherwise nothing.
    void writeLine(const std::string& text);
    // Raw output; false when not open or the stream failed.
    bool write(const void* data, std::size_t count);
    // Moves the read position to offset bytes from the start; false on failure.
    bool seek(std::int64_t offset);
    // Makes later reads stop count bytes after the current position, so a
    // handle on one entry of an archive cannot read its neighbours.
    void limitReads(std::int32_t count);
    void flush();

    // Writes data as the whole of the file at path: into a fresh file of a
    // unique name beside it (created exclusively, mode 0600, no link
    // followed), synced to the disk and renamed over path, so a failure or a
    // power cut leaves the old file as it was (and no temporary behind), and
    // nothing planted beside path is written through. False when any step
    // fails, with the errno in *pError when given; the caller reports it
    // (see afterFailedReplace).
    static bool writeReplacing(const std::string& path, const void* data, std::size_t count, int* pError = nullptr);
    // What a failed writeReplacing left at path, to end the line that
    // reports it: "The file is left as it was." when something is there,
    // else "No file was made."
    static std::string afterFailedReplace(const std::string& path);
    // Keeps a damaged file of the user's for the player to look at: renames
    // whatever is at path (a folder or pipe in its place too) to
    // "<path>.unreadable-<YYYYMMDD-HHMMSS>" (local time; "-2", "-3"... when
    // that is taken), never over anything. The new name in *pAside; false
    // with the errno in *pError when it could not be moved.
    static bool keepAside(const std::string& path, std::string* pAside, int* pError);

    // WRITE | PRIVATE: the mode an existing file of the user's had when it
    // was open to others and has just been made 0600; 0 otherwise.
    unsigned looserMode = 0;
    // Read mode: the file's length at open (-1 when the open failed). Write mode: 0.
    std::int32_t size = -1;
    bool bOk = false;
    // Owned; null when not open. Users may seek and write it directly.
    std::FILE* stream = nullptr;

private:
    std::int64_t readsLeft = -1; // -1: no window
};
