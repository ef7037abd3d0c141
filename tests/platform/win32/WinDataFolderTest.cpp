// The data folder's walk on layouts of links and missing levels, and the
// file layer's way into the held folder.
#include "platform/win32/WinDataFolder.h"

#include "support/ScratchFolder.h"
#include "support/ThrowawayAccount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Walk : public testing::Test {
protected:
    void SetUp() override { scratch = fs::canonical(testsupport::scratchFolder("walk")); }
    // The scratch folder's levels, then the given ones.
    std::vector<FolderLevel> below(std::vector<FolderLevel> more) const {
        std::vector<FolderLevel> levels = levelsOf(scratch.string(), LevelKind::Existing);
        levels.insert(levels.end(), more.begin(), more.end());
        return levels;
    }
    fs::path scratch;
};

} // namespace

TEST(WalkLevels, APathSplitsIntoItsNames) {
    const std::vector<FolderLevel> levels = levelsOf("/a//b/./c/", LevelKind::Makeable);
    ASSERT_EQ(levels.size(), 4u);
    const char* names[] = {"a", "b", ".", "c"};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].name, names[i]);
        EXPECT_EQ(levels[i].kind, LevelKind::Makeable);
    }
}

// Links on the way are followed wherever they point, relative or absolute,
// with "." and ".." as a path has them; the folder comes back by its real
// path.
TEST_F(Walk, LinksAndDotsResolveToTheRealFolder) {
    fs::create_directories(scratch / "real/data");
    fs::create_directories(scratch / "other");
    fs::create_directory_symlink("real", scratch / "relative");
    fs::create_directory_symlink(scratch / "real/data", scratch / "absolute");
    fs::create_directory_symlink("../real/./data", scratch / "other/up");
    fs::create_directory_symlink("up", scratch / "other/chained");
    const struct {
        const char* label;
        std::vector<FolderLevel> levels;
    } cases[] = {
        {"a relative link", {{"relative", LevelKind::Existing}, {"data", LevelKind::Existing}}},
        {"an absolute link", {{"absolute", LevelKind::Makeable}}},
        {"a link that climbs", {{"other", LevelKind::Existing}, {"up", LevelKind::Existing}}},
        {"a link to a link", {{"other", LevelKind::Existing}, {"chained", LevelKind::Existing}}},
        {"dots in the chain",
         {{"other", LevelKind::Existing}, {"..", LevelKind::Existing}, {".", LevelKind::Existing},
          {"real", LevelKind::Existing}, {"data", LevelKind::Existing}}},
    };
    for (const auto& c : cases) {
        std::vector<FolderLevel> levels = below(c.levels);
        levels.push_back({"mine", LevelKind::Own});
        FolderWalk walk = walkToFolder(levels, true);
        EXPECT_EQ(walk.refusal, "") << c.label;
        EXPECT_EQ(walk.path, (scratch / "real/data/mine").string()) << c.label;
        EXPECT_GE(walk.fd, 0) << c.label;
        if (walk.fd >= 0)
            close(walk.fd);
    }
    EXPECT_TRUE(fs::is_directory(scratch / "real/data/mine"));
}

TEST_F(Walk, LevelsThatCannotBeWalkedAreRefusedByNameAndNothingIsMade) {
    fs::create_directories(scratch / "kept");
    fs::create_directory_symlink("loop-b", scratch / "loop-a");
    fs::create_directory_symlink("loop-a", scratch / "loop-b");
    fs::create_directory_symlink("nowhere", scratch / "dangling");
    fs::create_directory_symlink(scratch / "kept", scratch / "linked");
    const struct {
        const char* label;
        std::vector<FolderLevel> levels;
        std::string refusal;
    } cases[] = {
        {"links in a circle", {{"loop-a", LevelKind::Existing}},
         (scratch / "loop-a").string() + " leads through too many symbolic links"},
        {"a link to nothing", {{"dangling", LevelKind::Makeable}, {"mine", LevelKind::Own}},
         (scratch / "nowhere").string() + " does not exist"},
        {"a level of ours that is a link", {{"linked", LevelKind::Own}},
         (scratch / "linked").string() + " is a symbolic link"},
        {"a level that must exist", {{"missing", LevelKind::Existing}, {"mine", LevelKind::Own}},
         (scratch / "missing").string() + " does not exist"},
    };
    for (const auto& c : cases) {
        FolderWalk walk = walkToFolder(below(c.levels), true);
        EXPECT_EQ(walk.refusal, c.refusal) << c.label;
        EXPECT_EQ(walk.fd, -1) << c.label;
    }
    EXPECT_TRUE(fs::is_empty(scratch / "kept"));
    EXPECT_FALSE(fs::exists(scratch / "missing"));
    EXPECT_FALSE(fs::exists(scratch / "nowhere"));
}

