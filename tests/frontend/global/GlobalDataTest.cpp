/*
 * Checks how a GlobalData record is read from Tovmira.hst, corrected, kept aside and written back,
 * and how its ten-row highscore table takes new rows. Comparisons largely go through recordBytes,
 * which gives the 864 stored bytes, so layout and values are tested together. The file tests put a
 * file into a scratch folder, build a GlobalData from that folder, and then look at the record, at
 * the file and at what was kept aside. The folder given to the constructor is also where
 * addPlayTimeAndSave writes. The highscore tests use GlobalDataWithoutFile and touch no file.
 */
#include "frontend/global/GlobalData.h"

#include "RecordBytes.h"
#include "common/MD5.h"
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "platform/win32/WinTime.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace recordtest;

namespace {

// Sizes and offsets of the stored form, in bytes. The ten rows start at 88 and end at 88 + 10 * 56
// = 648, where the detail level follows. A change of layout has to be carried into these numbers
// and into the offsets written out in the tests.
constexpr int RECORD_SIZE = 864;
constexpr int TABLE = 88;
constexpr int ROW = 56;
constexpr std::int64_t ONE_DAY = 24 * 3600;

// Comparing stored bytes rather than members also catches changes in reserved words and in the
// bytes after a name's NUL. toBytes gets a bare pointer, so the buffer must have the full record
// size beforehand.
Bytes recordBytes(const GlobalData& record) {
    Bytes bytes(RECORD_SIZE);
    record.toBytes(bytes.data());
    return bytes;
}

// The defaults at their offsets; the install id, the row times and the run
// start are checked by the tests that need them, the rest is random.
struct DefaultRun {
    // Counted from the start of the record, not from the start of a row.
    int offset;
    // Its length decides how much is compared: {48, {0}} looks at one byte and leaves those after
    // it unchecked.
    Bytes bytes;
};

// Offsets without a run are not compared, so a field added to the record goes unnoticed until it
// gets a run here.
std::vector<DefaultRun> defaultRuns() {
    std::vector<DefaultRun> runs = {
        {0, textWithNul("Tovmira")},
        {32, textWithNul("2.90")},
        {48, {0}},
        {84, text("--")},
        {648, le32(1)},      // detail high
        {652, le32(1)},      // 640 x 480
        {656, le32(25)},     // frames per second
        {660, {1, 1, 1, 0}}, // full screen, bilinear, vsync, no frame rate
        {664, le32(1)},      // 22050 Hz
        {668, le32(24)},     // sound volume
        {672, le32(15)},     // music volume
        {676, {1}},          // in-game music
        {680, le32(2)},      // mouse speed
        {684, {0, 1}},       // no cheats, shared lives
        {688, le32(0)},      // rookie
        {692, {0}},
        {724, {0}}, // network wizard not done
        {728, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {744, le32(0)},
        {748, le32(2)},
        {752, le32(2)},
        {756, le32(0)},
        {760, le32(0)},
        {764, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xbf}}, // 0.0, 0.0, -1.0
        {776, le32(0xCB)},
        {780, le32(0x1E)},
        {784, le32(0xCD)},
        {788, le32(0x20)},
        {792, le32(0xC8)},
        {796, le32(0x11)},
        {800, le32(0xD0)},
        {804, le32(0x2D)},
        {808, le32(0x39)},
        {812, le32(0x2A)},
        {816, le32(0x1C)},
        {820, le32(0x1D)},
        {824, le32(0x14)},
        {840, le32(0)}, // no play time
        {844, {1}},     // name requested
    };
    // Row i starts at 88 + 56 * i. Row 0 has score 100000 and wave 10, row 9 starts at 592 and has
    // score 10000 and wave 1. The time at row + 48 is left out because it depends on the clock.
    for (int i = 0; i < 10; ++i) {
        const int row = TABLE + i * ROW;
        runs.push_back({row, Bytes(16, 0)});                  // tag
        runs.push_back({row + 16, {0}});                      // empty name
        runs.push_back({row + 32, le32(100000 - 10000 * i)}); // score
        runs.push_back({row + 36, le32(10 - i)});             // wave
        runs.push_back({row + 40, le32(0)});                  // difficulty
    }
    return runs;
}

// The size is asserted first so that the slices stay inside the bytes. A failed ASSERT leaves this
// helper alone; the calling test goes on.
void expectDefaults(const Bytes& bytes) {
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(RECORD_SIZE));
    for (const DefaultRun& run : defaultRuns())
        EXPECT_EQ(slice(bytes, run.offset, run.bytes.size()), run.bytes) << "at offset " << run.offset;
}

class GlobalDataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::scratchFolder("records");
        // A fixed seed makes the engine's random sequence the same in each run of a test.
        qelSrand(1234);
    }

    // A valid record whose load changes nothing: a run start in the
    // future stays, and a non-zero install id is kept.
    Bytes stableRecord() {
        GlobalData record{GlobalDataWithoutFile{}};
        record.installId = 0x01020304;
        // A day ahead is far enough that the time cannot turn into a past one while the test runs.
        record.runStart = currentUnixTime() + ONE_DAY;
        return recordBytes(record);
    }

    // Takes a payload through the whole load path: sealed into the file, read by the constructor,
    // and turned into bytes again. What differs between payload and result is what the load
    // corrected.
    Bytes loadedFrom(const Bytes& payload) {
        seal(folder, "Tovmira.hst", payload);
        GlobalData record(folder.string());
        return recordBytes(record);
    }

    fs::path folder;
};

} // namespace

TEST_F(GlobalDataFiles, FreshStartWritesTheDefaultRecord) {
    // The clock is read before and after the record's life, so the times it stores can be checked
    // as a range instead of an exact second.
    const std::int64_t before = currentUnixTime();
    {
        GlobalData record(folder.string());
        EXPECT_NE(record.installId, 0u) << "a missing file gives a random install id";
        record.addPlayTimeAndSave();
    }
    const std::int64_t after = currentUnixTime();

    ASSERT_TRUE(fs::exists(folder / "Tovmira.hst"));
    // The file is opened by the test's own unseal and not by GlobalData, so a mistake shared by
    // save and load would not hide here.
    const Bytes payload = unseal(folder, "Tovmira.hst", RECORD_SIZE);
    expectDefaults(payload);
    // Offset 80 holds the install id.
    EXPECT_NE(slice(payload, 80, 4), le32(0));
    // The run start at 832, then the times of the first and the last row, at 88 + 48 = 136 and 88
    // + 504 + 48 = 640.
    for (int offset : {832, TABLE + 48, TABLE + 9 * ROW + 48}) {
        EXPECT_GE(readLE64At(payload, offset), before) << "at offset " << offset;
        EXPECT_LE(readLE64At(payload, offset), after) << "at offset " << offset;
    }
}

// The values differ from the defaults but lie in the accepted ranges, some right at the edge
// (mouse speed -1, country 240, binding 311), because the load would replace others. The run start
// lies in the future for the same reason: a past one would be moved to now.
TEST_F(GlobalDataFiles, SavedRecordLoadsBackByteForByte) {
    GlobalData record{GlobalDataWithoutFile{}};
    record.installId = 77;
    record.runStart = currentUnixTime() + ONE_DAY;
    record.videoMode = 3;
    record.maxFps = 60;
    record.bFullScreen = false;
    record.bShowFps = true;
    record.soundVolume = 7;
    record.mouseSpeed = -1;
    record.difficulty = 1;
    record.countryIndex = 240;
    record.countryCode[0] = 'D';
    record.countryCode[1] = 'E';
    record.globePosition[1] = 0.5f;
    record.keyBindings[4][1] = 311;
    record.extraBinding = 0;
    record.playSeconds = 123456;
    record.publicAddress = NetAddress("10.1.2.3:4567");
    record.insertHighscore("Ann", 150000, 12, 1, true);
    record.insertHighscore("Bob", 50000, 6, 0, false);
    // Taken before the save, so the comparison also fails if saving alters what is stored.
    const Bytes saved = recordBytes(record);
    record.save(folder.string());

    GlobalData loaded(folder.string());
    EXPECT_EQ(recordBytes(loaded), saved);
    EXPECT_STREQ(loaded.highscores[0].name, "Ann");
    EXPECT_EQ(loaded.publicAddress.toString(), "10.1.2.3:4567");
}

