/*
 * Opens, replaces, renames and removes files relative to a folder descriptor, which is the held
 * data folder's when resolveInHeldFolder finds the path inside it. Streams and write descriptors
 * are handed out only after fstat shows a regular file. A replacement is written to a fresh file
 * beside the old one and renamed over it, and removeReplacementLeftovers recognises files left by
 * interrupted replacements from the same name pattern. Failures reach the caller through errno, a
 * state or an error parameter.
 */
#include "platform/win32/WinFileIO.h"

#include "platform/win32/WinDataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name of a replacement's fresh file: the file's name, this, and six
// characters of [A-Za-z0-9] in place of the X's.
constexpr char REPLACEMENT_SUFFIX[] = ".tmp-XXXXXX";
constexpr std::size_t UNIQUE_PART = 6;

// The stream of a descriptor opened non-blocking, once it proved a regular
// file; null (and the descriptor closed) otherwise.
std::FILE* regularStream(int fd, std::int64_t* pSize, bool* pRegular) {
    // Judging the descriptor instead of the path means the file checked is the very one that will
    // be read.
    struct stat st {};
    *pRegular = false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    *pRegular = true;
    // O_NONBLOCK kept a FIFO from blocking the open; it has no effect on the
    // regular files that get here.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // From here the stream owns the descriptor, and fclose closes both.
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    if (pSize)
        *pSize = static_cast<std::int64_t>(st.st_size);
    return f;
}

