/*
 * Turns a record in memory into a sealed file image and back. The data and size members change
 * meaning with the last call: after pack they hold the whole file image, header included, and
 * after unpack or load the bare record. save writes whatever they hold, so it belongs after pack.
 * The free functions at the end derive the key, run these steps on a local blob, and decide what
 * becomes of a file that does not load.
 */
#include "engine/core/config/SecureBlob.h"

#include "common/LittleEndian.h"
#include "common/MD5.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/Logger.h"
#include "platform/win32/WinFileIO.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <zlib.h>

namespace {

// What the writer puts in the two header fields; the reader ignores them.
constexpr char kGameName[] = "Tovmira";
constexpr char kVersionText[] = "2.90";
constexpr int kNameField = 32;
constexpr int kVersionField = 16;
constexpr int kDigestOffset = 48;
constexpr int kDigestSize = 16;
constexpr int kSizeFieldSize = 4;
// sizeof counts the closing NUL, so the name takes 8 of its 32 bytes and the version 5 of its 16.
static_assert(sizeof kGameName <= kNameField && sizeof kVersionText <= kVersionField);
static_assert(kNameField + kVersionField == kDigestOffset && kDigestOffset + kDigestSize == SecureBlob::HEADER_SIZE);

} // namespace

SecureBlob::~SecureBlob() { clear(); }

// Pointer and size are reset together, so an empty blob is always null with size 0. pack, unpack
// and load begin here, so a failed call also drops the earlier contents.
void SecureBlob::clear() {
    delete[] data;
    data = nullptr;
    size = 0;
}

// The blob's own buffer is freed first, so record must not point into data.
bool SecureBlob::pack(const void* record, int recordSize, std::uint32_t key) {
    clear();
    if (recordSize <= 0)
        return false;

    // The payload is the size field followed by the zlib stream; compress
    // straight into its place behind the header.
    uLongf streamLength = compressBound(static_cast<uLong>(recordSize));
    // The trailing parentheses zero the buffer, which supplies the NUL padding after both header
    // texts. compressBound gives the worst case, so the allocation is usually longer than the
    // image; size marks where the image ends.
    auto* file = new std::uint8_t[HEADER_SIZE + kSizeFieldSize + streamLength]();
    std::uint8_t* payload = file + HEADER_SIZE;
    // streamLength goes in as the room available and comes back as the bytes written.
    if (compress(payload + kSizeFieldSize, &streamLength, static_cast<const Bytef*>(record),
                 static_cast<uLong>(recordSize)) != Z_OK) {
        delete[] file;
        return false;
    }
    writeLE32(payload, static_cast<std::uint32_t>(recordSize));
    // A 200-byte record that compresses to 90 bytes gives a payload of 94 and a final size of 158.
    const int payloadLength = static_cast<int>(streamLength) + kSizeFieldSize;

    std::memcpy(file, kGameName, sizeof kGameName);
    std::memcpy(file + kNameField, kVersionText, sizeof kVersionText);
    // The digest covers the size field and the stream, so both must be in place by now. The header
    // texts lie outside it.
    keyedMD5(key, payloadLength, payload, file + kDigestOffset);

    data = file;
    size = HEADER_SIZE + payloadLength;
    return true;
}

