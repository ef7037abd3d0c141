/*
 * Tests where the program keeps its files: how the user's data folder is chosen from the
 * environment, made, judged and held, plus the helpers that search, copy and delete files. The
 * fixture clears HOME, XDG_DATA_HOME and U3_APP_DATA_PATH; a test sets what it needs and asks
 * getUserDataPath, which makes the folder, or findUserDataPath, which only looks. A refusal ends
 * the process with code 255, so it runs in a child process under EXPECT_EXIT, and its message is
 * compared whole. The held folder and the notes for the log outlast a call, so the order of calls
 * matters.
 */
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/Folders.h"
#include "frontend/global/FrontEndPaths.h"
#include "frontend/global/Global.h"
#include "platform/win32/WinDataFolder.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <sstream>
#include <string>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// A missing file and an empty one both give an empty string, so a check against some text fails
// for either.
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

// The text as a regular expression that matches it alone.
std::string literally(const std::string& text) {
    // Anchored at both ends with exactly one line break, so any further output on stderr fails the
    // match. The dot in "2.90" gets a backslash, as a bare dot would match any character.
    std::string pattern = "^";
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "\n$";
}

std::vector<fs::path> everythingBelow(const fs::path& root) {
    std::vector<fs::path> found;
    // A folder the user may not read is listed itself but not entered, instead of ending the walk
    // with an exception.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
         it != fs::recursive_directory_iterator(); ++it) {
        found.push_back(it->path());
        // A link counts as one entry and is not followed, so it cannot lead the walk out of the
        // tree.
        if (it->is_symlink())
            it.disable_recursion_pending();
    }
    return found;
}

// A group other than the user's private one, that the user may give a
// folder: nobody's group as root, else one of the user's other groups.
std::optional<std::pair<gid_t, std::string>> groupOfOthers() {
    std::vector<gid_t> gids;
    if (geteuid() == 0) {
        gids.push_back(65534);
    } else {
        // A size of 0 asks getgroups for the number of groups only. The second call must give the
        // same number, or the list is dropped and no group is found.
        const int count = getgroups(0, nullptr);
        gids.resize(count > 0 ? static_cast<std::size_t>(count) : 0u);
        if (count > 0 && getgroups(count, gids.data()) != count)
            gids.clear();
    }
    const passwd* me = getpwuid(geteuid());
    for (gid_t gid : gids) {
        const group* entry = getgrgid(gid);
        // A group named like the user counts as the private one. The name is copied into the
        // result, since getgrgid may reuse its storage on the next call.
        if (entry && (!me || entry->gr_name != std::string(me->pw_name)))
            return std::make_pair(gid, std::string(entry->gr_name));
    }
    return std::nullopt;
}

// A scratch folder of its own per test, with HOME, XDG_DATA_HOME and
// U3_APP_DATA_PATH saved and cleared, and the current folder kept.
class Folders : public testing::Test {
protected:
    void SetUp() override {
        // Made canonical because the data folder is reported by its real path; a link above the
        // scratch folder would upset the comparisons.
        scratch = fs::canonical(testsupport::scratchFolder("folders"));
        for (const char* name : {"HOME", "XDG_DATA_HOME", "U3_APP_DATA_PATH"}) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv, which may invalidate the pointer from getenv.
            // An unset variable is kept as nullopt, apart from one set to an empty text, so that
            // TearDown can restore either.
            saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(name);
        }
        savedCwd = fs::current_path();
        // The result is dropped: notes left from an earlier test would spoil the exact lists
        // compared later.
        takeUserDataFolderNotes();
    }
    void TearDown() override {
        // googletest calls TearDown after a failed ASSERT too, so a test may leave the current
        // folder and the variables changed.
        fs::current_path(savedCwd);
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // symlink_status looks at a link itself, not at its target. The mask keeps the nine permission
    // bits, so a sticky bit does not show here.
    static fs::perms permsOf(const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::all; }

    fs::path scratch;
    fs::path savedCwd;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
} // namespace

