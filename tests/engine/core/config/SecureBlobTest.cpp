/*
 * Saves a 208-byte record as a sealed file, then checks its exact bytes and how a load reacts to
 * changed, short, re-sealed, renamed or missing files. A file holds 48 header bytes for name and
 * version, a 16-byte keyed MD5 over everything behind it, a 4-byte size and a zlib stream. The
 * fixture supplies a scratch folder, raw reads and writes, and a loader whose target starts as
 * 0xEE, so a failed load can be shown to have left it alone. The key comes from file name and
 * version, so a test that seals its own payload must take the key for the pair it loads with.
 */
#include "engine/core/config/SecureBlob.h"
#include "common/MD5.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

class SealedFile : public testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::scratchFolder("sealed").string();
        // Gives 0, 7, 1, 8, 2 and so on, repeating after 13 bytes. The values stay within 0 to 12,
        // so no record byte can be mistaken for the 0xEE fill.
        for (int i = 0; i < int(sizeof record); ++i)
            record[i] = std::uint8_t(i * 7 % 13);
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    Bytes read(const std::string& name) const {
        // A file that cannot be opened reads as an empty vector, not as an error.
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    void write(const std::string& name, const Bytes& bytes) const {
        // Truncating matters when a test replaces a file with a shorter one: no tail of the old
        // content may survive.
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Loads "game.hst" version "2.90" into a record of the given size that
    // starts filled with 0xEE; false keeps every byte 0xEE.
    bool loadInto(std::vector<std::uint8_t>& into, int size = 208) {
        into.assign(size_t(size), 0xEE);
        return loadSecureBlobFile(folder, "game.hst", "2.90", into.data(), size);
    }

    // A file with a valid digest over any payload, as a forger would make it.
    static Bytes seal(const Bytes& payload, std::uint32_t key) {
        // The 48 header bytes stay zero, which a load accepts. The digest goes to offset 48 and
        // covers the payload alone; the payload is appended first because growing the vector can
        // move its storage.
        Bytes file(64, 0);
        file.insert(file.end(), payload.begin(), payload.end());
        keyedMD5(key, int(payload.size()), payload.data(), file.data() + 48);
        return file;
    }

    // Least significant byte first: 208 becomes d0 00 00 00.
    static Bytes sizeField(std::uint32_t n) {
        return {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), std::uint8_t(n >> 24)};
    }

    std::string folder;
    std::uint8_t record[208];
};

} // namespace

