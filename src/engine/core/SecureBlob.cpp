/*
 * Turns a record into a keyed, compressed file image and back. The image is a 64-byte header
 * (name, version text, digest), the record size as four little-endian bytes, then a zlib stream;
 * the digest covers what follows the header. After pack, data holds the image that save writes;
 * after unpack or load it holds the plain record. The two file helpers derive the key from file
 * name and version, so a renamed file or another version fails the digest test.
 */
#include "engine/core/SecureBlob.h"

#include "engine/core/ClassInfo.h"
#include "engine/core/DiskFile.h"
#include "engine/core/LittleEndian.h"
#include "engine/core/MD5.h"

#include <cstring>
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
static_assert(sizeof kGameName <= kNameField && sizeof kVersionText <= kVersionField);
static_assert(kNameField + kVersionField == kDigestOffset && kDigestOffset + kDigestSize == SecureBlob::HEADER_SIZE);

} // namespace

SecureBlob::~SecureBlob() { clear(); }

void SecureBlob::clear() {
    delete[] data;
    data = nullptr;
    size = 0;
}

bool SecureBlob::pack(const void* record, int recordSize, std::uint32_t key) {
    // Clearing first leaves the blob empty when packing fails, and save then refuses. The record
    // must not lie in this blob's own data, which is freed here.
    clear();
    if (recordSize <= 0)
        return false;

    // The payload is the size field followed by the zlib stream; compress
    // straight into its place behind the header.
    uLongf streamLength = compressBound(static_cast<uLong>(recordSize));
    // The closing () zeroes the buffer, so the unused ends of the name and version fields are zero
    // bytes instead of old heap contents.
    auto* file = new std::uint8_t[HEADER_SIZE + kSizeFieldSize + streamLength]();
    std::uint8_t* payload = file + HEADER_SIZE;
    if (compress(payload + kSizeFieldSize, &streamLength, static_cast<const Bytef*>(record),
                 static_cast<uLong>(recordSize)) != Z_OK) {
        delete[] file;
        return false;
    }
    writeLE32(payload, static_cast<std::uint32_t>(recordSize));
    // compress has replaced the upper bound in streamLength by the real length: a stream of 100
    // bytes gives a payload of 104 and a file of 168.
    const int payloadLength = static_cast<int>(streamLength) + kSizeFieldSize;

    std::memcpy(file, kGameName, sizeof kGameName);
    std::memcpy(file + kNameField, kVersionText, sizeof kVersionText);
    // The digest comes after the size field is written, since it covers that field as well as the
    // stream.
    keyedMD5(key, payloadLength, payload, file + kDigestOffset);

    data = file;
    size = HEADER_SIZE + payloadLength;
    return true;
}

bool SecureBlob::unpack(const std::uint8_t* fileBytes, int fileSize, std::uint32_t key, int expectedSize) {
    clear();
    if (fileBytes == nullptr || fileSize <= HEADER_SIZE)
        return false;

    std::uint8_t digest[kDigestSize];
    keyedMD5(key, fileSize - HEADER_SIZE, fileBytes + HEADER_SIZE, digest);
    // A wrong key and a changed payload both end here, before the size field or the stream is
    // used.
    if (std::memcmp(digest, fileBytes + kDigestOffset, kDigestSize) != 0)
        return false;
    // Files of 65 to 67 bytes pass the first length test but cannot hold the size field.
    if (fileSize - HEADER_SIZE < kSizeFieldSize)
        return false;

    // The size field is covered by the digest, but the key is no secret:
    // bound it before allocating.
    const std::uint32_t recordSize = readLE32(fileBytes + HEADER_SIZE);
    if (recordSize == 0 || recordSize > static_cast<std::uint32_t>(MAX_RECORD_SIZE))
        return false;
    // A negative expectedSize accepts whatever size the file states.
    if (expectedSize >= 0 && recordSize != static_cast<std::uint32_t>(expectedSize))
        return false;

    auto* record = new std::uint8_t[recordSize];
    uLongf outLength = recordSize;
    const int streamOffset = HEADER_SIZE + kSizeFieldSize;
    const int result = uncompress(record, &outLength, fileBytes + streamOffset,
                                  static_cast<uLong>(fileSize - streamOffset));
    // A stream that ends early still gives Z_OK, so the length is compared too.
    if (result != Z_OK || outLength != recordSize) {
        delete[] record;
        return false;
    }
    data = record;
    size = static_cast<int>(recordSize);
    return true;
}

bool SecureBlob::save(const std::string& path) const {
    if (data == nullptr || size <= 0)
        return false;
    return DiskFile::writeReplacing(path, data, static_cast<std::size_t>(size));
}

bool SecureBlob::load(const std::string& path, std::uint32_t key, int expectedSize) {
    clear();
    DiskFile file(path, DiskFile::READ);
    // The size is tested before a buffer of that size is allocated.
    if (!file.bOk || file.size > MAX_FILE_SIZE)
        return false;
    const int fileSize = file.size;
    auto* buffer = new std::uint8_t[fileSize > 0 ? fileSize : 1];
    bool ok = false;
    if (file.read(buffer, fileSize) == fileSize)
        ok = unpack(buffer, fileSize, key, expectedSize);
    delete[] buffer;
    return ok;
}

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
                        void* destination, int recordSize) {
    // An empty record is neither written nor looked for: loading one succeeds without touching the
    // disk.
    if (recordSize == 0)
        return true;
    if (recordSize < 0)
        return false;
    SecureBlob blob;
    if (!blob.load(folder + "/" + fileName, secureBlobKey(fileName, version), recordSize))
        return false;
    if (blob.size != recordSize)
        return false;
    // The destination must have room for recordSize bytes; it stays untouched when the load fails.
    std::memcpy(destination, blob.data, static_cast<size_t>(recordSize));
    return true;
}