TEST_F(Folders, DataFolderChainIsCreatedPrivateUnderTheUsersDataFolder) {
    // XDG_DATA_HOME is unset, so the data home is .local/share below HOME. The home must exist
    // beforehand; the five levels below it are made, each with mode 0700.
    setenv("HOME", (scratch / "home").c_str(), 1);
    fs::create_directories(scratch / "home");
    std::string path = getUserDataPath();
    fs::path data = scratch / "home/.local/share";
    EXPECT_EQ(path, (data / "Drovane/Tovmira/2.90").string() + "/");
    for (const char* level : {".local", ".local/share", ".local/share/Drovane", ".local/share/Drovane/Tovmira",
                              ".local/share/Drovane/Tovmira/2.90"}) {
        EXPECT_TRUE(fs::is_directory(scratch / "home" / level)) << level;
        EXPECT_EQ(permsOf(scratch / "home" / level), fs::perms::owner_all) << level;
    }
    EXPECT_EQ(getUserDataPath(), path);
    EXPECT_EQ(getUserDataFolder(), path);
    EXPECT_EQ(findUserDataPath(), path);
    EXPECT_EQ(getUsableUserDataPath(), path);
    EXPECT_TRUE(takeUserDataFolderNotes().empty()) << "nothing was changed that the log should hear of";
}

// A level of ours that others may read or enter is made the user's alone,
// and the log hears of it.
TEST_F(Folders, AFolderOfOursOpenToOthersIsMadePrivate) {
    setenv("XDG_DATA_HOME", scratch.c_str(), 1);
    fs::create_directories(scratch / "Drovane/Tovmira");
    // 0700 plus group read 0040 and group enter 0010 gives 0750; the next level gets 0700 plus
    // 0001, so 0701. Others can write in neither, which would be refused instead of mended.
    fs::permissions(scratch / "Drovane", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    fs::permissions(scratch / "Drovane/Tovmira", fs::perms::owner_all | fs::perms::others_exec);
    EXPECT_EQ(getUserDataPath(), (scratch / "Drovane/Tovmira/2.90").string() + "/");
    for (const char* level : {"Drovane", "Drovane/Tovmira", "Drovane/Tovmira/2.90"})
        EXPECT_EQ(permsOf(scratch / level), fs::perms::owner_all) << level;
    // Two notes for three levels: 2.90 did not exist and was made private from the start, so there
    // was nothing to report.
    const std::vector<std::string> notes = takeUserDataFolderNotes();
    const std::vector<std::string> expected = {
        "Made " + (scratch / "Drovane").string() + " private to the user (it had mode 0750).",
        "Made " + (scratch / "Drovane/Tovmira").string() + " private to the user (it had mode 0701).",
    };
    EXPECT_EQ(notes, expected);
}

TEST_F(Folders, ApplicationDataFolderFollowsTheEnvironment) {
    // Rows without a usable HOME are checked against this value, so the table holds for whichever
    // user runs it. Were it empty, the expected path would be the same as for a home of "/" and
    // prove nothing.
    const std::string databaseHome = passwordDatabaseHome();
    ASSERT_FALSE(databaseHome.empty()) << "this user has no home in the password database";
    // nullopt leaves a variable unset, while an empty text sets it to nothing. Each row sets or
    // clears both variables, so no row depends on the one before.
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
        {"no HOME and no XDG_DATA_HOME: the password database's home", std::nullopt, std::nullopt,
         databaseHome + "/.local/share"},
        {"a relative HOME: the password database's home", "somewhere", std::nullopt, databaseHome + "/.local/share"},
        {"the root as the home", "/", std::nullopt, "/.local/share"},
        {"the root as the data home", std::nullopt, "/", "/"},
        {"longer than any fixed buffer", std::nullopt, (scratch / std::string(300, 'n')).string(),
         (scratch / std::string(300, 'n')).string()},
    };
    for (const Case& c : cases) {
        c.home ? setenv("HOME", c.home->c_str(), 1) : unsetenv("HOME");
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg->c_str(), 1) : unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(getCommonAppDataPath(), c.expected) << c.label;
    }
    // The longest row names a folder of 300 characters, more than common file systems take for one
    // name; it works because the path is only put together as text.
    EXPECT_TRUE(everythingBelow(scratch).empty()) << "looking made nothing";
}