bool SecureBlob::unpack(const std::uint8_t* fileBytes, int fileSize, std::uint32_t key, int expectedSize,
                        const char** pProblem) {
    clear();
    auto fail = [pProblem](const char* why) {
        if (pProblem)
            *pProblem = why;
        return false;
    };
    if (fileBytes == nullptr || fileSize <= 0)
        return fail("is empty");
    // A file of exactly 64 bytes is refused too, so the digest below always runs over at least one
    // byte.
    if (fileSize <= HEADER_SIZE)
        return fail("is too short");

    std::uint8_t digest[kDigestSize];
    keyedMD5(key, fileSize - HEADER_SIZE, fileBytes + HEADER_SIZE, digest);
    if (std::memcmp(digest, fileBytes + kDigestOffset, kDigestSize) != 0)
        return fail("has a wrong digest (changed, cut short, or written for another name or version)");
    // Files of 65 to 67 bytes get this far; reading the size field from them would run past the
    // end of the buffer.
    if (fileSize - HEADER_SIZE < kSizeFieldSize)
        return fail("is too short");

    // The size field is covered by the digest, but the key is no secret:
    // bound it before allocating.
    const std::uint32_t recordSize = readLE32(fileBytes + HEADER_SIZE);
    // The comparison is unsigned, so a field of 0xFFFFFFFF counts as huge and not as -1. The bound
    // also lets the size fit the int member later.
    if (recordSize == 0 || recordSize > static_cast<std::uint32_t>(MAX_RECORD_SIZE))
        return fail("holds a record of an impossible size");
    if (expectedSize >= 0 && recordSize != static_cast<std::uint32_t>(expectedSize))
        return fail("holds a record of another size");

    auto* record = new std::uint8_t[recordSize];
    uLongf outLength = recordSize;
    const int streamOffset = HEADER_SIZE + kSizeFieldSize;
    const int result = uncompress(record, &outLength, fileBytes + streamOffset,
                                  static_cast<uLong>(fileSize - streamOffset));
    // A stream that inflates to more than recordSize makes uncompress fail for lack of room; one
    // that inflates to less returns Z_OK and is caught by the length comparison.
    if (result != Z_OK || outLength != recordSize) {
        delete[] record;
        return fail("holds a record that does not inflate");
    }
    // The blob takes ownership here; until this point a failure leaves it empty.
    data = record;
    size = static_cast<int>(recordSize);
    return true;
}

bool SecureBlob::save(const std::string& path) const {
    if (data == nullptr || size <= 0)
        return false;
    return DiskFile::writeReplacing(path, data, static_cast<std::size_t>(size));
}

bool SecureBlob::load(const std::string& path, std::uint32_t key, int expectedSize, SealedFileCheck* pCheck) {
    clear();
    SealedFileCheck check;
    // Records the outcome for the caller and returns true for Loaded alone, so the early exits can
    // return its result directly.
    auto finish = [&](SealedFileState state, std::string reason) {
        check.state = state;
        check.reason = std::move(reason);
        if (pCheck)
            *pCheck = check;
        return state == SealedFileState::Loaded;
    };

    std::int64_t length = 0;
    FileOpenState opened = FileOpenState::Failed;
    int error = 0;
    std::FILE* stream = openOwnFileForReading(path.c_str(), &length, &opened, &error);
    switch (opened) {
    case FileOpenState::Opened:
        break;
    case FileOpenState::Missing:
        return finish(SealedFileState::Missing, "");
    case FileOpenState::SymbolicLink:
        return finish(SealedFileState::Damaged, "is a symbolic link");
    case FileOpenState::NotRegular:
        return finish(SealedFileState::Damaged, "is not a regular file");
    case FileOpenState::Failed:
        return finish(SealedFileState::Unreadable, std::strerror(error));
    }
    // The length is compared while still 64 bits wide, before it is narrowed to int.
    if (length > MAX_FILE_SIZE) {
        std::fclose(stream);
        return finish(SealedFileState::Damaged, "is too large");
    }
    const int fileSize = static_cast<int>(length);
    // An empty file still gets a one-byte buffer; unpack then sees size 0 and reports it as empty.
    auto* buffer = new std::uint8_t[fileSize > 0 ? fileSize : 1];
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(fileSize), stream);
    const bool bReadError = std::ferror(stream) != 0;
    // errno is copied at once because fclose may change it.
    const int readError = errno;
    std::fclose(stream);
    bool ok = false;
    if (bReadError) {
        finish(SealedFileState::Unreadable, std::strerror(readError));
    } else if (got != static_cast<std::size_t>(fileSize)) {
        finish(SealedFileState::Damaged, "is shorter than when it was opened");
    } else {
        // unpack sets problem on each of its failures, and always to a string literal, so the text
        // does not depend on buffer.
        const char* problem = nullptr;
        ok = unpack(buffer, fileSize, key, expectedSize, &problem);
        finish(ok ? SealedFileState::Loaded : SealedFileState::Damaged, ok ? "" : problem);
    }
    delete[] buffer;
    return ok;
}