// Looking without making: a missing level is no error, and nothing appears.
TEST_F(Walk, WithoutMakingAMissingLevelIsJustMissing) {
    FolderWalk walk = walkToFolder(below({{"made", LevelKind::Makeable}, {"mine", LevelKind::Own}}), false);
    EXPECT_TRUE(walk.bMissing);
    EXPECT_EQ(walk.refusal, "");
    EXPECT_EQ(walk.fd, -1);
    EXPECT_TRUE(fs::is_empty(scratch));

    walk = walkToFolder(below({{"made", LevelKind::Makeable}, {"mine", LevelKind::Own}}), true);
    ASSERT_GE(walk.fd, 0) << walk.refusal;
    close(walk.fd);
    walk = walkToFolder(below({{"made", LevelKind::Makeable}, {"mine", LevelKind::Own}}), false);
    EXPECT_FALSE(walk.bMissing);
    EXPECT_EQ(walk.path, (scratch / "made/mine").string());
    ASSERT_GE(walk.fd, 0);
    close(walk.fd);
    EXPECT_EQ(fs::status(scratch / "made").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(scratch / "made/mine").permissions() & fs::perms::all, fs::perms::owner_all);
    // The write probe leaves nothing behind.
    EXPECT_TRUE(fs::is_empty(scratch / "made/mine"));
}

