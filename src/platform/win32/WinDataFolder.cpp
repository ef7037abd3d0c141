#include "platform/win32/WinDataFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one path.
constexpr int MAX_LINKS = 40;
constexpr int MAX_PASSES = 4096;
// The probe's size: enough for a file system that has no room to say so.
constexpr std::size_t PROBE_BYTES = 4096;

int held = -1;
std::string heldPath;

std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// A user as the password database gives it; bFound false when it has none.
struct UserEntry {
    bool bFound = false;
    std::string name;
    std::string home;
};

// One entry of the password or group database through its reentrant call
// (getpwuid_r, getgrgid_r), with a buffer grown until the entry fits; null
// when there is none. The entry's texts lie in buffer.
template <class Entry, class Key>
Entry* lookUp(int (*call)(Key, Entry*, char*, std::size_t, Entry**), Key key, int sizeName, Entry& entry,
              std::vector<char>& buffer) {
    const long size = ::sysconf(sizeName);
    buffer.assign(static_cast<std::size_t>(size > 0 ? size : 16384), '\0');
    Entry* found = nullptr;
    while (call(key, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 24))
        buffer.resize(buffer.size() * 2);
    return found;
}

UserEntry userEntry(uid_t uid) {
    UserEntry user;
    struct passwd entry {};
    std::vector<char> buffer;
    const struct passwd* found = lookUp(::getpwuid_r, uid, _SC_GETPW_R_SIZE_MAX, entry, buffer);
    if (!found)
        return user;
    user.bFound = true;
    user.name = found->pw_name ? found->pw_name : "";
    user.home = found->pw_dir ? found->pw_dir : "";
    return user;
}

// A group as the group database gives it: its name and its listed members.
struct GroupEntry {
    bool bFound = false;
    gid_t gid = 0;
    std::string name;
    std::vector<std::string> members;
};

GroupEntry groupEntry(gid_t gid) {
    GroupEntry group;
    group.gid = gid;
    struct group entry {};
    std::vector<char> buffer;
    const struct group* found = lookUp(::getgrgid_r, gid, _SC_GETGR_R_SIZE_MAX, entry, buffer);
    if (!found)
        return group;
    group.bFound = true;
    group.name = found->gr_name ? found->gr_name : "";
    for (char** member = found->gr_mem; member && *member; ++member)
        group.members.push_back(*member);
    return group;
}

// Whether the group is the user's private group: named as the user, and the
// user its only member, whether listed in the group or holding it as the
// primary group in the password database. With a umask of 002 (the default
// of several distributions) every folder a user makes is writable by that
// group, and so still by nobody else; Debian's OpenSSH trusts a home on the
// same terms. Reads the whole password database: main thread only.
bool isPrivateGroupOf(uid_t uid, const GroupEntry& group) {
    const UserEntry user = userEntry(uid);
    if (!group.bFound || !user.bFound || user.name.empty() || group.name != user.name)
        return false;
    bool bMember = false;
    for (const std::string& member : group.members) {
        if (member != user.name)
            return false;
        bMember = true;
    }
    bool bOthers = false;
    ::setpwent();
    while (const struct passwd* entry = ::getpwent()) {
        if (entry->pw_gid != group.gid)
            continue;
        if (entry->pw_uid == uid)
            bMember = true;
        else
            bOthers = true;
    }
    ::endpwent();
    return bMember && !bOthers;
}

// Why a folder on the way cannot be trusted, or empty.
std::string distrust(const struct stat& st, LevelKind kind) {
    const uid_t me = ::geteuid();
    if (kind == LevelKind::Own ? st.st_uid != me : st.st_uid != me && st.st_uid != 0)
        return "belongs to another user (user id " + std::to_string(st.st_uid) + ")";
    if (!(st.st_mode & (S_IWGRP | S_IWOTH)))
        return "";
    // A shared folder such as /tmp: its sticky bit keeps each user's entries
    // their own, but only root's word on that can be trusted.
    if (kind != LevelKind::Own && (st.st_mode & S_ISVTX) && st.st_uid == 0)
        return "";
    if (!(st.st_mode & S_IWOTH)) {
        // Writable by its group only: no one else's when that group is the
        // user's own private group.
        const GroupEntry group = groupEntry(st.st_gid);
        if (st.st_uid == me && isPrivateGroupOf(me, group))
            return "";
        const std::string named = group.bFound ? group.name : "(group id " + std::to_string(st.st_gid) + ")";
        return "can be written by the other members of its group " + named + " (mode " + modeText(st.st_mode) +
               ")";
    }
    std::string reason = "can be written by other users (mode " + modeText(st.st_mode) + ")";
    if (kind != LevelKind::Own && (st.st_mode & S_ISVTX))
        reason += " and does not belong to root";
    return reason;
}

