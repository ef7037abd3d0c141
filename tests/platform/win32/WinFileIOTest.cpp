// The program's own writers in its data folder: private files, no link
// followed, and the leftovers of saves that never finished cleared without
// touching anything else.
#include "platform/win32/WinFileIO.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is flushed and closed when the statement ends, and a check on
// the next line already sees the whole text. A file that exists is emptied first.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file that is missing or cannot be opened reads as an empty string, so comparing with a
// nonempty text also fails when the file is gone.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(PrivateFile, AppendingAddsAtTheEndAndFollowsNoLink) {
    const fs::path folder = testsupport::scratchFolder("private");
    writeText(folder / "Tovmira.log", "first\n");
    // The file already holds a line, so opening at the start or emptying it would show up in the
    // comparison below.
    std::FILE* f = openOwnFileForWriting((folder / "Tovmira.log").c_str(), OwnWrite::Append, true);
    ASSERT_NE(f, nullptr);
    std::fputs("second\n", f);
    std::fclose(f);
    EXPECT_EQ(readText(folder / "Tovmira.log"), "first\nsecond\n");

    writeText(folder / "victim", "keep");
    fs::create_symlink(folder / "victim", folder / "link.log");
    // Exclusive is refused because the name is taken, even by a link, which POSIX reports as
    // EEXIST. Refusing to follow a link gives ELOOP. The test accepts either error for each way of
    // opening.
    for (OwnWrite how : {OwnWrite::Append, OwnWrite::Truncate, OwnWrite::Exclusive}) {
        // Cleared on each pass, so an error left by an earlier call cannot satisfy the check
        // below.
        errno = 0;
        EXPECT_EQ(openOwnFileForWriting((folder / "link.log").c_str(), how, true), nullptr);
        EXPECT_TRUE(errno == ELOOP || errno == EEXIST) << errno;
    }
    // Nothing was written in the loop, yet a Truncate that followed the link would have emptied
    // this file.
    EXPECT_EQ(readText(folder / "victim"), "keep");
}

// The folder is filled with true leftovers and near misses, cleaned once, and then checked from
// both sides: the returned names and what is still on disk.
TEST(ReplacementLeftovers, OnlyTheSavesOwnTemporariesAreRemoved) {
    const fs::path folder = testsupport::scratchFolder("leftovers");
    const std::vector<std::string> names = {"Tovmira.cfg", "Tovmira.hst"};
    // Both names are a saved file's name, ".tmp-" and six letters or digits. They stand in sorted
    // order because the sorted result is compared with this list as it is.
    const std::vector<std::string> leftovers = {"Tovmira.cfg.tmp-aB3xY9", "Tovmira.hst.tmp-000000"};
    const std::vector<std::string> kept = {
        "Tovmira.cfg",            // the file itself
        "Tovmira.cfg.tmp-abc",    // too short for the unique part
        "Tovmira.cfg.tmp-abcdefg", // too long
        "Tovmira.cfg.tmp-ab.def", // not of the unique part's characters
        "Tovmira.cfg.tmp-ab-def",
        "Other.cfg.tmp-abcdef",   // of a name the program does not save
        "Tovmira.log.tmp-abcdef",
        "xTovmira.cfg.tmp-abcdef",
        "notes.txt",
    };
    for (const std::string& name : leftovers)
        writeText(folder / name, "half a save");
    for (const std::string& name : kept)
        writeText(folder / name, "kept");
    // Matching names that are not files of this user's are left alone too.
    writeText(folder / "target", "kept");
    // LINK01 and DIR001 are six characters long like a real unique part, so only the kind of entry
    // can spare these two, not their names.
    fs::create_symlink(folder / "target", folder / "Tovmira.cfg.tmp-LINK01");
    fs::create_directory(folder / "Tovmira.hst.tmp-DIR001");
    // Giving a file to another user needs root, so this case is set up and checked only then. Root
    // could also delete the file, so its survival shows that the owner was looked at.
    const bool bRoot = geteuid() == 0;
    if (bRoot) {
        writeText(folder / "Tovmira.hst.tmp-OTHER1", "theirs");
        ASSERT_EQ(chown((folder / "Tovmira.hst.tmp-OTHER1").c_str(), 65534, 65534), 0);
    }

    std::vector<std::string> removed = removeReplacementLeftovers(folder.string(), names);
    // The order of the returned names is not part of what is tested, so they are sorted first.
    // They are bare names without the folder.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, leftovers);
    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(readText(folder / name), "kept") << name;
    // is_symlink looks at the link itself, while readText on the target shows that the removal did
    // not reach through it.
    EXPECT_TRUE(fs::is_symlink(folder / "Tovmira.cfg.tmp-LINK01"));
    EXPECT_EQ(readText(folder / "target"), "kept");
    EXPECT_TRUE(fs::is_directory(folder / "Tovmira.hst.tmp-DIR001"));
    if (bRoot) {
        EXPECT_TRUE(fs::exists(folder / "Tovmira.hst.tmp-OTHER1"));
    }

    // A folder that does not exist yields an empty list, not an error the caller must handle.
    EXPECT_TRUE(removeReplacementLeftovers((folder / "missing").string(), names).empty());
}

