#pragma once
// The game installed by its own install rules (cmake/TovInstall.cmake)
// into a staging folder, as `make install DESTDIR=... PREFIX=/usr` and the
// package build do, and removed again by its uninstall script; and a
// snapshot of a tree, to see whether anything in it changed.
#include "support/CapturedRun.h"

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>

namespace testsupport {

class InstallTree {
public:
    // The build tree's root, its bin folder's parent.
    static std::filesystem::path buildDir() { return std::filesystem::path(TOV_BIN_DIR).parent_path(); }
    // A build without the game's data has no install rules.
    static bool buildHasData() { return std::filesystem::exists(std::filesystem::path(TOV_BIN_DIR) / "Tovmira.dat"); }

    InstallTree(std::filesystem::path staging, std::string prefix = "/usr")
        : staging(std::move(staging)), prefix(std::move(prefix)) {}

    CapturedRun install() const {
        return runCaptured(TOV_CMAKE_COMMAND, {"--install", buildDir().string(), "--prefix", prefix}, environment(),
                           "", std::chrono::seconds(120));
    }
    CapturedRun uninstall() const {
        return runCaptured(TOV_CMAKE_COMMAND,
                           {"-DTOV_RECORD_FOLDER=" + (buildDir() / "installs").string(), "-DTOV_PREFIX=" + prefix,
                            "-P", std::string(TOV_SOURCE_ROOT) + "/cmake/TovUninstall.cmake"},
                           environment(), "", std::chrono::seconds(120));
    }
    // A path of the installation, "usr/games/tovmira" say, in the staging folder.
    std::filesystem::path at(const std::string& relative) const { return staging / relative; }

    std::filesystem::path staging;
    std::string prefix;

private:
    std::vector<std::string> environment() const {
        std::vector<std::string> e = inherited({"PATH", "HOME"});
        e.push_back("DESTDIR=" + staging.string());
        return e;
    }
};

// Every entry below root, by its path relative to root: its kind, mode,
// size, modification time and, for a link, its target. A folder's time and
// size change with every entry made or removed in it, even one removed
// again; bFolderTimes leaves them out, to compare only what is there.
inline std::map<std::string, std::string> treeSnapshot(const std::filesystem::path& root, bool bFolderTimes = true) {
    std::map<std::string, std::string> entries;
    if (!std::filesystem::exists(root))
        return entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat info;
        if (lstat(entry.path().c_str(), &info) != 0)
            continue;
        std::string text = std::to_string(info.st_mode);
        if (bFolderTimes || !S_ISDIR(info.st_mode))
            text += " " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                    std::to_string(info.st_mtim.tv_nsec);
        if (S_ISLNK(info.st_mode))
            text += " -> " + std::filesystem::read_symlink(entry.path()).string();
        entries[std::filesystem::relative(entry.path(), root).string()] = text;
    }
    return entries;
}

// What differs between two snapshots, one line per path, for a failure message.
inline std::string snapshotChanges(const std::map<std::string, std::string>& before,
                                   const std::map<std::string, std::string>& after) {
    std::string text;
    for (const auto& [path, what] : after) {
        auto found = before.find(path);
        if (found == before.end())
            text += "\n  new: " + path;
        else if (found->second != what)
            text += "\n  changed: " + path + " (" + found->second + " -> " + what + ")";
    }
    for (const auto& [path, what] : before)
        if (!after.count(path))
            text += "\n  gone: " + path;
    return text;
}

} // namespace testsupport
