/*
 * Reads and writes a file through a stdio stream that the constructor opens and the destructor
 * closes. The outcome of the open is kept in bOk, which reads, writes, seeks and flushes test
 * before touching the stream. A read window, once set, shrinks with each read. The static helpers
 * work on paths alone and need no open object.
 */
#include "engine/core/storage/DiskFile.h"

#include "engine/core/storage/Folders.h"
#include "platform/win32/WinFileIO.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <ctime>

DiskFile::DiskFile(const std::string& name, int mode) {
    if (mode & READ) {
        std::int64_t length = 0;
        stream = openRegularFileForReading(name.c_str(), &length);
        // Sizes are 32-bit signed throughout; a larger file cannot be served.
        if (stream && length > INT32_MAX) {
            std::fclose(stream);
            stream = nullptr;
        }
        if (stream)
            size = static_cast<std::int32_t>(length);
    } else if (mode & WRITE) {
        stream = openOwnFileForWriting(name.c_str(), OwnWrite::Truncate, (mode & PRIVATE) != 0, &looserMode);
        if (stream)
            size = 0;
    }
    bOk = stream != nullptr;
}

DiskFile::~DiskFile() {
    if (stream)
        std::fclose(stream);
}

std::int32_t DiskFile::read(void* buffer, std::int32_t count) {
    if (!bOk)
        return -1;
    if (count <= 0)
        return 0;
    std::size_t want = static_cast<std::size_t>(count);
    // With 10 bytes left in the window, a request for 64 reads 10, and the next one returns 0.
    if (readsLeft >= 0)
        want = std::min<std::size_t>(want, static_cast<std::size_t>(readsLeft));
    if (want == 0)
        return 0;
    std::size_t got = std::fread(buffer, 1, want, stream);
    // Only bytes really read are charged, so a short read does not use up the window.
    if (readsLeft >= 0)
        readsLeft -= static_cast<std::int64_t>(got);
    return static_cast<std::int32_t>(got);
}

void DiskFile::writeLine(const std::string& text) {
    if (!bOk)
        return;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fwrite("\r\n", 1, 2, stream);
}

bool DiskFile::write(const void* data, std::size_t count) {
    if (!bOk)
        return false;
    if (count == 0)
        return true;
    return std::fwrite(data, 1, count, stream) == count;
}

bool DiskFile::seek(std::int64_t offset) {
    if (!bOk || offset < 0)
        return false;
    return std::fseek(stream, static_cast<long>(offset), SEEK_SET) == 0;
}

// The count starts at the current position and seek() does not adjust it, so seek first and limit
// afterwards. A negative count closes the window at 0, since -1 would mean no window.
void DiskFile::limitReads(std::int32_t count) { readsLeft = count < 0 ? 0 : count; }

void DiskFile::flush() {
    if (bOk)
        std::fflush(stream);
}

namespace {

// "<path>.unreadable-<local time>", with "-2", "-3"... when files kept aside
// within the same second would share it.
std::string asideName(const std::string& path, int attempt) {
    // The clock is read anew for each attempt, so the stamp may move on while the attempt number
    // rises.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = path + ".unreadable-" + stamp;
    if (attempt > 1)
        name += "-" + std::to_string(attempt);
    return name;
}

constexpr int ASIDE_ATTEMPTS = 100;

} // namespace

bool DiskFile::keepAside(const std::string& path, std::string* pAside, int* pError) {
    *pError = EEXIST;
    // EEXIST, set beforehand, lets the first pass run and afterwards means that the name was
    // taken. Another error ends the loop at once; after 100 taken names the caller gets false with
    // EEXIST.
    for (int attempt = 1; attempt <= ASIDE_ATTEMPTS && *pError == EEXIST; ++attempt) {
        *pAside = asideName(path, attempt);
        if (renameWithoutReplacing(path.c_str(), pAside->c_str(), pError))
            return true;
    }
    return false;
}

bool DiskFile::writeReplacing(const std::string& path, const void* data, std::size_t count, int* pError) {
    // A local error code lets the caller pass null for pError.
    int error = 0;
    const bool ok = replaceFileContents(path.c_str(), data, count, &error);
    if (pError)
        *pError = error;
    return ok;
}

std::string DiskFile::afterFailedReplace(const std::string& path) {
    return fileExists(path) ? "The file is left as it was." : "No file was made.";
}