TEST_F(SealedFile, LayoutIsHeaderDigestSizeAndZlibStream) {
    saveSecureBlobFile(folder, "game.hst", "2.90", record, sizeof record);
    const Bytes file = read("game.hst");

    // compressBound gives the worst-case length, and compress then sets streamLength to the real
    // one. The file is compared with this stream byte for byte, so a save at another compression
    // level could fail here although it still loads.
    Bytes stream(compressBound(sizeof record));
    uLongf streamLength = stream.size();
    ASSERT_EQ(compress(stream.data(), &streamLength, record, sizeof record), Z_OK);
    stream.resize(streamLength);

    // 48 header bytes, 16 for the digest and 4 for the size make 68.
    ASSERT_EQ(file.size(), 68 + stream.size());
    EXPECT_EQ(std::memcmp(file.data(), "Tovmira\0", 8), 0);
    EXPECT_TRUE(std::all_of(file.begin() + 8, file.begin() + 32, [](std::uint8_t b) { return b == 0; }));
    // The version field starts at 32 and has 16 bytes. "2.90" and its terminator take five, so 37
    // to 47 must be zero padding.
    EXPECT_EQ(std::memcmp(file.data() + 32, "2.90\0", 5), 0);
    EXPECT_TRUE(std::all_of(file.begin() + 37, file.begin() + 48, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(Bytes(file.begin() + 64, file.begin() + 68), sizeField(sizeof record));
    EXPECT_EQ(Bytes(file.begin() + 68, file.end()), stream);

    std::uint8_t digest[16];
    // The digest covers the size field and the stream, that is all but the first 64 bytes; neither
    // the header nor the digest itself goes in.
    keyedMD5(secureBlobKey("game.hst", "2.90"), int(file.size() - 64), file.data() + 64, digest);
    EXPECT_EQ(std::memcmp(digest, file.data() + 48, 16), 0);
    EXPECT_FALSE(fs::exists(path("game.hst.tmp")));

    Bytes loaded;
    ASSERT_TRUE(loadInto(loaded));
    EXPECT_EQ(std::memcmp(loaded.data(), record, sizeof record), 0);
}

TEST_F(SealedFile, AnyChangedByteFromTheDigestOnFailsTheLoad) {
    saveSecureBlobFile(folder, "game.hst", "2.90", record, sizeof record);
    const Bytes original = read("game.hst");
    // Each round flips one bit in a fresh copy, so changes do not add up. Offsets 48 to 63 alter
    // the stored digest, later ones the data it covers; both must fail.
    for (size_t offset = 0; offset < original.size(); ++offset) {
        Bytes changed = original;
        changed[offset] ^= 0x01;
        write("game.hst", changed);
        Bytes loaded;
        const bool expectLoad = offset < 48; // name and version are not checked
        ASSERT_EQ(loadInto(loaded), expectLoad) << "byte " << offset;
        if (!expectLoad) {
            ASSERT_EQ(loaded, Bytes(sizeof record, 0xEE)) << "byte " << offset;
        }
    }
}

TEST_F(SealedFile, ShortAndTruncatedFilesFail) {
    saveSecureBlobFile(folder, "game.hst", "2.90", record, sizeof record);
    const Bytes original = read("game.hst");
    const std::uint32_t key = secureBlobKey("game.hst", "2.90");
    struct Case {
        const char* what;
        Bytes file;
    };
    // A right digest rules out a mismatch as the cause, so these cases test the length handling:
    // one to three payload bytes cannot hold the size field, and four hold a size without a
    // stream. The last case drops five bytes, which takes the four-byte zlib checksum and one byte
    // of compressed data.
    const Case cases[] = {
        {"empty", {}},
        {"header only", Bytes(original.begin(), original.begin() + 64)},
        {"65 bytes, digest right", seal({0x01}, key)},
        {"66 bytes, digest right", seal({0x01, 0x00}, key)},
        {"67 bytes, digest right", seal({0xd0, 0x00, 0x00}, key)},
        {"68 bytes, digest right", seal(sizeField(sizeof record), key)},
        {"stream cut short", Bytes(original.begin(), original.end() - 1)},
        {"stream cut short, digest right",
         seal(Bytes(original.begin() + 64, original.end() - 5), key)},
    };
    for (const Case& c : cases) {
        write("game.hst", c.file);
        Bytes loaded;
        EXPECT_FALSE(loadInto(loaded)) << c.what;
        EXPECT_EQ(loaded, Bytes(sizeof record, 0xEE)) << c.what;
    }
}

TEST_F(SealedFile, KeyFollowsFileNameAndVersion) {
    saveSecureBlobFile(folder, "game.hst", "2.91", record, sizeof record);
    Bytes loaded;
    EXPECT_FALSE(loadInto(loaded)) << "written for another version";

    saveSecureBlobFile(folder, "other.hst", "2.90", record, sizeof record);
    // The 2.91 file still lies at this name, and copy_file would throw without the overwrite
    // option.
    fs::copy_file(path("other.hst"), path("game.hst"), fs::copy_options::overwrite_existing);
    EXPECT_FALSE(loadInto(loaded)) << "copied from another name";
    // The same bytes load under their own name, so the copy was refused for its name and not for
    // its content.
    EXPECT_TRUE(loadSecureBlobFile(folder, "other.hst", "2.90", loaded.data(), sizeof record));
}

TEST_F(SealedFile, RecordOfAnotherSizeIsRefusedAndLeavesTheCallerUntouched) {
    saveSecureBlobFile(folder, "game.hst", "2.90", record, sizeof record);
    Bytes loaded;
    // One byte less and one byte more than the stored 208: a load neither cuts the record nor
    // fills part of the target.
    EXPECT_FALSE(loadInto(loaded, 207));
    EXPECT_EQ(loaded, Bytes(207, 0xEE));
    EXPECT_FALSE(loadInto(loaded, 209));
    EXPECT_EQ(loaded, Bytes(209, 0xEE));
}

TEST_F(SealedFile, ForgedOrOversizedFilesAreRefused) {
    const std::uint32_t key = secureBlobKey("game.hst", "2.90");
    Bytes stream(compressBound(sizeof record));
    uLongf streamLength = stream.size();
    ASSERT_EQ(compress(stream.data(), &streamLength, record, sizeof record), Z_OK);
    stream.resize(streamLength);

    // The stream is intact and the digest is right, so the claimed size is the one wrong part. The
    // last two values are the largest signed 32-bit number and the one that turns into -1 when
    // read as signed.
    for (std::uint32_t claimed : {0u, 207u, 209u, 0x7fffffffu, 0xffffffffu}) {
        Bytes payload = sizeField(claimed);
        payload.insert(payload.end(), stream.begin(), stream.end());
        const Bytes file = seal(payload, key);
        SecureBlob blob;
        EXPECT_FALSE(blob.unpack(file.data(), int(file.size()), key)) << claimed;
        // A refused unpack leaves the blob empty, with no buffer and no size that a caller could
        // take for a result.
        EXPECT_EQ(blob.data, nullptr);
        EXPECT_EQ(blob.size, 0);
        write("game.hst", file);
        Bytes loaded;
        EXPECT_FALSE(loadInto(loaded)) << claimed;
    }

    // A file larger than any record is refused unread.
    write("game.hst", Bytes(SecureBlob::MAX_FILE_SIZE + 1, 0));
    Bytes loaded;
    EXPECT_FALSE(loadInto(loaded));
}

TEST_F(SealedFile, EmptyRecordsWriteNothingAndLoadTrivially) {
    saveSecureBlobFile(folder, "game.hst", "2.90", record, 0);
    EXPECT_FALSE(fs::exists(path("game.hst")));
    // Zero bytes count as loaded even with a null target and no file on disk, whereas the 208-byte
    // load below needs the file.
    EXPECT_TRUE(loadSecureBlobFile(folder, "game.hst", "2.90", nullptr, 0));
    Bytes loaded;
    EXPECT_FALSE(loadInto(loaded)) << "no file";

    SecureBlob blob;
    // Packing nothing reports failure and leaves the blob without content, so the save that
    // follows must fail too and create no file.
    EXPECT_FALSE(blob.pack(record, 0, 1));
    EXPECT_FALSE(blob.save(path("game.hst")));
    EXPECT_FALSE(fs::exists(path("game.hst")));
}

TEST_F(SealedFile, SaveThatCannotFinishLeavesTheOldFileWhole) {
    saveSecureBlobFile(folder, "game.hst", "2.90", record, sizeof record);
    std::uint8_t changed[208];
    // Differs from the record in all bytes, so the final load shows which of the saves reached the
    // file.
    std::memset(changed, 0x42, sizeof changed);

    // The rename fails (a folder stands in the way): nothing is left behind.
    fs::create_directories(path("dir.hst/inside"));
    saveSecureBlobFile(folder, "dir.hst", "2.90", changed, sizeof changed);
    EXPECT_TRUE(fs::is_directory(path("dir.hst/inside")));
    // The temporary's name is not assumed, so the whole folder is searched for names that begin
    // with "dir.hst."; the folder "dir.hst" itself lacks the last dot and does not match.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind("dir.hst.", 0), std::string::npos) << entry.path();

    // Something at the name earlier saves used for their temporary does not
    // stop the save.
    fs::create_directory(path("game.hst.tmp"));
    saveSecureBlobFile(folder, "game.hst", "2.90", changed, sizeof changed);
    EXPECT_TRUE(fs::is_directory(path("game.hst.tmp")));
    Bytes loaded;
    ASSERT_TRUE(loadInto(loaded));
    EXPECT_EQ(loaded, Bytes(208, 0x42));
}

// What a load found decides whether a caller may save over the file: only a
// file that is there but could not be read must stay untouched, and a link
// is not followed.
TEST_F(SealedFile, LoadSaysWhatItFound) {
    saveSecureBlobFile(folder, "game.hst", "2.90", record, sizeof record);
    const Bytes valid = read("game.hst");
    struct Case {
        const char* what;
        std::function<void()> make;
        SealedFileState state;
    };
    // The link cases are refused for being links, since one of them points at valid bytes. The
    // pipe has no writer, so a load that simply opened it for blocking reads would hang here.
    const Case cases[] = {
        {"a valid file", [&] { write("game.hst", valid); }, SealedFileState::Loaded},
        {"nothing", [] {}, SealedFileState::Missing},
        {"an empty file", [&] { write("game.hst", {}); }, SealedFileState::Damaged},
        {"a header only", [&] { write("game.hst", Bytes(valid.begin(), valid.begin() + 64)); }, SealedFileState::Damaged},
        {"a cut file", [&] { write("game.hst", Bytes(valid.begin(), valid.end() - 3)); }, SealedFileState::Damaged},
        {"a link to a valid file",
         [&] {
             write("elsewhere", valid);
             fs::create_symlink(path("elsewhere"), path("game.hst"));
         },
         SealedFileState::Damaged},
        {"a dangling link", [&] { fs::create_symlink(path("nowhere"), path("game.hst")); }, SealedFileState::Damaged},
        {"a folder", [&] { fs::create_directory(path("game.hst")); }, SealedFileState::Damaged},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(path("game.hst").c_str(), 0600), 0); }, SealedFileState::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This removes a link itself and not its target, so "elsewhere" needs its own removal. It
        // also copes with a folder and with nothing being there.
        fs::remove_all(path("game.hst"));
        fs::remove_all(path("elsewhere"));
        c.make();
        Bytes loaded(208, 0xEE);
        SealedFileCheck check;
        EXPECT_EQ(loadSecureBlobFile(folder, "game.hst", "2.90", loaded.data(), 208, &check),
                  c.state == SealedFileState::Loaded);
        EXPECT_EQ(check.state, c.state);
        // Missing is an ordinary outcome and carries no reason; Damaged must come with one.
        EXPECT_EQ(check.reason.empty(), c.state == SealedFileState::Loaded || c.state == SealedFileState::Missing)
            << check.reason;
    }

    // Another size than the caller expects is damage too.
    fs::remove(path("game.hst"));
    // The pipe from the last case has to be gone by now, because opening it for writing would
    // block without a reader.
    write("game.hst", valid);
    SealedFileCheck check;
    Bytes shorter(100);
    EXPECT_FALSE(loadSecureBlobFile(folder, "game.hst", "2.90", shorter.data(), 100, &check));
    EXPECT_EQ(check.state, SealedFileState::Damaged);
}

TEST_F(SealedFile, LoadingAFolderOrMissingFileFails) {
    fs::create_directory(path("game.hst"));
    Bytes loaded;
    EXPECT_FALSE(loadInto(loaded));
    // Here the folder itself does not exist. The target already has 208 bytes from loadInto, so
    // the size passed matches the buffer.
    EXPECT_FALSE(loadSecureBlobFile(folder + "/missing", "game.hst", "2.90", loaded.data(), 208));
}
