#pragma once
// The data folder's walk and its hold. The walk opens a folder one level at a
// time from the root, each level with O_DIRECTORY | O_NOFOLLOW through
// openat, and trusts it only when every folder on the way may be trusted:
// owned by this user or by root, and writable by nobody else unless it has
// the sticky bit and belongs to root (so nobody else can rename a level away
// and put one of theirs in its place). A folder of the user's that only its
// group may write to is the user's alone when that group is the user's
// private group (named as the user, the user its only member). A symbolic
// link on the way is judged by its target; the folder that holds the link
// was judged before it. In a folder with the sticky bit that others may
// write to, a link is followed only when it is the user's or the folder
// owner's (the kernel's protected_symlinks rule): anyone else could point it
// elsewhere at any time. Every level is judged before anything is made below
// it, so a refused walk makes nothing.
//
// The folder a walk found is then held open for the whole run: every file of
// the data folder is opened, made, renamed and removed relative to that
// descriptor (resolveInHeldFolder, which the file layer calls for every path
// it is given), so renaming or replacing a folder above it while the game
// runs cannot send a save anywhere else. Main thread only.
#include <string>
#include <vector>

// How the walk treats one level of the chain.
enum class LevelKind {
    Existing, // must be there; a link is followed and its target judged
    Makeable, // made (mode 0700) when missing; a link is followed
    // The program's own levels: made when missing, never a link, owned by
    // this user and nobody else's to write. One that others may read or
    // enter is made private (0700), with a note.
    Own,
};

struct FolderLevel {
    std::string name; // one name, without '/'; "." and ".." as in a path
    LevelKind kind;
};

// What a walk found.
struct FolderWalk {
    // The folder, open for reading, close-on-exec; -1 when missing or refused.
    int fd = -1;
    // The folder's absolute path with every link on the way resolved.
    std::string path;
    // Without bCreate: a level is not there (nothing to open, nothing wrong).
    bool bMissing = false;
    // Why the folder cannot be used: the folder at fault and what is wrong
    // with it ("/home/a belongs to another user (user id 1001)"); empty when
    // it can.
    std::string refusal;
    // What the walk changed, for the log ("Made ... private to the user").
    std::vector<std::string> notes;
};

// Walks from the root through levels. With bCreate the missing Makeable and
// Own levels are made (0700), a missing Existing one refuses the walk, and the
// folder found must take a file (a small one is written, synced and
// dropped), or the walk is refused with the system's reason (a read-only or
// full file system). Without bCreate nothing is made or written and a missing
// level gives bMissing.
FolderWalk walkToFolder(const std::vector<FolderLevel>& levels, bool bCreate);

// The names of a path, as levels of the given kind ("/a//b/" gives a, b).
std::vector<FolderLevel> levelsOf(const std::string& path, LevelKind kind);

// The home folder the password database gives this user; empty when none.
std::string passwordDatabaseHome();

// Holds fd (from walkToFolder) as the data folder at path, for the rest of the
// process; a folder held before is closed. fd -1 lets go of it.
void holdDataFolder(int fd, const std::string& path);
// The held folder's descriptor, or -1.
int heldDataFolder();
// The held folder's path without a trailing '/', or empty.
const std::string& heldDataFolderPath();
// Whether the held folder has been removed (not renamed: a folder renamed
// away is still the one to write to).
bool heldDataFolderRemoved();

// Where the file layer opens path: a file directly inside the held folder
// (the held path, one or more '/', and one name that is not "." or "..") is
// its name relative to the held descriptor; the held folder itself is "."
// there. Anything else is path itself, relative to the current folder
// (AT_FDCWD).
struct AtPath {
    int dirFd;
    std::string name;
};
AtPath resolveInHeldFolder(const std::string& path);
