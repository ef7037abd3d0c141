/*
 * Builds all entries in memory before anything goes to the disk. write() rejects unusable or
 * repeated names, has prepare() bring each source into its stored form, and then writes header,
 * directory and data in one forward pass. The directory can precede the data because every stored
 * size is known by then. The directory and data loops walk the sources in the same order, which is
 * what makes the recorded offsets match the data.
 */
#include "engine/core/storage/WadWriter.h"

#include "common/LittleEndian.h"
#include "engine/core/engine/QelRandom.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/WadEntry.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace {
void putInt(std::uint8_t* p, std::int32_t value) { writeLE32(p, static_cast<std::uint32_t>(value)); }

// One source between reading and writing. A reader takes equal sizes to mean plain data, so stored
// may hold compressed bytes only when their number differs from uncompressedSize.
struct Prepared {
    std::int32_t uncompressedSize = 0;
    std::vector<std::uint8_t> stored; // the bytes as they go into the archive
};

// The entry's bytes as stored: compressed when that is worth it.
void prepare(const std::string& name, std::vector<std::uint8_t>&& data, bool bCompress,
             const WadWriter::LogLine& logLine, Prepared& out) {
    // Fits, because write() has already turned away data of more than 2147483647 bytes.
    out.uncompressedSize = static_cast<std::int32_t>(data.size());
    if (bCompress) {
        // compressBound is the size that compress() is guaranteed to fit in,
        // so a failure here means zlib itself broke down.
        uLongf compressedSize = compressBound(static_cast<uLong>(data.size()));
        std::vector<std::uint8_t> compressed(compressedSize);
        Bytef* pCompressed = compressed.data();
        const Bytef* uncompressedData = data.data();
        const uLong uncompressedSize = static_cast<uLong>(data.size());
        // compressedSize goes in as the buffer's capacity and comes back as the length actually
        // produced.
        QEL_ASSERT(compress(pCompressed, &compressedSize, uncompressedData, uncompressedSize) == Z_OK,
                   "FileManager::saveSubWad");
        // Passing this test also means the compressed form is strictly smaller, so its size can
        // never equal the original and be read as plain.
        if (WadWriter::worthCompressing(compressedSize, data.size())) {
            // Cuts off the unused tail of the worst-case buffer, since the size of stored becomes
            // the entry's stored size.
            compressed.resize(compressedSize);
            out.stored = std::move(compressed);
            return;
        }
        if (logLine)
            logLine(format("Compression NOT worth it for file %s", name.c_str()));
    }
    out.stored = std::move(data);
}
} // namespace

const char* WadWriter::checkName(const std::string& name) {
    if (name.empty())
        return "the name is empty";
    // The 80-byte field must also hold the closing NUL.
    if (name.size() > WAD_NAME_FIELD - 1)
        return "the name is longer than 79 bytes";
    if (name.find('\0') != std::string::npos)
        return "the name holds a NUL byte";
    // Masking would clear the top bit: 0xC3 becomes 0x74, and the reader would take the field for
    // an unmasked one.
    if (static_cast<std::uint8_t>(name[0]) & 0x80)
        return "the name begins with a byte above 127";
    return nullptr;
}

// For 1000 bytes, 949 passes (18980 < 19000) and 950 does not (19000 < 19000 is false). An empty
// file gives 0 < 0 and stays plain.
bool WadWriter::worthCompressing(std::size_t compressedSize, std::size_t uncompressedSize) {
    // compressed < 0.95 x uncompressed, in exact integers.
    return static_cast<std::uint64_t>(compressedSize) * 20 < static_cast<std::uint64_t>(uncompressedSize) * 19;
}

