// The data folder's walk over random layouts of folders, links and files
// with random modes (and, as root, owners): a folder it opens passes the
// trust rule at every level of its real path (a folder only the user's
// private group may write to counts as the user's), a refused walk leaves the tree
// as it found it (only a folder of the program's own may have been made
// private), and no descriptor is left open either way.
#include "ScratchFolder.h"
#include "platform/win32/WinDataFolder.h"

#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <filesystem>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int LEVELS = 5;
constexpr int TARGETS = 3;

constexpr mode_t MODES[] = {0700, 0755, 0750, 0770, 0777, 01777, 0500, 0711};

// Reads the input front to back; past its end every byte is zero.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t byte() {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
};

struct Entry {
    mode_t mode;
    uid_t uid;
    std::string link;
    bool operator==(const Entry& other) const {
        return std::tie(mode, uid, link) == std::tie(other.mode, other.uid, other.link);
    }
};

std::map<std::string, Entry> snapshot(const fs::path& root) {
    std::map<std::string, Entry> found;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0)
            continue;
        std::string link;
        if (S_ISLNK(st.st_mode))
            link = fs::read_symlink(it->path(), ignored).string();
        found[it->path().string()] = {st.st_mode, st.st_uid, link};
    }
    return found;
}

int openDescriptors() {
    int count = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d))
            ++count;
        ::closedir(d);
    }
    return count;
}

// Whether nobody but this user is in the group: it is named as the user,
// lists no one else, and is no one else's primary group.
bool privateGroup(gid_t gid) {
    const struct passwd* me = ::getpwuid(::geteuid());
    const struct group* entry = ::getgrgid(gid);
    if (!me || !entry || std::string(entry->gr_name) != me->pw_name)
        return false;
    const std::string name = me->pw_name;
    bool bMember = false;
    for (char** member = entry->gr_mem; *member; ++member) {
        if (name != *member)
            return false;
        bMember = true;
    }
    bool bOthers = false;
    ::setpwent();
    while (const struct passwd* user = ::getpwent())
        if (user->pw_gid == gid)
            (user->pw_uid == ::geteuid() ? bMember : bOthers) = true;
    ::endpwent();
    return bMember && !bOthers;
}

// The rule a folder on the way must pass.
bool trusted(const struct stat& st, bool bOwn) {
    const uid_t me = ::geteuid();
    if (bOwn ? st.st_uid != me : st.st_uid != me && st.st_uid != 0)
        return false;
    if (!(st.st_mode & (S_IWGRP | S_IWOTH)))
        return true;
    if (!bOwn && (st.st_mode & S_ISVTX) && st.st_uid == 0)
        return true;
    return !(st.st_mode & S_IWOTH) && st.st_uid == me && privateGroup(st.st_gid);
}

