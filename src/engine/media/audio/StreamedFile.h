#pragma once
// A file read a piece at a time where it lies, on the disk or in its entry
// of the data archive, instead of whole into memory: a music stream holds
// only what its decoder reads at a time. The file is opened through the file
// manager's rule when the object is made, on the main thread, so a file that
// is missing is fatal there as any file is; from then on it uses no engine
// service, and may be read and moved by any one thread at a time (the mixer
// calls it under its stream's lock). An entry the archive holds compressed
// comes inflated in memory, as the file manager hands it out.
#include "engine/core/storage/FileHandle.h"
#include "platform/bass/Bass.h"

#include <cstdint>
#include <memory>
#include <string>

class StreamedFile {
public:
    explicit StreamedFile(const std::string& fileName);
    ~StreamedFile();
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;

    // Up to count bytes from the current position; 0 at the end or on failure.
    std::int32_t read(void* buffer, std::int32_t count);
    // False when the offset lies outside the file or the file cannot be moved.
    bool seek(std::int64_t offset);

    // The audio library's file callbacks over a StreamedFile (the user value).
    // Their close does nothing: the file lives as long as its owner.
    static const BASS_FILEPROCS procs;

    std::int32_t size = 0;

private:
    std::unique_ptr<FileHandle> handle;
    std::int64_t base = 0;     // where the file starts in the disk file under the handle
    std::int64_t position = 0; // from the file's start
};