bool WadWriter::write(const std::string& wadName, const std::vector<Source>& sources, bool bCompress,
                      const ReadSource& readSource, const LogLine& logLine, std::string& error) {
    // All names are checked before the first source is read, so a bad list fails early. Names are
    // compared byte for byte, so a difference in case makes two names.
    std::unordered_set<std::string> seen;
    for (const Source& s : sources) {
        if (const char* why = checkName(s.name)) {
            error = format("Cannot store '%s' in archive '%s': %s.", s.name.c_str(), wadName.c_str(), why);
            return false;
        }
        if (!seen.insert(s.name).second) {
            error = format("Name '%s' appears twice in archive '%s'.", s.name.c_str(), wadName.c_str());
            return false;
        }
    }
    // Allows at most 23342213 entries, which keeps the 32-bit directory size computed for running
    // below from overflowing.
    if (sources.size() > static_cast<std::size_t>((std::numeric_limits<std::int32_t>::max() - WAD_HEADER_SIZE) /
                                                   WAD_RECORD_SIZE)) {
        error = format("Archive '%s' would hold too many entries.", wadName.c_str());
        return false;
    }
    std::int32_t count = static_cast<std::int32_t>(sources.size());
    if (logLine)
        logLine(format("Writing: WAD %s (%d entries).", wadName.c_str(), count));

    // Every entry is read once and its stored form kept, so the directory's
    // sizes always describe the data that follows them.
    std::vector<Prepared> prepared(sources.size());
    // Follows the end of the archive as entries are added. It is 64-bit so that passing the 32-bit
    // limit is noticed instead of wrapping; the offsets written later rely on this check.
    std::int64_t offset = WAD_HEADER_SIZE + static_cast<std::int64_t>(count) * WAD_RECORD_SIZE;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        std::vector<std::uint8_t> data;
        if (!readSource(sources[i], data)) {
            error = format("Cannot read '%s' for archive '%s'.", sources[i].path.c_str(), wadName.c_str());
            return false;
        }
        if (data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            error = format("File '%s' is too large for an archive.", sources[i].path.c_str());
            return false;
        }
        prepare(sources[i].name, std::move(data), bCompress, logLine, prepared[i]);
        offset += static_cast<std::int64_t>(prepared[i].stored.size());
        if (offset > std::numeric_limits<std::int32_t>::max()) {
            error = format("Archive '%s' would be larger than 2 GB.", wadName.c_str());
            return false;
        }
    }

    std::string tempName = wadName + ".tmp";
    bool ok = true, bCreated = false;
    {
        // An archive that cannot be created gets no bytes, but its progress
        // lines are still logged: every write below fails on a closed file.
        DiskFile out(tempName, DiskFile::WRITE);
        // Kept outside the block, because out no longer exists when the error message is chosen.
        bCreated = out.bOk;
        std::uint8_t header[WAD_HEADER_SIZE];
        putInt(header, WAD_VERSION);
        putInt(header + 4, count);
        ok = out.write(header, sizeof header);

        // The padding's own sequence: writing an archive during a run must
        // not change the game's random numbers.
        std::uint32_t paddingState = PADDING_SEED;
        // Where the next entry's data will begin. With two entries the first starts at 8 + 184 =
        // 192; if it stores 50 bytes, the second starts at 242.
        std::int32_t running = WAD_HEADER_SIZE + count * WAD_RECORD_SIZE;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            std::uint8_t record[WAD_RECORD_SIZE];
            // The whole field is filled before the name is laid over it, so each entry takes 80
            // generator steps whatever the length of its name.
            for (int k = 0; k < WAD_NAME_FIELD; ++k) {
                int padding = qelRandStep(paddingState) % 255;
                record[k] = static_cast<std::uint8_t>(padding);
            }
            // Copies the NUL too. checkName() has limited the name to 79 bytes, so this stays
            // within the field.
            std::memcpy(record, sources[i].name.c_str(), sources[i].name.size() + 1);
            // Masks name, NUL and padding alike: "ab" begins as 61 62 00 and is stored as D6 D5
            // B7.
            for (int k = 0; k < WAD_NAME_FIELD; ++k)
                record[k] ^= WAD_NAME_MASK;
            std::int32_t stored = static_cast<std::int32_t>(prepared[i].stored.size());
            putInt(record + WAD_NAME_FIELD, running);
            putInt(record + WAD_NAME_FIELD + 4, prepared[i].uncompressedSize);
            putInt(record + WAD_NAME_FIELD + 8, stored);
            running += stored;
            // After the first failure ok stays false and no further write is attempted.
            ok = ok && out.write(record, sizeof record);
        }
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (logLine)
                logLine(format("Writing: %s (%d bytes).", sources[i].name.c_str(), prepared[i].uncompressedSize));
            ok = ok && out.write(prepared[i].stored.data(), prepared[i].stored.size());
        }
        // Pushes out buffered bytes, so that a full disk shows up here, before the rename could
        // replace a good archive.
        ok = ok && std::fflush(out.stream) == 0 && !std::ferror(out.stream);
    }
    if (!bCreated) {
        error = format("Cannot create '%s'.", tempName.c_str());
        return false;
    }
    // The rename is tried only after a complete write. If either fails, the temporary file is
    // removed and the real name is left as it was.
    if (!ok || std::rename(tempName.c_str(), wadName.c_str()) != 0) {
        std::remove(tempName.c_str());
        error = format("Cannot write archive '%s'.", wadName.c_str());
        return false;
    }
    return true;
}