// The held folder's files are reached through its descriptor; every other
// path, a neighbour whose name starts the same included, as it stands.
TEST_F(Walk, PathsInsideTheHeldFolderGoThroughItsDescriptor) {
    FolderWalk walk = walkToFolder(below({{"data", LevelKind::Own}}), true);
    ASSERT_GE(walk.fd, 0) << walk.refusal;
    holdDataFolder(walk.fd, walk.path + "/");
    EXPECT_EQ(heldDataFolderPath(), walk.path);
    EXPECT_EQ(heldDataFolder(), walk.fd);
    const std::string held = walk.path;
    const struct {
        std::string path;
        bool bHeld;
        std::string name;
    } cases[] = {
        {held + "/Tovmira.cfg", true, "Tovmira.cfg"},
        {held + "//Tovmira.hst", true, "Tovmira.hst"},
        {held + "/Tovmira 2024-01-02 03.04.05 1.500.bmp", true, "Tovmira 2024-01-02 03.04.05 1.500.bmp"},
        {held, true, "."},
        {held + "/", true, "."},
        {held + "/sub/file", false, held + "/sub/file"},
        {held + "/..", false, held + "/.."},
        {held + "/.", false, held + "/."},
        {held + "-other/file", false, held + "-other/file"},
        {held + "x", false, held + "x"},
        {"Tovmira.cfg", false, "Tovmira.cfg"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        const AtPath at = resolveInHeldFolder(c.path);
        EXPECT_EQ(at.dirFd == walk.fd, c.bHeld) << c.path;
        EXPECT_EQ(at.name, c.name) << c.path;
    }
    EXPECT_FALSE(heldDataFolderRemoved());
    fs::remove(scratch / "data");
    EXPECT_TRUE(heldDataFolderRemoved());
    holdDataFolder(-1, "");
    EXPECT_EQ(heldDataFolder(), -1);
    EXPECT_EQ(resolveInHeldFolder(held + "/Tovmira.cfg").name, held + "/Tovmira.cfg");
}

TEST(PasswordDatabase, GivesThisUsersHome) {
    const std::string home = passwordDatabaseHome();
    EXPECT_FALSE(home.empty());
    EXPECT_EQ(home.front(), '/');
}

namespace {

// The walk as another account makes it: a throwaway account (so the tests
// run as root) with a second one beside it, in a folder both can reach.
// Each walk runs in a child process under the first account's ids; what it
// gave comes back as text: "walked to <path>" or "refused: <why>", then its
// notes, one a line.
class WalkAsAccount : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to make the accounts and to give files the owners these layouts need";
        shared = std::make_unique<testsupport::SharedScratchFolder>();
        if (!shared->whyNot.empty())
            GTEST_SKIP() << "no folder another user can reach: " << shared->whyNot;
        user = std::make_unique<testsupport::ThrowawayAccount>(shared->path / "home");
        other = std::make_unique<testsupport::ThrowawayAccount>(shared->path / "other", "b");
        if (user->uid < 0 || other->uid < 0)
            GTEST_SKIP() << "no accounts: " << user->whyNot << other->whyNot;
    }
    void TearDown() override {
        // The second account goes first, so the first one's group has no
        // member left when it goes.
        other.reset();
        user.reset();
        shared.reset();
    }

    // A folder of the user's, with the mode and group given.
    void makeOwn(const fs::path& path, mode_t mode, int gid = -1) const {
        fs::create_directories(path);
        ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(user->uid), static_cast<gid_t>(gid < 0 ? user->gid : gid)),
                  0);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    // A link at path to target, owned by uid.
    static void link(const fs::path& target, const fs::path& path, uid_t uid) {
        fs::remove(path);
        fs::create_directory_symlink(target, path);
        ASSERT_EQ(lchown(path.c_str(), uid, static_cast<gid_t>(-1)), 0);
    }

    std::string walkAsUser(const std::vector<FolderLevel>& levels) const {
        int ends[2];
        if (pipe(ends) != 0)
            return "no pipe";
        const pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            std::string text;
            if (initgroups(user->name.c_str(), static_cast<gid_t>(user->gid)) != 0 ||
                setresgid(user->gid, user->gid, user->gid) != 0 || setresuid(user->uid, user->uid, user->uid) != 0) {
                text = "could not become the account";
            } else {
                const FolderWalk walk = walkToFolder(levels, true);
                text = walk.fd >= 0 ? "walked to " + walk.path : "refused: " + walk.refusal;
                for (const std::string& note : walk.notes)
                    text += "\n" + note;
            }
            const char* at = text.data();
            std::size_t left = text.size();
            while (left > 0) {
                const ssize_t put = write(ends[1], at, left);
                if (put <= 0)
                    break;
                at += put;
                left -= static_cast<std::size_t>(put);
            }
            _exit(0);
        }
        close(ends[1]);
        std::string text;
        char buffer[512];
        for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        close(ends[0]);
        waitpid(pid, nullptr, 0);
        return text;
    }

    // The account database is shared with other tests making accounts at
    // the same time: its lock may be held a moment.
    static bool command(const std::string& line) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (std::system((line + " >/dev/null 2>&1").c_str()) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::unique_ptr<testsupport::SharedScratchFolder> shared;
    std::unique_ptr<testsupport::ThrowawayAccount> user, other;
};

} // namespace