bool writeAll(int fd, const void* data, std::size_t count) {
    const char* at = static_cast<const char*>(data);
    while (count > 0) {
        ssize_t written = ::write(fd, at, count);
        // A signal arrived before any byte was written, so the same range is tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of zero bytes sets no errno; EIO gives the caller a reason to report.
            if (written == 0)
                errno = EIO;
            return false;
        }
        // A write may take only part: if 4 of 10 bytes go out, the next round starts at byte 4
        // with 6 left.
        at += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// A file's folder opened for the *at calls, and the file's name in it: the
// held data folder's descriptor for a file inside it, else the folder the
// path names (closed by the destructor).
class FolderOf {
public:
    explicit FolderOf(const char* path) {
        const AtPath at = resolveInHeldFolder(path);
        // The held descriptor is only borrowed: bOwned stays false, so the destructor leaves the
        // data folder open for the rest of the run.
        if (at.dirFd != AT_FDCWD) {
            fd = at.dirFd;
            name = at.name;
            return;
        }
        const std::string whole = path;
        const std::size_t slash = whole.find_last_of('/');
        // "a.sav" gives folder "." , "/a.sav" gives "/", and "/x/y/a.sav" gives "/x/y"; the name
        // is "a.sav" each time.
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
        name = slash == std::string::npos ? whole : whole.substr(slash + 1);
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bOwned = fd >= 0;
    }
    // A copy would close the same descriptor a second time.
    FolderOf(const FolderOf&) = delete;
    FolderOf& operator=(const FolderOf&) = delete;
    ~FolderOf() {
        if (bOwned)
            ::close(fd);
    }
    int fd = -1;
    std::string name;

private:
    bool bOwned = false;
};

// A fresh file "<name>.tmp-" and six characters of [A-Za-z0-9] in folder,
// made exclusively with mode 0600 (a link or file at a name it picks makes it
// pick another). The descriptor, or -1 with errno set.
int makeReplacement(int folder, const std::string& name, std::string* pTemporary) {
    static constexpr char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Keeps only ".tmp-": the array holds 11 characters and a terminator, and 12 - 1 - 6 = 5.
    const std::string stem = name + std::string(REPLACEMENT_SUFFIX, sizeof REPLACEMENT_SUFFIX - 1 - UNIQUE_PART);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = stem;
        // The - 1 leaves the terminator out of the draw, so the index runs from 0 to 61.
        for (std::size_t i = 0; i < UNIQUE_PART; ++i)
            temporary += LETTERS[arc4random_uniform(sizeof LETTERS - 1)];
        int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *pTemporary = temporary;
            return fd;
        }
        // Only a taken name is worth another try; other errors would not go away with a different
        // name.
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

std::FILE* openRegularFileForReading(const char* path, std::int64_t* pSize) {
    const AtPath at = resolveInHeldFolder(path);
    // Links are followed here, unlike in openOwnFileForReading. O_NONBLOCK lets the open of a FIFO
    // without a writer return at once, and regularStream then turns it away.
    int fd = ::openat(at.dirFd, at.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    bool bRegular = false;
    return regularStream(fd, pSize, &bRegular);
}

std::FILE* openOwnFileForReading(const char* path, std::int64_t* pSize, FileOpenState* pState, int* pError) {
    *pError = 0;
    const AtPath at = resolveInHeldFolder(path);
    struct stat st {};
    // Looking at the name first tells a link from other kinds of file, and avoids opening a device
    // or FIFO just to reject it.
    if (::fstatat(at.dirFd, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        *pError = errno;
        *pState = errno == ENOENT ? FileOpenState::Missing : FileOpenState::Failed;
        return nullptr;
    }
    if (S_ISLNK(st.st_mode)) {
        *pState = FileOpenState::SymbolicLink;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        *pState = FileOpenState::NotRegular;
        return nullptr;
    }
    // The name may have changed since the look above, so O_NOFOLLOW makes a link put there
    // meanwhile fail with ELOOP.
    int fd = ::openat(at.dirFd, at.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        *pError = errno;
        // Replaced between the two looks: say what it is now.
        *pState = errno == ELOOP ? FileOpenState::SymbolicLink
                  : errno == ENOENT ? FileOpenState::Missing
                                    : FileOpenState::Failed;
        return nullptr;
    }
    bool bRegular = false;
    // bRegular separates the two null results: still false means the file was turned away, true
    // means no stream could be made for a regular file.
    std::FILE* f = regularStream(fd, pSize, &bRegular);
    *pError = f || !bRegular ? 0 : errno;
    *pState = f ? FileOpenState::Opened : bRegular ? FileOpenState::Failed : FileOpenState::NotRegular;
    return f;
}

bool replaceFileContents(const char* path, const void* data, std::size_t count, int* pError) {
    // One descriptor serves the temporary file, the rename and the clean-up, so all three act in
    // the same folder even if its path is renamed meanwhile.
    FolderOf folder(path);
    if (folder.fd < 0) {
        *pError = errno;
        return false;
    }
    std::string temporary;
    int fd = makeReplacement(folder.fd, folder.name, &temporary);
    if (fd < 0) {
        *pError = errno;
        return false;
    }
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // an incomplete file.
    bool ok = writeAll(fd, data, count) && ::fsync(fd) == 0;
    // Saved now because the close and unlinkat below may overwrite errno.
    int error = ok ? 0 : errno;
    // Some file systems report a failed write only at close. An earlier error is kept, as it came
    // first.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // The rename swaps the name in one step, so a reader finds either the old contents or the new.
    // A link at that name is itself replaced, not followed, and the result has the fresh file's
    // mode 0600.
    if (ok && ::renameat(folder.fd, temporary.c_str(), folder.fd, folder.name.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    // Up to a successful rename the old file is untouched, so dropping the temporary file undoes
    // everything.
    if (!ok) {
        ::unlinkat(folder.fd, temporary.c_str(), 0);
        *pError = error;
        return false;
    }
    // Some file systems cannot sync a folder; the rename has happened either way.
    ::fsync(folder.fd);
    *pError = 0;
    return true;
}

bool renameWithoutReplacing(const char* from, const char* to, int* pError) {
    const AtPath source = resolveInHeldFolder(from);
    const AtPath target = resolveInHeldFolder(to);
    // With this flag the kernel checks and renames in one step, and an existing target gives
    // EEXIST.
    if (::renameat2(source.dirFd, source.name.c_str(), target.dirFd, target.name.c_str(), RENAME_NOREPLACE) == 0) {
        *pError = 0;
        return true;
    }
    *pError = errno;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: look first, then rename.
    struct stat st {};
    // The link itself is looked at, so even one that points nowhere counts as a taken name.
    if (::fstatat(target.dirFd, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        *pError = EEXIST;
        return false;
    }
    if (::renameat(source.dirFd, source.name.c_str(), target.dirFd, target.name.c_str()) != 0) {
        *pError = errno;
        return false;
    }
    *pError = 0;
    return true;
}

// Returns a descriptor the caller must close, or -1 with errno set. pLooserMode gets the old mode
// only when it was tightened: 0644 & 077 is 044, so a private file of the user's becomes 0600 and
// 0644 is reported; otherwise it gets 0.
int openOwnFile(const char* path, OwnWrite how, bool bPrivate, unsigned* pLooserMode) {
    if (pLooserMode)
        *pLooserMode = 0;
    // O_TRUNC is left out on purpose: truncation waits until the file has passed the checks below.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    if (how == OwnWrite::Exclusive)
        flags |= O_EXCL;
    if (how == OwnWrite::Append)
        flags |= O_APPEND;
    const AtPath at = resolveInHeldFolder(path);
    // The mode counts only when this call makes the file, and the umask still applies; an existing
    // file keeps its own mode until the fchmod below.
    int fd = ::openat(at.dirFd, at.name.c_str(), flags, bPrivate ? 0600 : 0666);
    if (fd < 0)
        return -1;
    struct stat st {};
    const bool bStat = ::fstat(fd, &st) == 0;
    if (!bStat || !S_ISREG(st.st_mode)) {
        // A successful fstat leaves no error to pass on, so a file of the wrong kind is reported
        // as EINVAL.
        int error = bStat ? EINVAL : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    // A private file left open to others (an older run, a copy by hand) is
    // made the user's alone before anything is written to it.
    if (bPrivate && (st.st_mode & 077) && st.st_uid == ::geteuid() && ::fchmod(fd, 0600) == 0 && pLooserMode)
        *pLooserMode = static_cast<unsigned>(st.st_mode & 07777);
    int status = ::fcntl(fd, F_GETFL);
    // Truncation comes last, so a file refused earlier keeps its contents.
    if ((status >= 0 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) ||
        (how == OwnWrite::Truncate && ::ftruncate(fd, 0) != 0)) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::FILE* openOwnFileForWriting(const char* path, OwnWrite how, bool bPrivate, unsigned* pLooserMode) {
    int fd = openOwnFile(path, how, bPrivate, pLooserMode);
    if (fd < 0)
        return nullptr;
    // Unlike fopen, fdopen does not truncate for "wb"; openOwnFile has already done what the mode
    // asks.
    std::FILE* f = ::fdopen(fd, how == OwnWrite::Append ? "ab" : "wb");
    if (!f) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return f;
}

std::vector<std::string> removeReplacementLeftovers(const std::string& folder,
                                                    const std::vector<std::string>& names) {
    std::vector<std::string> removed;
    // When folder is the held folder this gives ".", and the openat below makes a separate
    // descriptor, so reading and closing the listing leaves the held one alone.
    const AtPath at = resolveInHeldFolder(folder);
    int folderFd = ::openat(at.dirFd, at.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return removed;
    // The listing takes over folderFd, which closedir closes; until then it still serves the *at
    // calls in the loop.
    DIR* entries = ::fdopendir(folderFd);
    if (!entries) {
        ::close(folderFd);
        return removed;
    }
    const std::size_t stem = sizeof REPLACEMENT_SUFFIX - 1 - UNIQUE_PART;
    auto isLeftover = [&](const std::string& entry) {
        for (const std::string& name : names) {
            // For the name "a.sav" an entry must have 5 + 5 + 6 = 16 characters and start with
            // "a.sav.tmp-", as "a.sav.tmp-k3Zp09" does.
            if (entry.size() != name.size() + stem + UNIQUE_PART ||
                entry.compare(0, name.size() + stem, name + std::string(REPLACEMENT_SUFFIX, stem)) != 0)
                continue;
            bool bUnique = true;
            // These ranges must match LETTERS in makeReplacement, or real leftovers would be
            // passed over.
            for (std::size_t i = name.size() + stem; i < entry.size(); ++i)
                bUnique = bUnique && ((entry[i] >= '0' && entry[i] <= '9') || (entry[i] >= 'A' && entry[i] <= 'Z') ||
                                      (entry[i] >= 'a' && entry[i] <= 'z'));
            if (bUnique)
                return true;
        }
        return false;
    };
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (!isLeftover(name))
            continue;
        struct stat st {};
        // A fitting name is not enough: links, folders and other users' files stay where they are.
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        // Only files that really went are reported; one that cannot be removed is skipped without
        // an error.
        if (::unlinkat(folderFd, name.c_str(), 0) == 0)
            removed.push_back(name);
    }
    ::closedir(entries);
    return removed;
}

// Judges the name without following a link, and changes the mode only of a regular file that
// belongs to the user. When the name cannot be looked up, the result keeps its default values.
OwnFileCheck checkOwnFile(const char* path) {
    OwnFileCheck check;
    const AtPath at = resolveInHeldFolder(path);
    struct stat st {};
    if (::fstatat(at.dirFd, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return check;
    // Taken before any tightening, so a file changed from 0644 to 0600 is still reported as 0644.
    check.mode = static_cast<unsigned>(st.st_mode & 07777);
    if (S_ISLNK(st.st_mode)) {
        check.state = OwnFileState::SymbolicLink;
    } else if (!S_ISREG(st.st_mode)) {
        check.state = OwnFileState::NotRegular;
    } else if (st.st_uid != ::geteuid()) {
        check.state = OwnFileState::Foreign;
    } else {
        check.state = OwnFileState::Regular;
        // The folder is the user's own, so the name still is this file.
        check.bTightened = (st.st_mode & 077) && ::fchmodat(at.dirFd, at.name.c_str(), 0600, 0) == 0;
    }
    return check;
}