// Why a link in the folder may not be followed, or empty. In a folder that
// others may write to and that has the sticky bit, anyone may plant a link
// and point it anywhere at any time; the kernel's protected_symlinks rule
// follows such a link only for its owner or the folder's, and so does the
// walk.
std::string distrustLink(const struct stat& folder, const struct stat& link) {
    if (!(folder.st_mode & S_ISVTX) || !(folder.st_mode & (S_IWGRP | S_IWOTH)))
        return "";
    if (link.st_uid == ::geteuid() || link.st_uid == folder.st_uid)
        return "";
    return "is a symbolic link of another user (user id " + std::to_string(link.st_uid) +
           ") in a folder shared with the sticky bit";
}

// Writes, syncs and drops a small file in the folder: a folder on a
// read-only or full file system fails here with the system's reason.
int probeWrite(int fd) {
    int probe = ::openat(fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    std::string named;
    if (probe < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT)) {
        // A file system without unnamed files: a fresh name, removed at once.
        for (int attempt = 0; attempt < 100 && probe < 0; ++attempt) {
            named = ".probe-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
            probe = ::openat(fd, named.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (probe < 0 && errno != EEXIST)
                break;
        }
    }
    if (probe < 0)
        return errno;
    const char zeros[PROBE_BYTES] = {};
    int error = 0;
    std::size_t done = 0;
    while (done < sizeof zeros && error == 0) {
        ssize_t put = ::write(probe, zeros + done, sizeof zeros - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            error = put < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(put);
    }
    if (error == 0 && ::fsync(probe) != 0 && errno != EINVAL)
        error = errno;
    if (::close(probe) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (!named.empty())
        ::unlinkat(fd, named.c_str(), 0);
    return error;
}

// The open levels of a walk: the root first, each with its resolved name.
class OpenLevels {
public:
    OpenLevels() = default;
    OpenLevels(const OpenLevels&) = delete;
    OpenLevels& operator=(const OpenLevels&) = delete;
    ~OpenLevels() { popTo(0); }
    void push(int fd, const std::string& name) {
        fds.push_back(fd);
        names.push_back(name);
    }
    void popTo(std::size_t count) {
        while (fds.size() > count) {
            ::close(fds.back());
            fds.pop_back();
            names.pop_back();
        }
    }
    int top() const { return fds.back(); }
    std::size_t size() const { return fds.size(); }
    std::string path() const {
        std::string p;
        for (std::size_t i = 1; i < names.size(); ++i)
            p += "/" + names[i];
        return p.empty() ? "/" : p;
    }

private:
    std::vector<int> fds;
    std::vector<std::string> names;
};

} // namespace

std::vector<FolderLevel> levelsOf(const std::string& path, LevelKind kind) {
    std::vector<FolderLevel> levels;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > at)
            levels.push_back({path.substr(at, slash - at), kind});
        at = slash + 1;
    }
    return levels;
}

