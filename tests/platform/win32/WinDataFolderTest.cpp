// The data folder's walk on layouts of links and missing levels, and the
// file layer's way into the held folder.
#include "platform/win32/WinDataFolder.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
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
