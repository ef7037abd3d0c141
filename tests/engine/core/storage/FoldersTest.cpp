#include "engine/core/storage/Folders.h"
#include "frontend/global/FrontEndPaths.h"
#include "frontend/global/Global.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A scratch folder of its own per test, with HOME, XDG_DATA_HOME and
// U3_APP_DATA_PATH saved and cleared, and the current folder kept.
class Folders : public testing::Test {
protected:
    void SetUp() override {
        scratch = fs::canonical(testsupport::scratchFolder("folders"));
        for (const char* name : {"HOME", "XDG_DATA_HOME", "U3_APP_DATA_PATH"}) {
            const char* value = std::getenv(name);
            saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(name);
        }
        savedCwd = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(savedCwd);
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    static fs::perms permsOf(const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; }

    fs::path scratch;
    fs::path savedCwd;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
} // namespace

TEST_F(Folders, DataFolderChainIsCreatedPrivateUnderTheUsersDataFolder) {
    setenv("HOME", (scratch / "home").c_str(), 1);
    fs::create_directories(scratch / "home");
    // Created even when the caller does not ask for it, level by level.
    std::string path = getUserDataPath(false);
    fs::path data = scratch / "home/.local/share";
    EXPECT_EQ(path, (data / "Drovane/Tovmira/2.90").string() + "/");
    for (const char* level : {"Drovane", "Drovane/Tovmira", "Drovane/Tovmira/2.90"}) {
        EXPECT_TRUE(fs::is_directory(data / level)) << level;
        EXPECT_EQ(permsOf(data / level), fs::perms::owner_all) << level;
    }
    EXPECT_EQ(getUserDataPath(true), path);
    EXPECT_EQ(getUserDataFolder(), path);
}

TEST_F(Folders, ExistingChainKeepsItsRights) {
    setenv("XDG_DATA_HOME", scratch.c_str(), 1);
    fs::create_directories(scratch / "Drovane");
    fs::permissions(scratch / "Drovane", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(getUserDataPath(true), (scratch / "Drovane/Tovmira/2.90").string() + "/");
    EXPECT_EQ(permsOf(scratch / "Drovane"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(permsOf(scratch / "Drovane/Tovmira"), fs::perms::owner_all);
}

TEST_F(Folders, ApplicationDataFolderFollowsTheEnvironment) {
    struct Case {
        const char* label;
        std::optional<std::string> home;
        std::optional<std::string> xdg;
        std::string expected;
    } cases[] = {
        {"XDG_DATA_HOME wins", (scratch / "h").string(), (scratch / "x").string(), (scratch / "x").string()},
        {"trailing separators dropped", std::nullopt, (scratch / "y").string() + "//", (scratch / "y").string()},
        {"a relative XDG_DATA_HOME is ignored", (scratch / "h").string(), "relative/data",
         (scratch / "h/.local/share").string()},
        {"an empty XDG_DATA_HOME is ignored", (scratch / "h").string(), "", (scratch / "h/.local/share").string()},
        {"no HOME and no XDG_DATA_HOME", std::nullopt, std::nullopt, "."},
        {"longer than the shell's buffer", std::nullopt, (scratch / std::string(300, 'n')).string(), "."},
    };
    for (const Case& c : cases) {
        c.home ? setenv("HOME", c.home->c_str(), 1) : unsetenv("HOME");
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg->c_str(), 1) : unsetenv("XDG_DATA_HOME");
        std::string got = getCommonAppDataPath();
        EXPECT_EQ(got, c.expected) << c.label;
        if (got != ".") {
            EXPECT_TRUE(fs::is_directory(got)) << c.label;
        }
    }
}

TEST_F(Folders, PortableDriveVariableMovesTheDataFolder) {
    fs::path drive = scratch / "drive";
    fs::create_directories(drive);
    setenv("U3_APP_DATA_PATH", drive.c_str(), 1);
    setenv("HOME", (scratch / "home").c_str(), 1);

    EXPECT_EQ(getUserDataPath(false), "./");
    EXPECT_FALSE(fs::exists(drive / "2.90"));
    EXPECT_FALSE(fs::exists(scratch / "home"));

    EXPECT_EQ(getUserDataPath(true), (drive / "2.90").string() + "/");
    EXPECT_TRUE(fs::is_directory(drive / "2.90"));
    EXPECT_EQ(permsOf(drive / "2.90"), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(scratch / "home"));

    EXPECT_EQ(Global::getGameName(), "Tovmira");
    EXPECT_EQ(getCrashLogPath(), (drive / "2.90/crash.Tovmira.log").string());
    EXPECT_EQ(getCrashScreenshotPath(), (drive / "2.90/crash.Tovmira.jpg").string());
}

TEST_F(Folders, EmptyPortableDriveVariableCountsAsUnset) {
    setenv("U3_APP_DATA_PATH", "", 1);
    setenv("XDG_DATA_HOME", (scratch / "xdg").c_str(), 1);
    const std::string chain = (scratch / "xdg/Drovane/Tovmira/2.90").string() + "/";
    EXPECT_EQ(getUserDataPath(false), chain);
    EXPECT_EQ(getUserDataPath(true), chain);
    EXPECT_TRUE(fs::is_directory(chain));
}

TEST_F(Folders, ProgramDirectoryIsTheExecutablesFolder) {
    std::string dir = getProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    EXPECT_EQ(dir.front(), '/');
    EXPECT_TRUE(fileExists(dir + "/test_engine_core_objects"));
}

TEST_F(Folders, CurrentFolderChangesAndIsNeverEmpty) {
    changeDirectory(scratch.string());
    EXPECT_EQ(getCurrentDirectory(), scratch.string());
    changeDirectory((scratch / "missing").string());
    EXPECT_EQ(getCurrentDirectory(), scratch.string());

    // A current folder that has been removed cannot be read.
    fs::create_directories(scratch / "gone");
    changeDirectory((scratch / "gone").string());
    fs::remove(scratch / "gone");
    EXPECT_EQ(getCurrentDirectory(), "Unknown");
}

TEST_F(Folders, FileQueriesAndCopies) {
    writeAll(scratch / "log.txt", "new log\n");
    EXPECT_TRUE(fileExists((scratch / "log.txt").string()));
    EXPECT_TRUE(fileExists(scratch.string()));
    EXPECT_FALSE(fileExists((scratch / "nothing").string()));

    // A directory search: a wildcard pattern counts when anything matches it.
    fs::create_directories(scratch / "gfx" / "font");
    writeAll(scratch / "gfx" / "font" / "font-tiny.tga", "t");
    const struct {
        const char* pattern;
        bool bFound;
    } searches[] = {
        {"gfx/font/*.tga", true},  {"gfx/font/font-????.tga", true}, {"gfx/fo*", true},
        {"gfx/font/*.bmp", false}, {"gfx/font/font-???.tga", false}, {"gfx/font/FONT-*", false},
        {"gfx/nowhere/*", false},
    };
    for (const auto& s : searches)
        EXPECT_EQ(fileExists((scratch / s.pattern).string()), s.bFound) << s.pattern;
    fs::current_path(scratch);
    EXPECT_TRUE(fileExists("gf?"));

    // The copy replaces an older, longer target whole.
    writeAll(scratch / "crash.log", "an older and much longer crash log\n");
    copyFile((scratch / "log.txt").string(), (scratch / "crash.log").string());
    EXPECT_EQ(readAll(scratch / "crash.log"), "new log\n");

    copyFile((scratch / "log.txt").string(), (scratch / "fresh.log").string());
    EXPECT_EQ(readAll(scratch / "fresh.log"), "new log\n");
    EXPECT_EQ(permsOf(scratch / "fresh.log"), fs::perms::owner_read | fs::perms::owner_write);

    // A missing source leaves the target as it was.
    copyFile((scratch / "nothing").string(), (scratch / "crash.log").string());
    EXPECT_EQ(readAll(scratch / "crash.log"), "new log\n");

    std::string big(300000, 'z');
    writeAll(scratch / "big", big);
    copyFile((scratch / "big").string(), (scratch / "big.copy").string());
    EXPECT_EQ(readAll(scratch / "big.copy"), big);
}

TEST_F(Folders, DeletingRemovesFilesOnly) {
    writeAll(scratch / "crash.log", "log\n");
    fs::create_directories(scratch / "gfx");
    writeAll(scratch / "gfx" / "kept", "k");
    fs::create_symlink(scratch / "gfx" / "kept", scratch / "link");
    const struct {
        std::string path;
        bool bRemoved;
    } cases[] = {
        {(scratch / "crash.log").string(), true},
        {(scratch / "crash.log").string(), false}, // gone already
        {(scratch / "nothing").string(), false},
        {(scratch / "gfx").string(), false},
        {(scratch / "link").string(), true}, // the link, not its target
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deleteFile(c.path), c.bRemoved) << c.path;
    EXPECT_FALSE(fs::exists(scratch / "crash.log"));
    EXPECT_FALSE(fs::is_symlink(scratch / "link"));
    EXPECT_EQ(readAll(scratch / "gfx" / "kept"), "k");
}

// A level of the data folder that the program did not make for this user is
// where another account chose to have the files written: the start ends with
// a message naming the level and what is wrong, never by writing there.
TEST_F(Folders, UntrustedLevelsAreRefusedByName) {
    struct Case {
        const char* label;
        const char* level; // below the application-data folder
        std::function<void(const fs::path& root)> plant;
        const char* reason;
    };
    const fs::path elsewhere = scratch / "elsewhere";
    fs::create_directories(elsewhere);
    std::vector<Case> cases = {
        {"a link to a folder", "Drovane", [&](const fs::path& root) { fs::create_directory_symlink(elsewhere, root / "Drovane"); },
         "it is a symbolic link, not a folder"},
        {"a file", "Drovane/Tovmira",
         [](const fs::path& root) {
             fs::create_directories(root / "Drovane");
             writeAll(root / "Drovane/Tovmira", "x");
         },
         "it is not a folder"},
        {"open to everybody", "Drovane/Tovmira/2.90",
         [](const fs::path& root) {
             fs::create_directories(root / "Drovane/Tovmira/2.90");
             fs::permissions(root / "Drovane/Tovmira/2.90", fs::perms::all);
         },
         "other users can write to it .mode 0777."},
        {"open to the group", "Drovane",
         [](const fs::path& root) {
             fs::create_directories(root / "Drovane");
             fs::permissions(root / "Drovane", fs::perms::owner_all | fs::perms::group_all);
         },
         "other users can write to it .mode 0770."},
        {"below a folder anybody may write to, without the sticky bit", "Drovane",
         [](const fs::path& root) { fs::permissions(root, fs::perms::all); },
         "other users can write to the folder above it, .*, which has no sticky bit"},
    };
    if (geteuid() == 0)
        cases.push_back({"made by another user", "Drovane",
                         [](const fs::path& root) {
                             fs::create_directories(root / "Drovane");
                             ASSERT_EQ(chown((root / "Drovane").c_str(), 65534, 65534), 0);
                         },
                         "it belongs to another user .user id 65534."});
    int n = 0;
    for (const Case& c : cases) {
        const fs::path root = scratch / ("root" + std::to_string(n++));
        fs::create_directories(root);
        c.plant(root);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        const std::string message =
            std::string("The data folder ") + (root / c.level).string() + " cannot be used: " + c.reason;
        EXPECT_EXIT(getUserDataPath(false), testing::ExitedWithCode(255), message) << c.label;
        // The stop request looks for the folder without making it, and
        // refuses it the same way.
        EXPECT_EXIT(findUserDataPath(), testing::ExitedWithCode(255), message) << c.label;
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.label;
        fs::permissions(root, fs::perms::owner_all);
    }
}

TEST_F(Folders, ASharedParentWithTheStickyBitIsFine) {
    const fs::path root = scratch / "shared";
    fs::create_directories(root);
    fs::permissions(root, fs::perms::all | fs::perms::sticky_bit);
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    EXPECT_EQ(getUserDataPath(true), (root / "Drovane/Tovmira/2.90").string() + "/");
    EXPECT_EQ(findUserDataPath(), (root / "Drovane/Tovmira/2.90").string() + "/");
    EXPECT_EQ(permsOf(root / "Drovane"), fs::perms::owner_all);
}
