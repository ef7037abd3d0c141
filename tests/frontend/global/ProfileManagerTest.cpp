/*
 * Checks a list of ten profile slots both in memory and as a sealed file. The file tests build a
 * manager on a scratch folder, which loads what lies there, and let it go out of scope, which
 * saves; a file is therefore read back only after the manager is gone. The list tests build the
 * manager without a file and call its methods directly. Both groups mostly compare the whole
 * 208-byte record, so a change to a field that a test does not name still shows up.
 */
#include "frontend/global/ProfileManager.h"

#include "RecordBytes.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "engine/core/storage/Logger.h"
#include "frontend/global/FrontEndPaths.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace recordtest;

namespace {

// 4 bytes of highlight slot, 4 of current profile, then ten slots of 20 bytes, each a 16-byte name
// followed by a 4-byte id: 8 + 10 x 20 = 208.
constexpr int PROFILES_SIZE = 208;

Bytes profileBytes(const ProfileManager& manager) {
    Bytes bytes(PROFILES_SIZE);
    manager.toBytes(bytes.data());
    return bytes;
}

// Free slots give empty strings, so the result has one entry for each slot and shows where the
// gaps are.
std::vector<std::string> names(const ProfileManager& manager) {
    std::vector<std::string> result;
    for (const Profile& profile : manager.profiles)
        result.emplace_back(profile.name);
    return result;
}

// The 208 bytes of a fresh start: no highlight, slot 0 current, ten free slots.
Bytes freshBytes() {
    Bytes bytes(PROFILES_SIZE, 0);
    // The highlight value -1 is stored as four 0xFF bytes; a zero there would mean slot 0.
    put(bytes, 0, le32(0xFFFFFFFFu));
    return bytes;
}

class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::scratchFolder("profiles");
        // A fixed seed before each test makes random draws repeat from run to run.
        qelSrand(99);
    }
    fs::path folder;
};

} // namespace

TEST_F(ProfileFiles, FirstStartHasNoProfileAndSavesTheEmptyList) {
    {
        ProfileManager manager(folder.string());
        EXPECT_EQ(manager.countProfiles(), 0);
        EXPECT_EQ(manager.currentProfile, 0);
        EXPECT_STREQ(manager.getCurrentProfileName(), "");
        EXPECT_EQ(manager.highlightSlot, -1);
    }
    EXPECT_EQ(unseal(folder, "Tovmira.pro", PROFILES_SIZE), freshBytes());
}

TEST_F(ProfileFiles, ProfilesSurviveARestartButTheHighlightDoesNot) {
    Bytes saved;
    {
        ProfileManager manager(folder.string());
        manager.addProfile("Ann");
        manager.addProfile("Bob");
        manager.addProfile("Ann");
        // These two fields are set directly after the last add, so only the save at the end of the
        // block can carry them into the file.
        manager.currentProfile = 1;
        manager.highlightSlot = 4;
        saved = profileBytes(manager);
    }
    ProfileManager manager(folder.string());
    EXPECT_EQ(manager.highlightSlot, -1);
    // The highlight is the one field expected to differ after the restart, so its four bytes are
    // set to -1 in the snapshot before the records are compared.
    put(saved, 0, le32(0xFFFFFFFFu));
    EXPECT_EQ(profileBytes(manager), saved);
    EXPECT_STREQ(manager.getCurrentProfileName(), "Bob");
    EXPECT_NE(manager.profiles[0].id, manager.profiles[2].id) << "profiles of one name differ by their ids";
}