// The XDG base directory rules ignore a relative XDG_DATA_HOME; the log says
// so, since a user who set it would wonder where the files went.
TEST_F(Folders, ARelativeDataHomeIsIgnoredWithANote) {
    setenv("HOME", scratch.c_str(), 1);
    setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(getUserDataPath(), (scratch / ".local/share/Drovane/Tovmira/2.90").string() + "/");
    const std::vector<std::string> notes = takeUserDataFolderNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "XDG_DATA_HOME (relative/data) is not an absolute path and is ignored, as the XDG base "
                        "directory rules ask.");
    EXPECT_FALSE(fs::exists(scratch / "relative"));
}

// Under U3_APP_DATA_PATH everything lies in <that folder>/2.90, the log too.
TEST_F(Folders, PortableDriveVariableMovesTheDataFolder) {
    fs::path drive = scratch / "drive";
    fs::create_directories(drive);
    setenv("U3_APP_DATA_PATH", drive.c_str(), 1);
    setenv("HOME", (scratch / "home").c_str(), 1);

    // Looking has to come first, while the folder is missing: findUserDataPath then answers with
    // an empty string instead of an error.
    EXPECT_EQ(findUserDataPath(), "") << "not made yet";
    EXPECT_FALSE(fs::exists(drive / "2.90"));
    // A drive gets the single level 2.90, without the Drovane/Tovmira chain that a data home gets.
    EXPECT_EQ(getUserDataPath(), (drive / "2.90").string() + "/");
    EXPECT_TRUE(fs::is_directory(drive / "2.90"));
    EXPECT_EQ(permsOf(drive / "2.90"), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(scratch / "home"));

    EXPECT_EQ(Global::getGameName(), "Tovmira");
    EXPECT_EQ(getCrashLogPath(), (drive / "2.90/crash.Tovmira.log").string());
    EXPECT_EQ(getCrashScreenshotPath(), (drive / "2.90/crash.Tovmira.jpg").string());
    EXPECT_EQ(getCrashNetTrafficPath(), (drive / "2.90/crash.Tovmira.net").string());

    // A relative drive is taken from the current folder of the start.
    fs::create_directories(scratch / "here/stick");
    fs::current_path(scratch / "here");
    setenv("U3_APP_DATA_PATH", "stick", 1);
    EXPECT_EQ(getUserDataPath(), (scratch / "here/stick/2.90").string() + "/");
    fs::current_path(scratch);
    // From here "stick" would mean a folder directly below scratch, which does not exist. With the
    // variable unchanged, the folder found first stays in use, whereas the new value set above did
    // lead to a new choice.
    EXPECT_EQ(getUserDataPath(), (scratch / "here/stick/2.90").string() + "/") << "held, wherever the program goes";
}

TEST_F(Folders, EmptyPortableDriveVariableCountsAsUnset) {
    setenv("U3_APP_DATA_PATH", "", 1);
    // The xdg folder does not exist yet. A missing data home is made along with the levels below
    // it, while a missing home or drive is refused.
    setenv("XDG_DATA_HOME", (scratch / "xdg").c_str(), 1);
    const std::string chain = (scratch / "xdg/Drovane/Tovmira/2.90").string() + "/";
    EXPECT_EQ(getUserDataPath(), chain);
    EXPECT_TRUE(fs::is_directory(chain));
}

// Paths with blanks and non-ASCII names, a data home that is a link to a
// folder of the user's, and one below the system's shared temporary folder
// (root's, with the sticky bit): all of them are trusted.
TEST_F(Folders, BenignLayoutsAreTrusted) {
    const fs::path odd = scratch / "Mes données/jeu vidéo ✓";
    fs::create_directories(odd);
    setenv("XDG_DATA_HOME", odd.c_str(), 1);
    EXPECT_EQ(getUserDataPath(), (odd / "Drovane/Tovmira/2.90").string() + "/");

    fs::create_directories(scratch / "real/data");
    // The link's target is relative, so it is resolved from the folder that holds the link, not
    // from the current folder.
    fs::create_directory_symlink("real/data", scratch / "link");
    setenv("XDG_DATA_HOME", (scratch / "link").c_str(), 1);
    // The folder is held by its real path.
    EXPECT_EQ(getUserDataPath(), (scratch / "real/data/Drovane/Tovmira/2.90").string() + "/");

    testsupport::SharedScratchFolder shared;
    // An empty path would turn the data home below into the relative "data", which is ignored, so
    // the test must stop here.
    ASSERT_FALSE(shared.path.empty()) << shared.whyNot;
    setenv("XDG_DATA_HOME", (shared.path / "data").c_str(), 1);
    EXPECT_EQ(getUserDataPath(), (shared.path / "data/Drovane/Tovmira/2.90").string() + "/");
}

