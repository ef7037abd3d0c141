/*
 * Looks up system accounts and changes the ids the process runs under. switchTo is one-way: it
 * sets real, effective and saved ids, so nothing is left to return to. BorrowedOwner changes only
 * the effective ids, and the saved root id is what lets its destructor undo that.
 */
#include "server/PrivilegeDrop.h"

#include <cstdio>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// A passwd entry may hold null strings, which std::string cannot be built from.
Account fromEntry(const passwd& entry) {
    return Account{entry.pw_name ? entry.pw_name : "", entry.pw_uid, entry.pw_gid, entry.pw_dir ? entry.pw_dir : ""};
}

} // namespace

bool PrivilegeDrop::isRoot() { return geteuid() == 0; }

std::optional<Account> PrivilegeDrop::lookup(const std::string& name, std::string& error) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    const int result = getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
    if (result != 0 || found == nullptr) {
        error = "no user named '" + name + "'";
        return std::nullopt;
    }
    return fromEntry(entry);
}

Account PrivilegeDrop::current() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return fromEntry(entry);
    // An id without a passwd entry, as containers often have, still gets an account, with name and
    // home empty.
    Account account;
    account.uid = geteuid();
    account.gid = getegid();
    return account;
}

bool PrivilegeDrop::switchTo(const Account& account, std::string& error) {
    if (account.uid == 0) {
        error = "--user names root; the server never serves as root";
        return false;
    }
    if (!isRoot()) {
        // Already being the wanted user counts as success, with the groups left as they are.
        if (geteuid() == account.uid)
            return true;
        error = "only root can switch to the user '" + account.name + "'";
        return false;
    }
    // Groups go first: once the user id is given up, the process may no longer change them.
    const gid_t groups[] = {account.gid};
    if (setgroups(1, groups) != 0) {
        error = reason("setgroups");
        return false;
    }
    if (setresgid(account.gid, account.gid, account.gid) != 0) {
        error = reason("setgid");
        return false;
    }
    if (setresuid(account.uid, account.uid, account.uid) != 0) {
        error = reason("setuid");
        return false;
    }
    // Root must be gone for good, the saved ids too.
    if (setuid(0) == 0 || seteuid(0) == 0 || geteuid() != account.uid || getegid() != account.gid) {
        error = "root could be taken back after switching to '" + account.name + "'";
        return false;
    }
    return true;
}

BorrowedOwner::BorrowedOwner(const std::string& folder) {
    struct stat status {};
    if (!PrivilegeDrop::isRoot() || stat(folder.c_str(), &status) != 0 || status.st_uid == 0)
        return;
    // The group changes while the effective user is still root, which setegid needs here.
    if (setegid(status.st_gid) != 0)
        return;
    if (seteuid(status.st_uid) != 0) {
        // Root takes its own group back; should even that fail, say so
        // rather than go on under a group nobody chose.
        if (setegid(0) != 0)
            std::perror("tovmira-server: taking back root's group");
        return;
    }
    bBorrowed = true;
}

BorrowedOwner::~BorrowedOwner() {
    if (!bBorrowed)
        return;
    // The user comes back first, since only root may then take the group back.
    if (seteuid(0) != 0 || setegid(0) != 0)
        return;
}