// Each case overwrites one place in a stable record and compares the whole result, so a correction
// that spills into a neighbouring field fails too. Limits are tested from both sides: maxFps 1000
// stays, while 1001 becomes 25, the default and not the nearest limit.
TEST_F(GlobalDataFiles, LoadedFieldsOutOfRangeGetTheirDefaults) {
    struct Case {
        const char* what;
        int offset;
        Bytes stored;
        Bytes loaded;
    };
    // Negative values are cast because the stored form is the 32-bit pattern: -5 is written as
    // 0xFFFFFFFB. Flags are brought to 0 or 1, so 7 and 0xff both load as 1.
    const Case cases[] = {
        {"maxFps 0", 656, le32(0), le32(25)},
        {"maxFps negative", 656, le32(static_cast<std::uint32_t>(-5)), le32(25)},
        {"maxFps 1001", 656, le32(1001), le32(25)},
        {"maxFps 1 stays", 656, le32(1), le32(1)},
        {"maxFps 1000 stays", 656, le32(1000), le32(1000)},
        {"videoMode 9", 652, le32(9), le32(1)},
        {"videoMode -1", 652, le32(static_cast<std::uint32_t>(-1)), le32(1)},
        {"videoMode 4 stays", 652, le32(4), le32(4)},
        {"audioQuality 3", 664, le32(3), le32(1)},
        {"audioQuality 2 stays", 664, le32(2), le32(2)},
        {"soundVolume 25", 668, le32(25), le32(24)},
        {"soundVolume -1", 668, le32(static_cast<std::uint32_t>(-1)), le32(24)},
        {"soundVolume 0 stays", 668, le32(0), le32(0)},
        {"musicVolume 25", 672, le32(25), le32(15)},
        {"musicVolume 24 stays", 672, le32(24), le32(24)},
        {"detailLevel 2", 648, le32(2), le32(1)},
        {"detailLevel 0 stays", 648, le32(0), le32(0)},
        {"difficulty 2", 688, le32(2), le32(0)},
        {"difficulty 1 stays", 688, le32(1), le32(1)},
        {"mouseSpeed -2 gives no sensitivity", 680, le32(static_cast<std::uint32_t>(-2)), le32(2)},
        {"mouseSpeed INT_MIN", 680, le32(0x80000000u), le32(2)},
        {"mouseSpeed -1 stays", 680, le32(static_cast<std::uint32_t>(-1)),
         le32(static_cast<std::uint32_t>(-1))},
        {"countryIndex 241", 760, le32(241), le32(0)},
        {"countryIndex -1", 760, le32(static_cast<std::uint32_t>(-1)), le32(0)},
        {"countryIndex 240 stays", 760, le32(240), le32(240)},
        {"player 1 left 5000", 776, le32(5000), le32(0xCB)},
        {"player 2 bomb -1", 820, le32(static_cast<std::uint32_t>(-1)), le32(0x1D)},
        {"player 2 up 312", 796, le32(312), le32(0x11)},
        {"player 2 right 311 stays", 788, le32(311), le32(311)},
        {"extraBinding 312", 824, le32(312), le32(0x14)},
        {"extraBinding 0 stays", 824, le32(0), le32(0)},
        {"full-screen flag 7", 660, {7}, {1}},
        {"frame-rate flag 0xff", 663, {0xff}, {1}},
        {"name-requested flag 0 stays", 844, {0}, {0}},
        {"game name without NUL", 0, Bytes(32, 'A'),
         [] {
             // The field keeps its length: 32 letters come back as 31 letters and a NUL in the
             // last byte. The version and the row name below follow the same rule with 15 letters.
             Bytes b(31, 'A');
             b.push_back(0);
             return b;
         }()},
        {"version without NUL", 32, Bytes(16, 'B'),
         [] {
             Bytes b(15, 'B');
             b.push_back(0);
             return b;
         }()},
        {"row 3 name without NUL", TABLE + 3 * ROW + 16, Bytes(16, 'C'),
         [] {
             Bytes b(15, 'C');
             b.push_back(0);
             return b;
         }()},
        {"row name with bytes after its NUL stays",
         TABLE + 16,
         {'A', 'l', 0, 'x', 'y'},
         {'A', 'l', 0, 'x', 'y'}},
        {"country code needs no NUL", 84, text("ZW"), text("ZW")},
        {"play time near INT32_MAX stays", 840, le32(INT32_MAX - 3), le32(INT32_MAX - 3)},
    };
    const Bytes base = stableRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that an earlier case's bytes do not remain in the next
        // one.
        Bytes stored = base;
        put(stored, c.offset, c.stored);
        Bytes expected = base;
        put(expected, c.offset, c.loaded);
        EXPECT_EQ(loadedFrom(stored), expected);
    }
}