FolderWalk walkToFolder(const std::vector<FolderLevel>& levels, bool bCreate) {
    FolderWalk walk;
    OpenLevels open;
    auto refuse = [&](const std::string& folder, const std::string& reason) {
        walk.refusal = folder + " " + reason;
        return walk;
    };
    int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return refuse("/", std::string("could not be opened: ") + std::strerror(errno));
    open.push(root, "");
    struct stat st {};
    if (::fstat(root, &st) != 0)
        return refuse("/", std::string("could not be opened: ") + std::strerror(errno));
    if (std::string why = distrust(st, LevelKind::Existing); !why.empty())
        return refuse("/", why);

    std::deque<FolderLevel> pending(levels.begin(), levels.end());
    int links = 0;
    // A level made by this walk is opened on the next pass; one that keeps
    // vanishing between the two is given up on.
    int passes = 0;
    while (!pending.empty()) {
        if (++passes > MAX_PASSES)
            return refuse(open.path(), "keeps changing while it is opened");
        const FolderLevel level = pending.front();
        if (level.name.empty() || level.name == ".") {
            pending.pop_front();
            continue;
        }
        if (level.name == "..") {
            // The folder above was judged on the way down.
            if (open.size() > 1)
                open.popTo(open.size() - 1);
            pending.pop_front();
            continue;
        }
        const std::string here = joined(open.path(), level.name);
        const int at = open.top();
        int fd = ::openat(at, level.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            struct stat found {};
            if (::fstatat(at, level.name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(found.st_mode)) {
                    if (level.kind == LevelKind::Own)
                        return refuse(here, "is a symbolic link");
                    struct stat holder {};
                    if (::fstat(at, &holder) != 0)
                        return refuse(open.path(), std::string("could not be opened: ") + std::strerror(errno));
                    if (std::string why = distrustLink(holder, found); !why.empty())
                        return refuse(here, why);
                    if (++links > MAX_LINKS)
                        return refuse(here, "leads through too many symbolic links");
                    std::vector<char> target(static_cast<std::size_t>(found.st_size > 0 ? found.st_size : 255) + 2);
                    ssize_t length = ::readlinkat(at, level.name.c_str(), target.data(), target.size() - 1);
                    if (length <= 0 || static_cast<std::size_t>(length) >= target.size() - 1)
                        return refuse(here, "is a symbolic link that cannot be read");
                    const std::string to(target.data(), static_cast<std::size_t>(length));
                    pending.pop_front();
                    // The target must be there: a link names a folder, it does not ask for one.
                    std::vector<FolderLevel> through = levelsOf(to, LevelKind::Existing);
                    pending.insert(pending.begin(), through.begin(), through.end());
                    if (to[0] == '/')
                        open.popTo(1);
                    continue;
                }
                if (!S_ISDIR(found.st_mode))
                    return refuse(here, "is not a folder");
                return refuse(here, std::string("could not be opened: ") + std::strerror(error));
            }
            if (errno != ENOENT)
                return refuse(here, std::string("could not be opened: ") + std::strerror(errno));
            if (!bCreate) {
                walk.bMissing = true;
                return walk;
            }
            if (level.kind == LevelKind::Existing)
                return refuse(here, "does not exist");
            // Made where it was missing; the next pass opens and judges it
            // like any other (someone may have been quicker).
            if (::mkdirat(at, level.name.c_str(), 0700) != 0 && errno != EEXIST)
                return refuse(here, std::string("could not be made: ") + std::strerror(errno));
            continue;
        }
        open.push(fd, level.name);
        pending.pop_front();
        if (::fstat(fd, &st) != 0)
            return refuse(here, std::string("could not be opened: ") + std::strerror(errno));
        if (std::string why = distrust(st, level.kind); !why.empty())
            return refuse(here, why);
        if (level.kind == LevelKind::Own && (st.st_mode & 077)) {
            // Others may look in, not write: the folder is made the user's
            // alone. Its folder is the user's, so the name is still it.
            const mode_t before = st.st_mode;
            const std::string privately = "could not be made private (mode " + modeText(before) + ")";
            if (::fchmodat(at, level.name.c_str(), 0700, 0) != 0)
                return refuse(here, privately + ": " + std::strerror(errno));
            if (::fstat(fd, &st) != 0)
                return refuse(here, std::string("could not be opened: ") + std::strerror(errno));
            if (st.st_mode & 077)
                return refuse(here, privately + ": it keeps mode " + modeText(st.st_mode));
            walk.notes.push_back("Made " + here + " private to the user (it had mode " + modeText(before) + ").");
        }
    }

    const std::string path = open.path();
    int folder = ::openat(open.top(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return refuse(path, std::string("could not be opened: ") + std::strerror(errno));
    struct stat opened {};
    if (::fstat(folder, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        ::close(folder);
        return refuse(path, "changed while it was opened");
    }
    if (bCreate) {
        if (int error = probeWrite(folder); error != 0) {
            ::close(folder);
            return refuse(path, std::string("cannot be written: ") + std::strerror(error));
        }
    }
    walk.fd = folder;
    walk.path = path;
    return walk;
}

std::string passwordDatabaseHome() { return userEntry(::geteuid()).home; }

void holdDataFolder(int fd, const std::string& path) {
    if (held >= 0 && held != fd)
        ::close(held);
    held = fd;
    heldPath = fd >= 0 ? path : std::string();
    while (heldPath.size() > 1 && heldPath.back() == '/')
        heldPath.pop_back();
}

int heldDataFolder() { return held; }

const std::string& heldDataFolderPath() { return heldPath; }

bool heldDataFolderRemoved() {
    struct stat st {};
    return held >= 0 && ::fstat(held, &st) == 0 && st.st_nlink == 0;
}

AtPath resolveInHeldFolder(const std::string& path) {
    if (held < 0 || path.size() < heldPath.size() || path.compare(0, heldPath.size(), heldPath) != 0)
        return {AT_FDCWD, path};
    std::size_t at = heldPath.size();
    if (at == path.size())
        return {held, "."};
    if (path[at] != '/')
        return {AT_FDCWD, path}; // a neighbour whose name starts the same
    while (at < path.size() && path[at] == '/')
        ++at;
    const std::string name = path.substr(at);
    if (name.empty())
        return {held, "."};
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return {AT_FDCWD, path};
    return {held, name};
}
