#pragma once
// Sealed files: the container of the persistent records. A sealed file is a
// 64-byte header (game name, version text, keyed MD5 digest), the record's
// uncompressed size and a zlib stream of the record:
//
//   offset  0  32 bytes  game name, NUL-padded (not checked on load)
//   offset 32  16 bytes  version text, NUL-padded (not checked on load)
//   offset 48  16 bytes  keyedMD5(key, everything from offset 64 on)
//   offset 64   4 bytes  uncompressed size, little-endian
//   offset 68   rest     zlib stream (compress, level 6)
//
// The key follows the file name and the version text, so a file copied to
// another name or carried to another version does not load. Nothing here is
// fatal. The plain operations log nothing: a bad file is simply not loaded;
// loadSealedRecord keeps and logs a file that is there but does not load.
// Main thread only.
#include <cstdint>
#include <string>

// What a load found at its path.
enum class SealedFileState {
    Loaded,
    Missing,    // nothing there: the normal first start
    Damaged,    // there and opened, or not a plain file: a link, a folder, wrong size, bad digest...
    Unreadable, // there, but it could not be opened or read (permissions, I/O)
};

struct SealedFileCheck {
    SealedFileState state = SealedFileState::Missing;
    // What was wrong, in plain words ("has a wrong digest", an errno text);
    // empty when loaded or missing.
    std::string reason;
};

class SecureBlob {
public:
    SecureBlob() = default;
    SecureBlob(const SecureBlob&) = delete;
    SecureBlob& operator=(const SecureBlob&) = delete;
    virtual ~SecureBlob();

    // Seals size bytes at data; false (and empty) for 0 bytes or a zlib error.
    bool pack(const void* data, int size, std::uint32_t key);
    // Checks a sealed file held in memory and keeps the record it holds.
    // expectedSize >= 0 also requires the record to be exactly that long and
    // is checked before anything is allocated. False leaves the object empty
    // and, with pProblem, says what was wrong.
    bool unpack(const std::uint8_t* fileBytes, int fileSize, std::uint32_t key, int expectedSize = -1,
                const char** pProblem = nullptr);
    // Writes the buffer to path through DiskFile::writeReplacing, so an
    // interrupted save leaves the old file whole. False when nothing was
    // written or the rename failed, with the errno in *pError when given.
    bool save(const std::string& path, int* pError = nullptr) const;
    // Reads and unpacks the file at path. Files longer than MAX_FILE_SIZE are
    // refused unread; a symbolic link at path is not followed. pCheck
    // receives what was found.
    bool load(const std::string& path, std::uint32_t key, int expectedSize = -1, SealedFileCheck* pCheck = nullptr);

    void clear();

    // Records are hundreds of bytes; these bounds keep a hostile file from
    // making the loader allocate without limit.
    static constexpr int MAX_FILE_SIZE = 1 << 20;
    static constexpr int MAX_RECORD_SIZE = 16 << 20;
    static constexpr int HEADER_SIZE = 64;

    std::uint8_t* data = nullptr;
    int size = 0;
};

// The 32-bit key of a sealed file: a hash of fileName followed by version.
std::uint32_t secureBlobKey(const std::string& fileName, const std::string& version);

// Seals size bytes at data into folder + "/" + fileName. Size 0 writes nothing.
// A failed save keeps the old file and is said in the log and on standard
// error, and counts for the exit status until a later save of the file
// succeeds (LostFiles): 'Could not save "<path>": No space left on device.
// The file is left as it was.' False then.
bool saveSecureBlobFile(const std::string& folder, const std::string& fileName, const std::string& version,
                        const void* data, int size);

// Loads exactly size bytes into destination from a file written by
// saveSecureBlobFile with the same file name and version. True on success or
// when size is 0; destination is written only on success. pCheck receives
// what was found.
bool loadSecureBlobFile(const std::string& folder, const std::string& fileName, const std::string& version,
                        void* destination, int size, SealedFileCheck* pCheck = nullptr);

// loadSecureBlobFile for a record the user must never lose (the game record,
// the profiles). A file that is there but damaged is moved aside first, to
// "<fileName>.unreadable-<YYYYMMDD-HHMMSS>" (local time) beside it, with one
// line naming it and the reason: the caller goes on with its defaults and
// may save a new one. A file that is there but cannot be opened or read (or
// moved aside) is left exactly as it is, with one line: the result is then
// Unreadable and the caller must not save over it in this run. Each line
// goes to the log and to standard error (LostFiles). A missing file says
// nothing.
SealedFileState loadSealedRecord(const std::string& folder, const std::string& fileName, const std::string& version,
                                 void* destination, int size);