TEST_F(ProfileFiles, LoadedFieldsOutOfRangeGetTheirDefaults) {
    // The stored bytes are written at offset into a fresh record, and loaded is what must stand at
    // the same offset after loading.
    struct Case {
        const char* what;
        int offset;
        Bytes stored;
        Bytes loaded;
    };
    // Slot n starts at 8 + 20 x n, so 8 + 20 x 2 is the name of slot 2 and 8 + 16 is the id of
    // slot 0. The current profile may be 0 to 9, and 9 is kept even though that slot is free.
    const Case cases[] = {
        {"current profile 12", 4, le32(12), le32(0)},
        {"current profile -1", 4, le32(0xFFFFFFFFu), le32(0)},
        {"current profile 9 stays", 4, le32(9), le32(9)},
        {"name without NUL", 8 + 20 * 2, Bytes(16, 'Z'),
         [] {
             // Only the 16th byte is replaced by the NUL; the 15 before it are kept.
             Bytes b(15, 'Z');
             b.push_back(0);
             return b;
         }()},
        {"name with bytes after its NUL stays", 8, {'A', 'n', 'n', 0, 'q'}, {'A', 'n', 'n', 0, 'q'}},
        {"id stays", 8 + 16, le32(0xDEADBEEFu), le32(0xDEADBEEFu)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes stored = freshBytes();
        put(stored, c.offset, c.stored);
        seal(folder, "Tovmira.pro", stored);
        Bytes expected = freshBytes();
        put(expected, c.offset, c.loaded);
        ProfileManager manager(folder.string());
        EXPECT_EQ(profileBytes(manager), expected);
        EXPECT_LT(std::string(manager.getCurrentProfileName()).size(), 16u);
    }
}

// 10 is the first index past the table, 0xFFFFFFFE reads as -2 and 0x7FFFFFFF is the largest int.
// The last slot, 9, must still be accepted.
TEST(ProfileRecord, HighlightSlotOutsideTheTableIsCleared) {
    // The constructor clears the highlight anyway; the bytes alone must not carry one.
    for (std::uint32_t stored : {10u, 0xFFFFFFFEu, 0x7FFFFFFFu}) {
        SCOPED_TRACE(stored);
        Bytes bytes = freshBytes();
        put(bytes, 0, le32(stored));
        ProfileManager manager{ProfilesWithoutFile{}};
        manager.fromBytes(bytes.data());
        EXPECT_EQ(manager.highlightSlot, -1);
    }
    Bytes bytes = freshBytes();
    put(bytes, 0, le32(9));
    ProfileManager manager{ProfilesWithoutFile{}};
    manager.fromBytes(bytes.data());
    EXPECT_EQ(manager.highlightSlot, 9);
}

TEST_F(ProfileFiles, UnusableFilesGiveTenFreeSlotsAndAreKeptAside) {
    Bytes valid = freshBytes();
    // The record has two names and current profile 1, so a load that wrongly accepted any of it
    // could not pass for a fresh start.
    put(valid, 4, le32(1));
    put(valid, 8, textWithNul("Ann"));
    put(valid, 28, textWithNul("Bob"));
    struct Case {
        const char* what;
        void (*make)(const fs::path& folder, const Bytes& valid);
    };
    const Case cases[] = {
        {"no file", [](const fs::path&, const Bytes&) {}},
        {"record one byte short",
         [](const fs::path& f, const Bytes& v) { seal(f, "Tovmira.pro", Bytes(v.begin(), v.end() - 1)); }},
        {"record one byte long",
         [](const fs::path& f, const Bytes& v) { seal(f, "Tovmira.pro", withExtraByte(v)); }},
        {"one byte of the sealed file changed",
         [](const fs::path& f, const Bytes& v) {
             seal(f, "Tovmira.pro", v);
             flipByteAt(f / "Tovmira.pro", 70);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so that files kept aside by an earlier case are
        // not counted.
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(folder, valid);
        const bool bThere = fs::exists(folder / "Tovmira.pro");
        const Bytes before = bThere ? fileBytes(folder / "Tovmira.pro") : Bytes{};
        {
            ProfileManager manager(folder.string());
            EXPECT_EQ(profileBytes(manager), freshBytes());
            // Looked up while the manager still lives: the old file has to be moved at loading,
            // before the save at the end of the block writes a new one under its name.
            const auto kept = keptAside(folder, "Tovmira.pro");
            // An assertion that stops the test, because kept[0] is read next.
            ASSERT_EQ(kept.size(), bThere ? 1u : 0u);
            if (bThere) {
                EXPECT_EQ(fileBytes(kept[0]), before);
            }
        }
        EXPECT_EQ(unseal(folder, "Tovmira.pro", PROFILES_SIZE), freshBytes()) << "a new file is saved";
    }
}

// A profiles file that is there but cannot be opened is neither moved nor
// saved over in that run.
TEST_F(ProfileFiles, FileThatCannotBeOpenedIsLeftAsItIs) {
    Bytes valid = freshBytes();
    put(valid, 8, textWithNul("Ann"));
    seal(folder, "Tovmira.pro", valid);
    const fs::path file = folder / "Tovmira.pro";
    const Bytes before = fileBytes(file);
    fs::permissions(file, fs::perms::none);
    // The manager is created and destroyed inside the call, so both its load and its save run
    // without root's override.
    withoutFileOverride([&] {
        ProfileManager manager(folder.string());
        EXPECT_EQ(profileBytes(manager), freshBytes());
        // Changes the list, so that a save over the file would alter its bytes.
        manager.addProfile("Changed");
    });
    // Reading has to be allowed again before the test can compare the bytes.
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_TRUE(keptAside(folder, "Tovmira.pro").empty());
}

TEST(ProfileList, AddFillsTheFirstFreeSlotMakesItCurrentAndClearsTheHighlight) {
    ProfileManager manager{ProfilesWithoutFile{}};
    manager.addProfile("Ann");
    manager.addProfile("Bob");
    manager.addProfile("Cy");
    // Removes Bob and moves Cy up to slot 1, which makes slot 2 the first free one.
    manager.deleteProfile(1);
    manager.highlightSlot = 3;
    manager.addProfile("A name much longer than fifteen");
    EXPECT_EQ(manager.currentProfile, 2);
    EXPECT_EQ(manager.highlightSlot, -1);
    // The long name is cut to 15 characters, which with the NUL fill the 16-byte field.
    EXPECT_EQ(names(manager),
              (std::vector<std::string>{"Ann", "Cy", "A name much lon", "", "", "", "", "", "", ""}));
    EXPECT_NE(manager.profiles[2].id, 0u);
}

TEST(ProfileList, AddToAFullListDoesNothing) {
    ProfileManager manager{ProfilesWithoutFile{}};
    for (int i = 0; i < 10; ++i)
        manager.addProfile("P" + std::to_string(i));
    // A successful add would change both fields, so values it would not leave behind reveal even a
    // partial one.
    manager.currentProfile = 4;
    manager.highlightSlot = 2;
    const Bytes before = profileBytes(manager);
    manager.addProfile("Eleventh");
    EXPECT_EQ(profileBytes(manager), before);
    EXPECT_EQ(manager.countProfiles(), 10);
}

// When the current profile is deleted, its index stays if another profile moves into the slot:
// deleting 1 of P0 to P3 leaves 1, now P2. If nothing moves in, as with 2 of three or 9 of ten,
// the index goes to 0.
TEST(ProfileList, DeleteMovesTheRestUpAndKeepsACurrentProfile) {
    struct Case {
        const char* what;
        int count;
        int current;
        int index;
        std::vector<std::string> after;
        int currentAfter;
    };
    const Case cases[] = {
        {"the current last profile", 3, 2, 2, {"P0", "P1"}, 0},
        {"the current middle profile", 4, 1, 1, {"P0", "P2", "P3"}, 1},
        {"the current first profile", 2, 0, 0, {"P1"}, 0},
        {"the only profile", 1, 0, 0, {}, 0},
        {"a profile above the current one", 4, 3, 0, {"P1", "P2", "P3"}, 3},
        {"slot 9 of a full list", 10, 9, 9, {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileManager manager{ProfilesWithoutFile{}};
        for (int i = 0; i < c.count; ++i)
            manager.addProfile("P" + std::to_string(i));
        // Set after the adds, since each add makes its own profile current and clears the
        // highlight.
        manager.currentProfile = c.current;
        manager.highlightSlot = 5;
        manager.deleteProfile(c.index);
        std::vector<std::string> expected = c.after;
        expected.resize(10);
        EXPECT_EQ(names(manager), expected);
        EXPECT_EQ(manager.currentProfile, c.currentAfter);
        EXPECT_EQ(manager.countProfiles(), c.count - 1);
        EXPECT_EQ(manager.highlightSlot, 5) << "deleting leaves the highlight";
    }
}

// A first name byte other than 0 marks a slot as used. A count that stopped at the first free slot
// would give 1 here.
TEST(ProfileList, CountIncludesUsedSlotsBehindAFreeOne) {
    ProfileManager manager{ProfilesWithoutFile{}};
    manager.profiles[0].name[0] = 'A';
    manager.profiles[7].name[0] = 'B';
    EXPECT_EQ(manager.countProfiles(), 2);
}

TEST(ProfileList, ChangingTheProfileIsLogged) {
    fs::path dir = testsupport::scratchFolder("profilelog");
    fs::path previous = fs::current_path();
    fs::current_path(dir);
    // Directs the log into the scratch folder, where it is read back below.
    setenv("U3_APP_DATA_PATH", dir.c_str(), 1);
    {
        Qel engine{QelWithoutServices{}, frontEndApplication()};
        engine.pLogger = new Logger();
        ProfileManager manager{ProfilesWithoutFile{}};
        // The percent sign must reach the log unchanged, which shows that the name is not taken as
        // a format string.
        manager.addProfile("Zoe %s");
    }
    // The engine pointer, the environment variable and the working directory belong to the whole
    // process, so they are reset for the tests that follow.
    qel = nullptr;
    unsetenv("U3_APP_DATA_PATH");
    fs::current_path(previous);

    std::ifstream in(dir / "2.90" / "Tovmira.log");
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("ProfileManager::onCurrentProfileChanged(): Changing profile to 'Zoe %s'..."),
              std::string::npos)
        << log;
}