// A private file of the user's that others could read is made 0600 before
// it is written, whether the start looks at it or it is simply opened; what
// is not the user's own file is named for what it is and left as it is.
TEST(PrivateFile, LooseModesAreTightenedAndOtherThingsNamed) {
    const fs::path folder = testsupport::scratchFolder("modes");
    writeText(folder / "looked-at", "a");
    writeText(folder / "opened", "b");
    // Owner read and write plus read for others is 0400 + 0200 + 0004 = 0604, the mode expected
    // from the check below.
    fs::permissions(folder / "looked-at", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::permissions(folder / "opened", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                           fs::perms::group_write);
    // The result carries the mode found before tightening, 0604, while the file itself is 0600
    // afterwards, as the loop further down confirms.
    OwnFileCheck check = checkOwnFile((folder / "looked-at").c_str());
    EXPECT_EQ(check.state, OwnFileState::Regular);
    EXPECT_TRUE(check.bTightened);
    EXPECT_EQ(check.mode, 0604u);
    // Receives the mode the file had before it was opened: 0600 for the owner plus 0060 for the
    // group gives 0660.
    unsigned looser = 0;
    std::FILE* f = openOwnFileForWriting((folder / "opened").c_str(), OwnWrite::Truncate, true, &looser);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(looser, 0660u);
    for (const char* name : {"looked-at", "opened"})
        EXPECT_EQ(fs::status(folder / name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << name;
    // Private already: nothing to do.
    EXPECT_FALSE(checkOwnFile((folder / "opened").c_str()).bTightened);

    writeText(folder / "victim", "keep");
    // The target is left loose on purpose: a check that followed the link would have something to
    // tighten, and the mode comparison after the loop would catch it.
    fs::permissions(folder / "victim", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::create_symlink(folder / "victim", folder / "link");
    fs::create_directory(folder / "folder");
    // A plain blocking open of a pipe waits for its other end, and nobody opens that here, so a
    // check that did so would hang the test.
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        OwnFileState state;
    } cases[] = {
        {"missing", OwnFileState::Missing},
        {"link", OwnFileState::SymbolicLink},
        {"folder", OwnFileState::NotRegular},
        {"pipe", OwnFileState::NotRegular},
    };
    for (const auto& c : cases) {
        check = checkOwnFile((folder / c.name).c_str());
        EXPECT_EQ(check.state, c.state) << c.name;
        EXPECT_FALSE(check.bTightened) << c.name;
    }
    EXPECT_EQ(fs::status(folder / "victim").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read)
        << "a link's target is never changed";
    // Root may change the mode of any file, so the unchanged 0777 shows that the owner decides,
    // not a failed attempt to change it.
    if (geteuid() == 0) {
        writeText(folder / "theirs", "t");
        fs::permissions(folder / "theirs", fs::perms::all);
        ASSERT_EQ(chown((folder / "theirs").c_str(), 65534, 65534), 0);
        check = checkOwnFile((folder / "theirs").c_str());
        EXPECT_EQ(check.state, OwnFileState::Foreign);
        EXPECT_EQ(fs::status(folder / "theirs").permissions() & fs::perms::all, fs::perms::all);
    }
}
