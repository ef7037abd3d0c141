/*
 * Turns the raw bytes of an archive into checked directory entries, and an entry into its file's
 * bytes. directoryBytes() tells from the first eight bytes how much must be loaded;
 * readDirectory() then checks version, count, names and ranges, and stops at the first fault.
 * readEntry() repeats the range checks against the opened archive and inflates the stored bytes
 * when the two sizes differ. No state is kept between calls.
 */
#include "engine/core/storage/WadReader.h"

#include "common/LittleEndian.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/DiskFile.h"

#include <zlib.h>

#include <cstring>

namespace {
// Deflate cannot expand data by more than about 1032:1; a compressed entry
// that claims more is damaged, and must not make the reader allocate it.
constexpr std::int64_t MAX_INFLATE_RATIO = 1032;
// Leaves room for very small entries: 10 stored bytes may claim up to 10 * 1032 + 1024 = 11344
// bytes.
constexpr std::int64_t INFLATE_SLACK = 1024;
} // namespace

std::int32_t WadReader::readInt(const std::uint8_t* p) {
    return static_cast<std::int32_t>(readLE32(p));
}

std::int64_t WadReader::directoryBytes(const std::uint8_t* header, std::size_t n, std::int64_t fileLength,
                                       std::string& problem) {
    if (n < WAD_HEADER_SIZE || fileLength < WAD_HEADER_SIZE) {
        problem = "the file is shorter than the archive header";
        return -1;
    }
    std::int32_t count = readInt(header + 4);
    // Computed in 64 bits, because a large count times 92 would overflow 32. A count of 100 gives
    // 8 + 9200 = 9208 bytes.
    std::int64_t bytes = WAD_HEADER_SIZE + static_cast<std::int64_t>(count) * WAD_RECORD_SIZE;
    if (count < 0 || bytes > fileLength) {
        problem = format("the entry count %d does not fit a file of %lld bytes", count,
                         static_cast<long long>(fileLength));
        return -1;
    }
    return bytes;
}

bool WadReader::decodeName(const std::uint8_t* field, std::string& name) {
    std::uint8_t plain[WAD_NAME_FIELD];
    // The first byte decides for the whole field: 'a' is 0x61 and is stored masked as 0xD6, with
    // the top bit set.
    bool masked = (field[0] & 0x80) != 0;
    for (int i = 0; i < WAD_NAME_FIELD; ++i)
        plain[i] = masked ? static_cast<std::uint8_t>(field[i] ^ WAD_NAME_MASK) : field[i];
    // Searched after unmasking, since a masked NUL is stored as 0xB7. The name ends at the first
    // NUL, which drops the padding behind it.
    const void* end = std::memchr(plain, 0, WAD_NAME_FIELD);
    if (!end)
        return false;
    name.assign(reinterpret_cast<const char*>(plain), static_cast<const std::uint8_t*>(end) - plain);
    return true;
}

WadStatus WadReader::readDirectory(const std::uint8_t* data, std::size_t n, std::int64_t fileLength,
                                   const std::string& wadName, std::vector<WadEntry>& entries, std::string& problem) {
    entries.clear();
    if (n < WAD_HEADER_SIZE || fileLength < WAD_HEADER_SIZE) {
        problem = "the file is shorter than the archive header";
        return WadStatus::Damaged;
    }
    // Tested before the count, so a file of another version gives BadVersion even when its count
    // makes no sense.
    if (readInt(data) != WAD_VERSION) {
        problem = format("version %d is not %d", readInt(data), WAD_VERSION);
        return WadStatus::BadVersion;
    }
    std::int64_t bytes = directoryBytes(data, n, fileLength, problem);
    if (bytes < 0)
        return WadStatus::Damaged;
    // The file may be long enough while the caller's buffer is not; without this test the loop
    // would read past the end of data.
    if (static_cast<std::int64_t>(n) < bytes) {
        problem = "the directory is cut short";
        return WadStatus::Damaged;
    }
    std::int32_t count = readInt(data + 4);
    // The count is known here to be non-negative and to fit the file's length, which bounds the
    // reservation.
    entries.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = data + WAD_HEADER_SIZE + static_cast<std::size_t>(i) * WAD_RECORD_SIZE;
        WadEntry e;
        if (!decodeName(record, e.name)) {
            problem = format("the name of entry %d has no end", i);
            return WadStatus::Damaged;
        }
        e.wadName = wadName;
        e.offset = readInt(record + WAD_NAME_FIELD);
        e.uncompressedSize = readInt(record + WAD_NAME_FIELD + 4);
        e.storedSize = readInt(record + WAD_NAME_FIELD + 8);
        // The end is summed in 64 bits so that two large values cannot wrap to a small one. An
        // entry that ends exactly at the file's end is accepted.
        if (e.offset < 0 || e.uncompressedSize < 0 || e.storedSize < 0 ||
            static_cast<std::int64_t>(e.offset) + e.storedSize > fileLength) {
            problem = format("entry '%s' lies outside the file", e.name.c_str());
            return WadStatus::Damaged;
        }
        // The ratio is a 64-bit constant, so the product is too: 1000 stored bytes allow a claim
        // of 1033024.
        if (e.isCompressed() && e.uncompressedSize > e.storedSize * MAX_INFLATE_RATIO + INFLATE_SLACK) {
            problem = format("entry '%s' claims more data than it can hold", e.name.c_str());
            return WadStatus::Damaged;
        }
        entries.push_back(std::move(e));
    }
    return WadStatus::Ok;
}

// The contents of out count only when the result is true; a failed inflation can leave it resized
// and partly filled.
bool WadReader::readEntry(DiskFile& archive, const WadEntry& entry, std::vector<std::uint8_t>& out,
                          std::string& problem) {
    // Checked against this archive's length before anything is allocated:
    // the entry may come from another directory than this file's.
    if (entry.offset < 0 || entry.storedSize < 0 || entry.uncompressedSize < 0 ||
        static_cast<std::int64_t>(entry.offset) + entry.storedSize > archive.size) {
        problem = format("entry '%s' lies outside the file", entry.name.c_str());
        return false;
    }
    if (entry.isCompressed() && entry.uncompressedSize > entry.storedSize * MAX_INFLATE_RATIO + INFLATE_SLACK) {
        problem = format("entry '%s' claims more data than it can hold", entry.name.c_str());
        return false;
    }
    if (!archive.seek(entry.offset)) {
        problem = format("cannot reach entry '%s'", entry.name.c_str());
        return false;
    }
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(entry.storedSize));
    if (archive.read(stored.data(), entry.storedSize) != entry.storedSize) {
        problem = format("entry '%s' is cut short", entry.name.c_str());
        return false;
    }
    if (!entry.isCompressed()) {
        out = std::move(stored);
        return true;
    }
    out.resize(static_cast<std::size_t>(entry.uncompressedSize));
    // Goes in as the room in out and comes back as the number of bytes produced. A valid stream
    // that yields 400 bytes for an entry of 500 still returns Z_OK, so the length is compared as
    // well.
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &length, stored.data(), static_cast<uLong>(stored.size())) != Z_OK ||
        length != out.size()) {
        problem = format("entry '%s' does not inflate to %d bytes", entry.name.c_str(), entry.uncompressedSize);
        return false;
    }
    return true;
}
