#pragma once
// Reads and checks the directory of a data archive. The archive is outside
// input: every count, offset and size is checked against the archive's length
// before anything is allocated or read, and a name field must hold its NUL.
// Nothing here is fatal; the file manager turns a bad result into one fatal
// message that names the archive.
#include "engine/core/storage/WadEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DiskFile;

enum class WadStatus { Ok, BadVersion, Damaged };

class WadReader {
public:
    static std::int32_t readInt(const std::uint8_t* p);

    // The number of bytes of header and directory that an archive of
    // fileLength bytes beginning with these header bytes claims, or -1 when
    // the header is short or the count cannot fit the file (problem says why).
    static std::int64_t directoryBytes(const std::uint8_t* header, std::size_t n, std::int64_t fileLength,
                                       std::string& problem);

    // Parses the header and directory held in data (n bytes from the start of
    // an archive of fileLength bytes). Entries come in archive order, named
    // with wadName as their archive. On a result other than Ok, problem holds
    // a short reason and entries may hold the records read before it.
    static WadStatus readDirectory(const std::uint8_t* data, std::size_t n, std::int64_t fileLength,
                                   const std::string& wadName, std::vector<WadEntry>& entries, std::string& problem);

    // The name in an 80-byte field, unmasked when its first byte has the top
    // bit set; false when the field holds no NUL.
    static bool decodeName(const std::uint8_t* field, std::string& name);

    // Reads one entry's data from an open archive, inflated when compressed.
    // False (problem set) when the entry does not fit the archive's length
    // (checked before anything is allocated), or its bytes cannot be read or
    // do not inflate to the entry's size.
    static bool readEntry(DiskFile& archive, const WadEntry& entry, std::vector<std::uint8_t>& out,
                          std::string& problem);
};