// A shared folder with the sticky bit (as /tmp is): anyone may put a link in
// it and point it anywhere, at any time, even while the game runs. Such a
// link is followed only when it is the user's own or the folder owner's;
// another user's is refused by name however often it is pointed elsewhere,
// and neither of the folders it named gets anything.
TEST_F(WalkAsAccount, ALinkInAStickyFolderIsFollowedOnlyForTheUserOrTheFoldersOwner) {
    const fs::path sticky = shared->path / "sticky";
    fs::create_directory(sticky);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    const fs::path one = shared->path / "one", two = shared->path / "two", plain = shared->path / "plain";
    makeOwn(one, 0700);
    makeOwn(two, 0700);
    makeOwn(plain, 0700);
    const uid_t me = static_cast<uid_t>(user->uid), them = static_cast<uid_t>(other->uid);
    link(one, sticky / "mine", me);
    link(one, sticky / "roots", 0);
    link(two, sticky / "theirs", them);
    // Only root could have put a link of someone else's in a folder of the
    // user's that nobody else may write to.
    link(one, plain / "given", them);
    auto levels = [&](const fs::path& link) {
        std::vector<FolderLevel> chain = levelsOf(link.parent_path().string(), LevelKind::Existing);
        chain.push_back({link.filename().string(), LevelKind::Makeable});
        chain.push_back({"Drovane", LevelKind::Own});
        return chain;
    };
    const std::string theirs = "refused: " + (sticky / "theirs").string() + " is a symbolic link of another user (user id " +
                               std::to_string(them) + ") in a folder shared with the sticky bit";
    const struct {
        const char* label;
        fs::path link;
        fs::path pointTo; // empty: as planted
        std::string outcome;
    } cases[] = {
        {"the user's own link", sticky / "mine", {}, "walked to " + (one / "Drovane").string()},
        {"the folder owner's link", sticky / "roots", {}, "walked to " + (one / "Drovane").string()},
        {"another user's link", sticky / "theirs", {}, theirs},
        {"another user's link pointed elsewhere for the next start", sticky / "theirs", one, theirs},
        {"and back again", sticky / "theirs", two, theirs},
        {"another user's link in a folder of the user's own", plain / "given", {},
         "walked to " + (one / "Drovane").string()},
    };
    for (const auto& c : cases) {
        if (!c.pointTo.empty())
            link(c.pointTo, c.link, them);
        EXPECT_EQ(walkAsUser(levels(c.link)), c.outcome) << c.label;
    }
    EXPECT_TRUE(fs::is_empty(two)) << "the folder another user chose got something";
    std::vector<fs::path> inOne;
    for (const auto& entry : fs::recursive_directory_iterator(one))
        inOne.push_back(entry.path());
    EXPECT_EQ(inOne, std::vector<fs::path>{one / "Drovane"});
}

// With a umask of 002 a user's folders are writable by their group; when
// that group is the user's private one (named as the user, nobody else in
// it) they are still the user's alone. Any other member, or a group of
// someone else's, keeps them refused.
TEST_F(WalkAsAccount, AFolderOnlyItsGroupMayWriteIsTrustedWhenTheGroupIsTheUsersPrivateOne) {
    const group* rootGroup = getgrgid(0);
    ASSERT_NE(rootGroup, nullptr);
    const std::string rootGroupName = rootGroup->gr_name;
    int n = 0;
    const std::string privately = "/Drovane\nMade @/Drovane private to the user (it had mode 0775).";
    const struct {
        const char* label;
        mode_t homeMode;
        int gid; // -1: the user's private group
        bool bOtherMember;
        mode_t ownMode;
        bool bWalks;
        std::string outcome; // after the home's path; @ stands for it
    } cases[] = {
        {"0775, the user's private group", 0775, -1, false, 0700, true, "/Drovane"},
        {"a level of the program's own 0775 with the private group", 0700, -1, false, 0775, true, privately},
        {"0775, the user's private group with another member", 0775, -1, true, 0700, false,
         " can be written by the other members of its group " + user->name + " (mode 0775)"},
        {"a level of the program's own 0775, the private group with another member", 0700, -1, true, 0775, false,
         "/Drovane can be written by the other members of its group " + user->name + " (mode 0775)"},
        {"0775, the other user's private group", 0775, other->gid, false, 0700, false,
         " can be written by the other members of its group " + other->name + " (mode 0775)"},
        {"0775, root's group", 0775, 0, false, 0700, false,
         " can be written by the other members of its group " + rootGroupName + " (mode 0775)"},
        {"0777, the user's private group", 0777, -1, false, 0700, false, " can be written by other users (mode 0777)"},
    };
    for (const auto& c : cases) {
        const fs::path home = shared->path / ("home" + std::to_string(n++));
        makeOwn(home, c.homeMode, c.gid);
        makeOwn(home / "Drovane", c.ownMode);
        if (c.bOtherMember) {
            ASSERT_TRUE(command("gpasswd -a " + other->name + " " + user->name));
        }
        std::vector<FolderLevel> levels = levelsOf(home.string(), LevelKind::Existing);
        levels.push_back({"Drovane", LevelKind::Own});
        std::string expected = (c.bWalks ? "walked to " : "refused: ") + home.string() + c.outcome;
        for (std::size_t at; (at = expected.find('@')) != std::string::npos;)
            expected.replace(at, 1, home.string());
        EXPECT_EQ(walkAsUser(levels), expected) << c.label;
        if (c.bOtherMember) {
            ASSERT_TRUE(command("gpasswd -d " + other->name + " " + user->name));
        }
    }
}