TEST_F(Folders, ProgramDirectoryIsTheExecutablesFolder) {
    std::string dir = getProgramDirectory();
    ASSERT_FALSE(dir.empty());
    // Unlike the data folder's path, this one has no slash at the end, so a caller adds it.
    EXPECT_NE(dir.back(), '/');
    EXPECT_EQ(dir.front(), '/');
    // The test program must bear this very name; renaming its build target breaks the check.
    EXPECT_TRUE(fileExists(dir + "/test_engine_core_objects"));
}

TEST_F(Folders, CurrentFolderChangesAndIsNeverEmpty) {
    changeDirectory(scratch.string());
    EXPECT_EQ(getCurrentDirectory(), scratch.string());
    // A change to a missing folder does not end the program and leaves the current folder as it
    // was.
    changeDirectory((scratch / "missing").string());
    EXPECT_EQ(getCurrentDirectory(), scratch.string());

    // A current folder that has been removed cannot be read.
    fs::create_directories(scratch / "gone");
    changeDirectory((scratch / "gone").string());
    fs::remove(scratch / "gone");
    // Linux lets a process remove the folder it stands in; the system then has no path to give,
    // and the fixed text takes its place.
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
    // A relative pattern is searched from the current folder, where "gf?" meets gfx.
    fs::current_path(scratch);
    EXPECT_TRUE(fileExists("gf?"));

    // The copy replaces an older, longer target whole.
    writeAll(scratch / "crash.log", "an older and much longer crash log\n");
    // The old target has 35 bytes and the source 8, so a copy that did not cut the target would
    // leave 27 old bytes behind.
    copyFile((scratch / "log.txt").string(), (scratch / "crash.log").string());
    EXPECT_EQ(readAll(scratch / "crash.log"), "new log\n");

    copyFile((scratch / "log.txt").string(), (scratch / "fresh.log").string());
    EXPECT_EQ(readAll(scratch / "fresh.log"), "new log\n");
    EXPECT_EQ(permsOf(scratch / "fresh.log"), fs::perms::owner_read | fs::perms::owner_write);

    // A missing source leaves the target as it was.
    copyFile((scratch / "nothing").string(), (scratch / "crash.log").string());
    EXPECT_EQ(readAll(scratch / "crash.log"), "new log\n");

    // Large enough to catch a copy that stops after one buffer or one short write.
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
    // The rows depend on their order: the first removes crash.log, so the second finds nothing and
    // gives false.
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

// A data folder that cannot be trusted (another user could choose where the
// files go), or that cannot be made: the start ends with one line naming
// the data folder, the folder at fault and what is wrong with it, and
// nothing is made anywhere, since every level is judged before the first
// folder is made.
TEST_F(Folders, UntrustedOrMissingLevelsRefuseTheStartByNameAndMakeNothing) {
    // Root can give folders to another user but is not held back by permission bits, so some rows
    // need root and others cannot work as root.
    const bool bRoot = geteuid() == 0;
    struct Case {
        const char* label;
        // Plants the layout below root; sets the variables; returns the
        // folder at fault.
        std::function<fs::path(const fs::path& root)> plant;
        // Follows the folder's name in the message; the full stop is added when the message is
        // built.
        std::string reason;
        bool bAsRootOnly = false;
        bool bNotAsRoot = false;
        const char* whyNotAsRoot = "";
        // Set for rows whose plant reads the group found below. Without a group they must be
        // skipped before plant runs, as it would read an empty optional.
        bool bNeedsGroupOfOthers = false;
    };
    const std::optional<std::pair<gid_t, std::string>> shared = groupOfOthers();
    // The reasons are built before any row is skipped, so the name needs a value even if there is
    // no group.
    const std::string sharedName = shared ? shared->second : "";
    const fs::path elsewhere = scratch / "elsewhere";
    fs::create_directories(elsewhere);
    auto xdg = [](const fs::path& p) { setenv("XDG_DATA_HOME", p.c_str(), 1); };
    // Replaces the whole mode, so the bits a message quotes do not depend on the umask.
    auto mode = [](const fs::path& p, fs::perms m) { fs::permissions(p, m, fs::perm_options::replace); };
    std::vector<Case> cases = {
        {"a level of ours that is a link",
         [&](const fs::path& root) {
             xdg(root);
             // The target is a folder of the user's own, and still the link is refused: the data
             // home may be a link, the levels below it may not.
             fs::create_directory_symlink(elsewhere, root / "Drovane");
             return root / "Drovane";
         },
         "is a symbolic link"},
        {"a level of ours that is a file",
         [&](const fs::path& root) {
             xdg(root);
             fs::create_directories(root / "Drovane");
             writeAll(root / "Drovane/Tovmira", "x");
             return root / "Drovane/Tovmira";
         },
         "is not a folder"},
        {"a level of ours open to everybody",
         [&](const fs::path& root) {
             xdg(root);
             fs::create_directories(root / "Drovane/Tovmira/2.90");
             // A level that others can only read or enter is mended; one they can write in is
             // refused.
             mode(root / "Drovane/Tovmira/2.90", fs::perms::all);
             return root / "Drovane/Tovmira/2.90";
         },
         "can be written by other users (mode 0777)"},
        {"a level of ours open to a group of others",
         [&](const fs::path& root) {
             xdg(root);
             fs::create_directories(root / "Drovane");
             mode(root / "Drovane", fs::perms::owner_all | fs::perms::group_all);
             // A user id of -1 leaves the owner alone and changes just the group. Without root
             // this works only for a group the user belongs to, hence groupOfOthers.
             EXPECT_EQ(chown((root / "Drovane").c_str(), static_cast<uid_t>(-1), shared->first), 0);
             return root / "Drovane";
         },
         "can be written by the other members of its group " + sharedName + " (mode 0770)", false, false, "",
         true},
        {"a home open to a group of others",
         [&](const fs::path& root) {
             setenv("HOME", root.c_str(), 1);
             // 0700, 0070, 0004 and 0001 add up to 0775. Others cannot write, so the message
             // speaks of the group alone.
             mode(root, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                            fs::perms::others_exec);
             EXPECT_EQ(chown(root.c_str(), static_cast<uid_t>(-1), shared->first), 0);
             return root;
         },
         "can be written by the other members of its group " + sharedName + " (mode 0775)", false, false, "",
         true},
        {"the data home open to everybody, no sticky bit",
         [&](const fs::path& root) {
             xdg(root);
             mode(root, fs::perms::all);
             return root;
         },
         "can be written by other users (mode 0777)"},
        {"a folder two levels above the data home open to everybody",
         [&](const fs::path& root) {
             // The folders a and b are not at fault themselves, but whoever can write in root
             // could put another a in their place, so the levels above count too.
             fs::create_directories(root / "a/b");
             xdg(root / "a/b");
             mode(root, fs::perms::all);
             return root;
         },
         "can be written by other users (mode 0777)"},
        {"the data home a link to a folder open to everybody",
         [&](const fs::path& root) {
             fs::create_directories(root / "open");
             mode(root / "open", fs::perms::all);
             // The message names the link's target as the folder at fault, while the data folder
             // in it keeps the link's name.
             fs::create_directory_symlink(root / "open", root / "data");
             xdg(root / "data");
             return root / "open";
         },
         "can be written by other users (mode 0777)"},
        {"a link on the way that lies in a folder open to everybody",
         [&](const fs::path& root) {
             fs::create_directories(root / "open");
             fs::create_directories(root / "kept");
             // The link leads to a folder with nothing wrong, so judging the resolved path alone
             // would miss this: whoever can write in open could point the link elsewhere.
             fs::create_directory_symlink(root / "kept", root / "open/data");
             mode(root / "open", fs::perms::all);
             xdg(root / "open/data");
             return root / "open";
         },
         "can be written by other users (mode 0777)"},
        {"a home open to everybody",
         [&](const fs::path& root) {
             setenv("HOME", root.c_str(), 1);
             mode(root, fs::perms::all);
             return root;
         },
         "can be written by other users (mode 0777)"},
        {"a drive that does not exist",
         [&](const fs::path& root) {
             setenv("U3_APP_DATA_PATH", (root / "stick").c_str(), 1);
             return root / "stick";
         },
         "does not exist"},
        {"a home that does not exist",
         [&](const fs::path& root) {
             setenv("HOME", (root / "nobody-home").c_str(), 1);
             return root / "nobody-home";
         },
         "does not exist"},
        {"a sticky folder open to everybody that is not root's", [&](const fs::path& root) {
             xdg(root);
             // 0777 plus the sticky bit 1000 reads 1777 in the message. The bit helps only on a
             // folder of root's, so the row proves nothing when root runs it.
             mode(root, fs::perms::all | fs::perms::sticky_bit);
             return root;
         },
         "can be written by other users (mode 1777) and does not belong to root", false, true,
         "run as root the folder is root's, and a sticky folder of root's is trusted"},
        {"a data home where the user may not make a folder",
         [&](const fs::path& root) {
             xdg(root);
             // Mode 0500 lets the user look and enter but not add. Drovane, the first level to be
             // made, fails and is named although it does not exist.
             mode(root, fs::perms::owner_read | fs::perms::owner_exec);
             return root / "Drovane";
         },
         "could not be made: Permission denied", false, true, "root may make a folder whatever its parent's mode"},
        {"a level of ours made by another user",
         [&](const fs::path& root) {
             xdg(root);
             fs::create_directories(root / "Drovane");
             // Giving a folder away takes root, hence bAsRootOnly on this row and those after it.
             EXPECT_EQ(chown((root / "Drovane").c_str(), 65534, 65534), 0);
             return root / "Drovane";
         },
         "belongs to another user (user id 65534)", true},
        {"a data home of another user, shared with the sticky bit",
         [&](const fs::path& root) {
             fs::create_directories(root / "theirs");
             // The mode is one that is refused on a folder not of root's, yet the message names
             // the owner: ownership is judged first.
             mode(root / "theirs", fs::perms::all | fs::perms::sticky_bit);
             EXPECT_EQ(chown((root / "theirs").c_str(), 65534, 65534), 0);
             xdg(root / "theirs");
             return root / "theirs";
         },
         "belongs to another user (user id 65534)", true},
        {"another user's link to their own folder",
         [&](const fs::path& root) {
             fs::create_directories(root / "theirs");
             EXPECT_EQ(chown((root / "theirs").c_str(), 65534, 65534), 0);
             fs::create_directory_symlink(root / "theirs", root / "data");
             // lchown changes the link itself, where chown would follow it. Link and target both
             // belong to the other user, and the message names the target.
             EXPECT_EQ(lchown((root / "data").c_str(), 65534, 65534), 0);
             xdg(root / "data");
             return root / "theirs";
         },
         "belongs to another user (user id 65534)", true},
        {"another user's link in a shared folder with the sticky bit",
         [&](const fs::path& root) {
             fs::create_directories(root / "tmp");
             mode(root / "tmp", fs::perms::all | fs::perms::sticky_bit);
             fs::create_directories(root / "kept");
             fs::create_directory_symlink(root / "kept", root / "tmp/data");
             // Root runs this row, so tmp is root's with the sticky bit and passes, and so does
             // kept. The owner of the link is all that is left to cause the refusal.
             EXPECT_EQ(lchown((root / "tmp/data").c_str(), 65534, 65534), 0);
             xdg(root / "tmp/data");
             return root / "tmp/data";
         },
         "is a symbolic link of another user (user id 65534) in a folder shared with the sticky bit", true},
        {"a ~/.local of another user",
         [&](const fs::path& root) {
             fs::create_directories(root / ".local");
             EXPECT_EQ(chown((root / ".local").c_str(), 65534, 65534), 0);
             setenv("HOME", root.c_str(), 1);
             return root / ".local";
         },
         "belongs to another user (user id 65534)", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        if (c.bNeedsGroupOfOthers && !shared) {
            std::printf("Skipped \"%s\": the user is in no group but their own.\n", c.label);
            continue;
        }
        if ((c.bAsRootOnly && !bRoot) || (c.bNotAsRoot && bRoot)) {
            std::printf("Skipped \"%s\": %s.\n", c.label,
                        bRoot ? c.whyNotAsRoot : "needs root to make a folder of another user");
            continue;
        }
        for (const char* name : {"HOME", "XDG_DATA_HOME", "U3_APP_DATA_PATH"})
            unsetenv(name);
        // Set before plant, so that a row's own choice of HOME wins and no value is left over from
        // the row before.
        setenv("HOME", scratch.c_str(), 1);
        const fs::path root = scratch / ("root" + std::to_string(n++));
        fs::create_directories(root);
        const fs::path atFault = c.plant(root);
        // Taken after plant, so it holds the planted layout, and of all of scratch, so that a
        // folder made beside the row's root shows too.
        const std::vector<fs::path> before = everythingBelow(scratch);
        std::string intended;
        // The program's own order of choice: drive, data home, home. The raw values are used with
        // links unresolved, since the message names the data folder that way.
        if (const char* u3 = std::getenv("U3_APP_DATA_PATH"))
            intended = std::string(u3) + "/2.90";
        else if (const char* data = std::getenv("XDG_DATA_HOME"))
            intended = std::string(data) + "/Drovane/Tovmira/2.90";
        else
            intended = std::string(std::getenv("HOME")) + "/.local/share/Drovane/Tovmira/2.90";
        const std::string message =
            "The data folder " + intended + " cannot be used: " + atFault.string() + " " + c.reason + ".";
        // The exit happens in a child process; the test process goes on and can ask the next query
        // about the same layout.
        EXPECT_EXIT(getUserDataPath(), testing::ExitedWithCode(255), literally(message)) << c.label;
        // The crash files' query answers nothing instead.
        EXPECT_EQ(getUsableUserDataPath(), "") << c.label;
        EXPECT_EQ(everythingBelow(scratch), before) << c.label << ": something was made";
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.label;
        // The stop request looks for the folder without making it: what is
        // there is refused the same way, what is not there is no error.
        if (fs::exists(atFault) && c.reason != "could not be made: Permission denied") {
            EXPECT_EXIT(findUserDataPath(), testing::ExitedWithCode(255), literally(message)) << c.label;
        }
        for (const fs::path& p : before)
            if (!fs::is_symlink(p) && fs::is_directory(p))
                fs::permissions(p, fs::perms::owner_all);
        fs::permissions(root, fs::perms::owner_all);
    }
}

// The folder is opened once and held: a folder above it renamed while the
// program runs, and a tree of the same names put in its place, do not take
// the files of the data folder anywhere else.
TEST_F(Folders, AFolderAboveRenamedDuringTheRunDoesNotMoveTheFiles) {
    setenv("XDG_DATA_HOME", (scratch / "home/.local/share").c_str(), 1);
    // This call opens the folder and so must come before the rename; the later steps rest on what
    // it holds.
    const std::string path = getUserDataPath();
    fs::rename(scratch / "home", scratch / "moved");
    const fs::path replacement = scratch / "home/.local/share/Drovane/Tovmira/2.90";
    fs::create_directories(replacement);
    // With mode 0777 the replacement would be refused if the path were judged afresh, so the next
    // call shows that it is not.
    fs::permissions(replacement, fs::perms::all);

    EXPECT_EQ(getUserDataPath(), path) << "the same folder, under the name it had";
    const fs::path held = scratch / "moved/.local/share/Drovane/Tovmira/2.90";
    // The path now leads to the replacement for anyone who looks it up, yet the file must land in
    // the held folder. The 7 counts the five characters of "[Qel]" and the two of the line break.
    ASSERT_TRUE(DiskFile::writeReplacing(path + "Tovmira.cfg", "[Qel]\r\n", 7));
    { DiskFile log(path + "Tovmira.log", DiskFile::WRITE | DiskFile::PRIVATE); log.writeLine("a line"); }
    // Source and target both lie in the data folder, so both sides of the copy must go through the
    // held folder.
    copyFile(path + "Tovmira.log", getCrashLogPath());
    EXPECT_TRUE(fileExists(path + "Tovmira.cfg"));
    EXPECT_TRUE(deleteFile(path + "Tovmira.cfg"));
    ASSERT_TRUE(DiskFile::writeReplacing(path + "Tovmira.hst", "record", 6));
    // readAll opens plain paths without the program's helpers, so it shows where the files really
    // are.
    EXPECT_EQ(readAll(held / "Tovmira.hst"), "record");
    EXPECT_EQ(readAll(held / "Tovmira.log"), "a line\r\n");
    EXPECT_EQ(readAll(held / "crash.Tovmira.log"), "a line\r\n");
    EXPECT_FALSE(fs::exists(held / "Tovmira.cfg"));
    EXPECT_TRUE(fs::is_empty(replacement)) << "nothing went into the replacement";
}

// A file system that takes no more (full or read-only): the start is
// refused with the system's reason, not played without records.
TEST_F(Folders, AFolderThatCannotBeWrittenRefusesTheStart) {
    if (geteuid() != 0) {
        // One's own folder without write permission stands in for them.
        const fs::path root = scratch / "readonly";
        fs::create_directories(root / "Drovane/Tovmira/2.90");
        // Mode 0500 gives others nothing, and the folder is already there, so neither judging nor
        // making it fails. The refusal comes from the writing itself.
        fs::permissions(root / "Drovane/Tovmira/2.90", fs::perms::owner_read | fs::perms::owner_exec);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        EXPECT_EXIT(getUserDataPath(), testing::ExitedWithCode(255),
                    literally("The data folder " + (root / "Drovane/Tovmira/2.90").string() + " cannot be used: " +
                              (root / "Drovane/Tovmira/2.90").string() + " cannot be written: Permission denied."));
        fs::permissions(root / "Drovane/Tovmira/2.90", fs::perms::owner_all);
        std::printf("Not root: the full and the read-only file system are tried as a folder without write "
                    "permission.\n");
        return;
    }
    struct Case {
        const char* label;
        const char* options;
        bool bFill;
        // A level of ours that an earlier run left open to others, before
        // the file system became read-only.
        bool bLooseLevel;
        std::string fault; // below the mount
        const char* reason;
    } cases[] = {
        {"full", "size=64k", true, false, "Drovane/Tovmira/2.90", "cannot be written: No space left on device"},
        {"read-only", "ro,size=64k", false, false, "Drovane", "could not be made: Read-only file system"},
        {"read-only, with a level of ours open to others", "size=64k", false, true, "Drovane",
         "could not be made private (mode 0755): Read-only file system"},
    };
    for (const Case& c : cases) {
        // The label also names the folder; one has blanks and a comma, which is why the shell
        // commands quote the path.
        const fs::path mount = scratch / c.label;
        fs::create_directories(mount);
        const std::string command = std::string("mount -t tmpfs -o ") + c.options + " tmpfs '" + mount.string() + "'";
        // Even root may lack the right to mount, as in a container, so a failure skips the row
        // instead of failing the test.
        if (std::system(command.c_str()) != 0) {
            std::printf("Skipped the %s file system: no tmpfs could be mounted here.\n", c.label);
            continue;
        }
        if (c.bFill) {
            // The levels are made while there is room, so that the refusal comes from writing and
            // not from making a folder.
            fs::create_directories(mount / "Drovane/Tovmira/2.90");
            fs::permissions(mount, fs::perms::owner_all);
            std::ofstream fill(mount / "Drovane/Tovmira/2.90/filler", std::ios::binary);
            const std::string block(4096, 'f');
            // 64 blocks of 4096 bytes are 256 KiB, four times the mount's 64 KiB, so the stream
            // fails on the way and ends the loop early.
            for (int i = 0; i < 64 && fill; ++i)
                fill << block;
        }
        if (c.bLooseLevel) {
            fs::create_directories(mount / "Drovane");
            fs::permissions(mount, fs::perms::owner_all);
            // 0700, 0050 and 0005 add up to the 0755 that the message quotes.
            fs::permissions(mount / "Drovane", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                   fs::perms::others_read | fs::perms::others_exec);
            // Read-only comes last, since nothing can be made or changed afterwards. The level
            // then cannot be mended, so it is refused instead of noted.
            ASSERT_EQ(std::system(("mount -o remount,ro '" + mount.string() + "'").c_str()), 0);
        }
        setenv("XDG_DATA_HOME", mount.c_str(), 1);
        const std::string intended = (mount / "Drovane/Tovmira/2.90").string();
        // Whatever the child process opens is closed when it exits, so it does not keep the mount
        // busy for umount.
        EXPECT_EXIT(getUserDataPath(), testing::ExitedWithCode(255),
                    literally("The data folder " + intended + " cannot be used: " + (mount / c.fault).string() + " " +
                              c.reason + "."))
            << c.label;
        // Unmounted within the row, as a mount left behind would stand in the way of removing the
        // scratch folder.
        EXPECT_EQ(std::system(("umount '" + mount.string() + "'").c_str()), 0);
    }
}