// For "a.dat" and "2.90" the hashed text is "a.dat2.90". The folder takes no part, so a sealed
// file still loads after a move to another folder under the same name.
std::uint32_t secureBlobKey(const std::string& fileName, const std::string& version) {
    // The engine's name hash serves: the key only has to follow the text.
    return ClassInfo::hashName((fileName + version).c_str());
}

void saveSecureBlobFile(const std::string& folder, const std::string& fileName, const std::string& version,
                        const void* record, int recordSize) {
    if (recordSize == 0)
        return;
    SecureBlob blob;
    if (!blob.pack(record, recordSize, secureBlobKey(fileName, version)))
        return;
    blob.save(folder + "/" + fileName);
}

bool loadSecureBlobFile(const std::string& folder, const std::string& fileName, const std::string& version,
                        void* destination, int recordSize, SealedFileCheck* pCheck) {
    // Set in advance for the zero-size return, which never reaches load; otherwise load overwrites
    // it.
    if (pCheck)
        *pCheck = SealedFileCheck{SealedFileState::Loaded, ""};
    if (recordSize == 0)
        return true;
    if (recordSize < 0)
        return false;
    SecureBlob blob;
    if (!blob.load(folder + "/" + fileName, secureBlobKey(fileName, version), recordSize, pCheck))
        return false;
    if (blob.size != recordSize) {
        if (pCheck)
            *pCheck = SealedFileCheck{SealedFileState::Damaged, "holds a record of another size"};
        return false;
    }
    // Copying comes last, so a caller may fill destination with defaults beforehand and keep them
    // when the load fails.
    std::memcpy(destination, blob.data, static_cast<size_t>(recordSize));
    return true;
}

SealedFileState loadSealedRecord(const std::string& folder, const std::string& fileName, const std::string& version,
                                 void* destination, int recordSize) {
    SealedFileCheck check;
    // The state in check, not the returned bool, steers the rest.
    loadSecureBlobFile(folder, fileName, version, destination, recordSize, &check);
    // The data folder comes with its slash; the log names the file as it is.
    const std::string path = (!folder.empty() && folder.back() == '/' ? folder : folder + "/") + fileName;
    if (check.state == SealedFileState::Unreadable) {
        logEvent("loadSealedRecord", format("Could not read \"%s\": %s. Using the defaults; the file is left as it "
                                            "is and not saved over in this run.",
                                            path.c_str(), check.reason.c_str()));
    }
    // Loaded, Missing and Unreadable go straight back to the caller; only a damaged file is moved
    // aside.
    if (check.state != SealedFileState::Damaged)
        return check.state;

    int error = 0;
    std::string aside;
    if (DiskFile::keepAside(path, &aside, &error)) {
        logEvent("loadSealedRecord", format("Could not load \"%s\": it %s. Kept it as \"%s\" and using the defaults.",
                                            path.c_str(), check.reason.c_str(), aside.c_str()));
        return SealedFileState::Damaged;
    }
    logEvent("loadSealedRecord", format("Could not load \"%s\": it %s, and could not keep it aside: %s. Using the "
                                        "defaults; the file is left as it is and not saved over in this run.",
                                        path.c_str(), check.reason.c_str(), std::strerror(error)));
    // The damaged file still sits at its path, so the state is changed to the one that tells the
    // caller not to save over it.
    return SealedFileState::Unreadable;
}
