#pragma once
// The server never serves as root. Started as root it needs --user NAME:
// main binds the port, then switchTo gives up root for good (the account's
// group alone, then its group id, then its user id, and checks that root
// cannot be taken back) before the store is opened. The command-line
// subcommands that read the store as root borrow the data folder owner's
// ids instead (BorrowedOwner), so that no file the database makes belongs
// to root, and take root back to write their output. Main thread only,
// before any other thread exists.
#include <optional>
#include <string>
#include <sys/types.h>

struct Account {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string home;
};

class PrivilegeDrop {
public:
    static bool isRoot();
    // The account of name, or nothing with the reason in error.
    static std::optional<Account> lookup(const std::string& name, std::string& error);
    // The account running now.
    static Account current();
    // Becomes account for good; false with the reason in error.
    static bool switchTo(const Account& account, std::string& error);
};

// While it lives, the effective ids are those of the folder's owner (when
// running as root and the folder is not root's); then root's again.
class BorrowedOwner {
public:
    explicit BorrowedOwner(const std::string& folder);
    ~BorrowedOwner();
    BorrowedOwner(const BorrowedOwner&) = delete;
    BorrowedOwner& operator=(const BorrowedOwner&) = delete;

    bool bBorrowed = false;
};