// A file that is there but does not load gives the defaults and is kept
// aside, byte for byte, before the save at exit writes a new record.
TEST_F(GlobalDataFiles, UnusableFilesGiveTheDefaultsAndAreKeptAside) {
    // Its install id 0x01020304 serves as a mark: if it turns up after a load, the contents of the
    // unusable file were taken over.
    const Bytes valid = stableRecord();
    struct Case {
        const char* what;
        // A plain function pointer accepts just lambdas without captures, which is why the folder
        // and the valid record come in as arguments.
        void (*make)(const fs::path& folder, const Bytes& valid);
    };
    const Case cases[] = {
        {"no file", [](const fs::path&, const Bytes&) {}},
        {"empty file", [](const fs::path& f, const Bytes&) { std::ofstream(f / "Tovmira.hst"); }},
        {"record one byte short",
         [](const fs::path& f, const Bytes& v) { seal(f, "Tovmira.hst", Bytes(v.begin(), v.end() - 1)); }},
        {"record one byte long",
         [](const fs::path& f, const Bytes& v) { seal(f, "Tovmira.hst", withExtraByte(v)); }},
        {"profiles file under the record's name",
         [](const fs::path& f, const Bytes&) {
             // Sealed under its own name and renamed afterwards, so the bytes found under the
             // record's name were not sealed as a record.
             seal(f, "Tovmira.pro", Bytes(208, 0));
             fs::rename(f / "Tovmira.pro", f / "Tovmira.hst");
         }},
        {"record of another version",
         [](const fs::path& f, const Bytes& v) { seal(f, "Tovmira.hst", v, "2.80"); }},
        {"one byte of the sealed file changed",
         [](const fs::path& f, const Bytes& v) {
             seal(f, "Tovmira.hst", v);
             flipByteAt(f / "Tovmira.hst", 80);
         }},
        {"sealed file cut short",
         [](const fs::path& f, const Bytes& v) {
             seal(f, "Tovmira.hst", v);
             // Half the file keeps the beginning intact and loses the end.
             fs::resize_file(f / "Tovmira.hst", fs::file_size(f / "Tovmira.hst") / 2);
         }},
        {"link to a valid record",
         [](const fs::path& f, const Bytes& v) {
             // The target lies in a subfolder, so keptAside and the save work on the link's name
             // while the target can be checked by itself at the end.
             fs::create_directory(f / "elsewhere");
             seal(f / "elsewhere", "Tovmira.hst", v);
             fs::create_symlink(f / "elsewhere" / "Tovmira.hst", f / "Tovmira.hst");
         }},
        {"folder", [](const fs::path& f, const Bytes&) { fs::create_directories(f / "Tovmira.hst" / "inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files kept aside by the previous case would otherwise be counted in this one.
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(folder, valid);
        const fs::path file = folder / "Tovmira.hst";
        // symlink_status looks at the link itself, where a plain exists would follow it to the
        // target.
        const bool bThere = fs::exists(fs::symlink_status(file));
        // Stays empty for a link, a folder and a missing file, and is empty for the empty file
        // too. The byte comparison below is skipped for these.
        const Bytes before = fs::is_regular_file(fs::symlink_status(file)) ? fileBytes(file) : Bytes{};
        {
            GlobalData record(folder.string());
            expectDefaults(recordBytes(record));
            // Neither the id from the file nor zero: the record got a new one.
            EXPECT_NE(record.installId, 0x01020304u);
            EXPECT_NE(record.installId, 0u);

            const auto kept = keptAside(folder, "Tovmira.hst");
            ASSERT_EQ(kept.size(), bThere ? 1u : 0u);
            // Checked before the save, which puts a new file under the same name.
            EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << "moved, not copied";
            if (bThere && !before.empty()) {
                EXPECT_EQ(fileBytes(kept[0]), before);
            }
            if (bThere && fs::is_symlink(kept[0])) {
                EXPECT_EQ(fs::read_symlink(kept[0]), folder / "elsewhere" / "Tovmira.hst") << "the link itself";
            }
            record.addPlayTimeAndSave();
        }
        EXPECT_EQ(unseal(folder, "Tovmira.hst", RECORD_SIZE).size(), static_cast<std::size_t>(RECORD_SIZE))
            << "a new record is saved";
        EXPECT_EQ(keptAside(folder, "Tovmira.hst").size(), bThere ? 1u : 0u);
        // True just for the link case. The target must still hold the old record, which shows that
        // the save did not write through the link.
        if (fs::exists(folder / "elsewhere")) {
            EXPECT_EQ(unseal(folder / "elsewhere", "Tovmira.hst", RECORD_SIZE), valid) << "the link's target";
        }
    }
}

// Two damaged files in the same second are both kept.
TEST_F(GlobalDataFiles, FilesKeptAsideInTheSameSecondDoNotReplaceEachOther) {
    // The passes run back to back, and each finds the name free because the load before it moved
    // the file away. A kept name built from the time in seconds alone would usually be the same
    // for them.
    for (char fill : {'a', 'b', 'c'}) {
        std::ofstream(folder / "Tovmira.hst") << std::string(100, fill);
        GlobalData record(folder.string());
    }
    std::vector<Bytes> kept;
    for (const fs::path& file : keptAside(folder, "Tovmira.hst"))
        kept.push_back(fileBytes(file));
    // Sorted by content, so the test does not depend on the order in which the files are listed.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<Bytes>{Bytes(100, 'a'), Bytes(100, 'b'), Bytes(100, 'c')}));
}

// A record that is there but cannot be opened may still be the player's to
// recover: it gives the defaults for the run and is neither moved nor saved
// over.
TEST_F(GlobalDataFiles, RecordThatCannotBeOpenedIsLeftAsItIs) {
    seal(folder, "Tovmira.hst", stableRecord());
    const fs::path file = folder / "Tovmira.hst";
    const Bytes before = fileBytes(file);
    fs::permissions(file, fs::perms::none);
    // A process with root rights can open a file whatever its mode, so the permissions alone would
    // not make the load fail.
    withoutFileOverride([&] {
        GlobalData record(folder.string());
        expectDefaults(recordBytes(record));
        // With the data folder emptied, the save that follows must leave the existing file alone.
        EXPECT_TRUE(record.dataFolder.empty());
        record.addPlayTimeAndSave();
    });
    // Checked before the mode is changed back: a file written anew would show other permissions
    // even if its bytes were equal. The read permission below is needed to compare the contents.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::none);
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_TRUE(keptAside(folder, "Tovmira.hst").empty());
}

TEST_F(GlobalDataFiles, LoadMovesAPastRunStartToNowAndKeepsAFutureOne) {
    const std::int64_t now = currentUnixTime();
    struct Case {
        std::int64_t stored;
        bool bKept;
    };
    // The extremes guard the comparison with the clock: now - INT64_MIN does not fit into 64 bits,
    // so a load that subtracted first would overflow.
    const Case cases[] = {
        {INT64_MIN, false}, {now - ONE_DAY, false}, {now + ONE_DAY, true}, {INT64_MAX, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        GlobalData written{GlobalDataWithoutFile{}};
        written.runStart = c.stored;
        written.save(folder.string());
        GlobalData record(folder.string());
        if (c.bKept) {
            EXPECT_EQ(record.runStart, c.stored);
        } else {
            // A moved run start must lie between the clock reading taken before the loop and the
            // one taken here.
            EXPECT_GE(record.runStart, now);
            EXPECT_LE(record.runStart, currentUnixTime());
        }
    }
}

TEST_F(GlobalDataFiles, PlayTimeGrowsOnlyByAPositiveDifferenceAndHoldsAtItsLimit) {
    struct Case {
        const char* what;
        // Seconds added to the clock when the case runs; negative means the run began in the past.
        std::int64_t startFromNow;
        std::int32_t before;
        std::int64_t lowest;
        std::int64_t highest;
    };
    // An hour gives 10 + 3600 = 3610, with two seconds of room for a slow run. In the last case
    // 2^40 seconds exceed 32 bits, and their low 32 bits are zero, so the difference must be
    // limited before it is narrowed. Close to the limit, INT32_MAX - 5 + 3600 has to stop at
    // INT32_MAX.
    const Case cases[] = {
        {"an hour played", -3600, 10, 3610, 3612},
        {"run start in the future", ONE_DAY, 10, 10, 10},
        {"run start at the far future", INT64_MAX - currentUnixTime() - 1, 10, 10, 10},
        {"near the limit", -3600, INT32_MAX - 5, INT32_MAX, INT32_MAX},
        {"decades played at the limit", -(INT64_C(1) << 40), INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // From the second case on, this loads the file the previous case saved, so both values
            // the sum depends on are set again below.
            GlobalData record(folder.string());
            record.runStart = currentUnixTime() + c.startFromNow;
            record.playSeconds = c.before;
            record.addPlayTimeAndSave();
            EXPECT_GE(record.playSeconds, c.lowest);
            EXPECT_LE(record.playSeconds, c.highest);
        }
        // Loading adds no play time, so the same bounds hold for the value read from the file.
        GlobalData reloaded(folder.string());
        EXPECT_GE(reloaded.playSeconds, c.lowest);
        EXPECT_LE(reloaded.playSeconds, c.highest);
    }
}

// A score goes above the first row with a lower score. 55000 passes the five rows from 100000 to
// 60000 and takes row 5; 100000 ties with row 0 and takes row 1; 10000 ties with the last row,
// finds no lower one and gives -1.
TEST(GlobalDataHighscores, InsertFindsTheSlotBelowTiesAndDropsTheTenthRow) {
    struct Case {
        int score;
        int slot;
        int scores[10];
    };
    const Case cases[] = {
        {100001, 0, {100001, 100000, 90000, 80000, 70000, 60000, 50000, 40000, 30000, 20000}},
        {100000, 1, {100000, 100000, 90000, 80000, 70000, 60000, 50000, 40000, 30000, 20000}},
        {55000, 5, {100000, 90000, 80000, 70000, 60000, 55000, 50000, 40000, 30000, 20000}},
        {20000, 9, {100000, 90000, 80000, 70000, 60000, 50000, 40000, 30000, 20000, 20000}},
        {10001, 9, {100000, 90000, 80000, 70000, 60000, 50000, 40000, 30000, 20000, 10001}},
        {10000, -1, {100000, 90000, 80000, 70000, 60000, 50000, 40000, 30000, 20000, 10000}},
        {-5, -1, {100000, 90000, 80000, 70000, 60000, 50000, 40000, 30000, 20000, 10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        GlobalData record{GlobalDataWithoutFile{}};
        // Each row's reserved word tells the rows apart.
        for (int i = 0; i < 10; ++i)
            record.highscores[i].reserved[0] = static_cast<std::uint8_t>(0xA0 + i);
        const Bytes before = recordBytes(record);

        const int slot = record.insertHighscore("Eve", c.score, 3, 1, false);
        EXPECT_EQ(slot, c.slot);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(record.highscores[i].score, c.scores[i]) << "row " << i;
        if (slot < 0) {
            // A refused score must leave the record as it was, down to the reserved words and row
            // times.
            EXPECT_EQ(recordBytes(record), before);
            continue;
        }
        // Rows above stay, rows below moved down with their reserved words,
        // and the new row keeps the reserved word of the row that stood there.
        for (int i = 0; i < 10; ++i) {
            // For slot 5, rows 0 to 5 keep marks 0xA0 to 0xA5 and rows 6 to 9 carry 0xA5 to 0xA8.
            // Mark 0xA5 thus appears twice, and 0xA9 leaves with the dropped row.
            const int from = i <= slot ? i : i - 1;
            EXPECT_EQ(record.highscores[i].reserved[0], 0xA0 + from) << "row " << i;
        }
        EXPECT_STREQ(record.highscores[slot].name, "Eve");
        EXPECT_EQ(record.highscores[slot].wave, 3);
        EXPECT_EQ(record.highscores[slot].difficulty, 1);
    }
}

// Fifteen characters and the NUL fill the 16-byte name field. The check of row 1 shows that the
// copy did not run on into the next row.
TEST(GlobalDataHighscores, InsertKeepsFifteenCharactersOfALongName) {
    GlobalData record{GlobalDataWithoutFile{}};
    const int slot = record.insertHighscore("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 200000, 1, 0, false);
    ASSERT_EQ(slot, 0);
    EXPECT_STREQ(record.highscores[0].name, "ABCDEFGHIJKLMNO");
    EXPECT_STREQ(record.highscores[1].name, "") << "the next row is untouched";
}

namespace {

// The keyed digest of a row as stored, computed with its tag bytes zero.
Bytes expectedTag(const GlobalData& record, int slot, std::uint32_t key) {
    // The digest covers the row's 56 bytes, among them name, score, time and reserved word. The
    // tag lies in the first 16 of them and cannot cover itself, so it is zeroed in this copy; the
    // record stays unchanged.
    Bytes row = slice(recordBytes(record), TABLE + slot * ROW, ROW);
    std::fill(row.begin(), row.begin() + 16, 0);
    Bytes digest(16);
    keyedMD5(key, ROW, row.data(), digest.data());
    return digest;
}

// The tag as stored in the row, to be held against expectedTag or the mark of an unsigned row.
Bytes tagOf(const GlobalData& record, int slot) {
    return slice(recordBytes(record), TABLE + slot * ROW, 16);
}

} // namespace

TEST(GlobalDataHighscores, UnsignedRowsAreMarkedAndSignedRowsCarryTheKeyedDigest) {
    GlobalData record{GlobalDataWithoutFile{}};
    const int unsignedSlot = record.insertHighscore("Cheater", 95000, 9, 1, false);
    // An unsigned row carries a 1 followed by fifteen zero bytes, which differs from the sixteen
    // zeros of a default row.
    Bytes marked(16, 0);
    marked[0] = 1;
    EXPECT_EQ(tagOf(record, unsignedSlot), marked);

    // 95000 took row 1 and 85000 takes row 3, below it, so unsignedSlot still names the same row
    // afterwards. No engine is set up in this test, and the row is signed with the key given in
    // the next line.
    const int signedSlot = record.insertHighscore("Honest", 85000, 8, 0, true);
    EXPECT_EQ(tagOf(record, signedSlot), expectedTag(record, signedSlot, 795685317u));
    EXPECT_EQ(tagOf(record, unsignedSlot), marked) << "moving rows keeps their tags";
}

TEST(GlobalDataHighscores, SignedRowsUseTheKeyOfTheStaticConfiguration) {
    {
        // The engine must exist, with its configuration in place, before the insert, which takes
        // the key at that moment. The block ends its life before the global is cleared.
        Qel engine{QelWithoutServices{}};
        engine.pStaticConfig = new MemoryIniFile("");
        engine.pStaticConfig->setInt("GlobalData", "highscoreTagKey", 12345);
        GlobalData record{GlobalDataWithoutFile{}};
        const int slot = record.insertHighscore("Honest", 85000, 8, 0, true);
        EXPECT_EQ(tagOf(record, slot), expectedTag(record, slot, 12345u));
        // Shows that the configured key replaced the one used without a configuration.
        EXPECT_NE(tagOf(record, slot), expectedTag(record, slot, 795685317u));
    }
    // Cleared so that later tests in the same process cannot reach the destroyed engine through
    // the global.
    qel = nullptr;
}

// One signed and one unsigned row go in first, so the reset has to clear both kinds of tag along
// with names, scores, waves and difficulties.
TEST(GlobalDataHighscores, ResetRestoresTheDefaultTable) {
    GlobalData record{GlobalDataWithoutFile{}};
    record.insertHighscore("Ann", 500000, 40, 1, true);
    record.insertHighscore("Bob", 95000, 9, 0, false);
    record.resetHighscores();
    const Bytes bytes = recordBytes(record);
    for (const DefaultRun& run : defaultRuns()) {
        // Picks the runs from 88 up to, but not including, 648, which are those of the table. Row
        // times have no run and are not compared.
        if (run.offset >= TABLE && run.offset < TABLE + 10 * ROW) {
            EXPECT_EQ(slice(bytes, run.offset, run.bytes.size()), run.bytes) << "at offset " << run.offset;
        }
    }
}