void plant(Input& in, const fs::path& at, const fs::path& targets, bool bRoot) {
    const std::uint8_t how = in.byte();
    const mode_t mode = MODES[(how >> 3) % std::size(MODES)];
    switch (how % 6) {
    case 0:
    case 1: // missing: this level and all below it are made by the walk, or refuse it
        return;
    case 2:
    case 3:
        ::mkdir(at.c_str(), 0700);
        break;
    case 4: { // a link: to a target folder, to itself, or relative to one above
        const std::uint8_t to = in.byte();
        std::string target;
        if (to % 4 == 0)
            target = at.filename().string();
        else if (to % 4 == 1)
            target = "../" + at.parent_path().filename().string();
        else
            target = (targets / ("t" + std::to_string(to % TARGETS))).string();
        ::symlink(target.c_str(), at.c_str());
        if (bRoot && (to & 0x80))
            ::lchown(at.c_str(), 65534, 65534);
        return;
    }
    default: {
        if (FILE* f = std::fopen(at.c_str(), "w"))
            std::fclose(f);
        break;
    }
    }
    if (bRoot && (how & 0x40))
        ::chown(at.c_str(), 65534, 65534);
    ::chmod(at.c_str(), mode);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64)
        return 0;
    Input in{data, size};
    const bool bRoot = ::geteuid() == 0;
    const fs::path base = fs::path(scratchFolder()) / "walk";
    std::error_code ignored;
    // A folder left 0500 or another user's would stop the removal.
    for (auto it = fs::recursive_directory_iterator(base, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        if (!it->is_symlink(ignored) && it->is_directory(ignored))
            ::chmod(it->path().c_str(), 0700);
    fs::remove_all(base, ignored);
    fs::create_directories(base / "targets");
    ::chmod(base.c_str(), 0700);

    for (int t = 0; t < TARGETS; ++t) {
        const fs::path target = base / "targets" / ("t" + std::to_string(t));
        ::mkdir(target.c_str(), 0700);
        const std::uint8_t how = in.byte();
        if (bRoot && (how & 0x40))
            ::chown(target.c_str(), 65534, 65534);
        ::chmod(target.c_str(), MODES[how % std::size(MODES)]);
    }
    // The chain's kinds never go back: what must exist, then what may be
    // made, then the program's own, as the data folder's chains are.
    std::vector<FolderLevel> levels = levelsOf(base.string(), LevelKind::Existing);
    const std::uint8_t split = in.byte();
    const int firstMakeable = split % (LEVELS + 1);
    const int firstOwn = firstMakeable + (split / 8) % (LEVELS + 1 - firstMakeable);
    fs::path at = base;
    for (int i = 0; i < LEVELS; ++i) {
        at /= "l" + std::to_string(i);
        struct stat parent {};
        if (i == 0 || ::lstat(at.parent_path().c_str(), &parent) == 0)
            plant(in, at, base / "targets", bRoot);
        const LevelKind kind = i >= firstOwn ? LevelKind::Own
                               : i >= firstMakeable ? LevelKind::Makeable
                                                    : LevelKind::Existing;
        levels.push_back({at.filename().string(), kind});
    }
    const bool bCreate = in.byte() & 1;

    const std::map<std::string, Entry> before = snapshot(base);
    const int descriptors = openDescriptors();
    FolderWalk walk = walkToFolder(levels, bCreate);
    if (walk.fd >= 0) {
        if (!walk.refusal.empty() || walk.bMissing)
            __builtin_trap();
        // Every folder of its real path, from the root down, passes the rule;
        // the last levels (the program's own) are the user's alone.
        std::vector<std::string> names;
        for (const FolderLevel& level : levelsOf(walk.path, LevelKind::Existing))
            names.push_back(level.name);
        std::string prefix;
        for (std::size_t i = 0; i <= names.size(); ++i) {
            if (i > 0)
                prefix += "/" + names[i - 1];
            struct stat st {};
            if (::lstat(prefix.empty() ? "/" : prefix.c_str(), &st) != 0 || S_ISLNK(st.st_mode) ||
                !S_ISDIR(st.st_mode) || !trusted(st, false))
                __builtin_trap();
        }
        struct stat opened {}, named {};
        if (::fstat(walk.fd, &opened) != 0 || ::stat(walk.path.c_str(), &named) != 0 ||
            opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
            __builtin_trap();
        if (firstOwn < LEVELS && (!trusted(opened, true) || (opened.st_mode & 077)))
            __builtin_trap();
        ::close(walk.fd);
    } else {
        if (walk.refusal.empty() == !walk.bMissing)
            __builtin_trap(); // exactly one of the two
        // Nothing made; at most a folder of ours made private on the way.
        const std::map<std::string, Entry> after = snapshot(base);
        if (after.size() != before.size())
            __builtin_trap();
        for (const auto& [path, entry] : before) {
            auto found = after.find(path);
            if (found == after.end())
                __builtin_trap();
            Entry tightened = entry;
            tightened.mode = (entry.mode & ~07777) | 0700;
            if (!(found->second == entry) && !(found->second == tightened))
                __builtin_trap();
        }
    }
    if (!bCreate && snapshot(base).size() != before.size())
        __builtin_trap(); // a look without making made something
    if (openDescriptors() != descriptors)
        __builtin_trap();
    return 0;
}
