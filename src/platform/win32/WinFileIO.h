#pragma once
// POSIX file calls behind the engine's file classes. A path inside the held
// data folder is opened, made, renamed and removed relative to its
// descriptor (resolveInHeldFolder, WinDataFolder.h); any other path as it
// stands.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Opens path for binary reading only when it is a regular file (a folder,
// device or pipe is refused without blocking). On success *pSize receives its
// length. Null on any failure.
std::FILE* openRegularFileForReading(const char* path, std::int64_t* pSize);

// What openOwnFileForReading found at its path.
enum class FileOpenState {
    Opened,
    Missing,      // nothing there
    SymbolicLink, // a link, not followed
    NotRegular,   // a folder, device, pipe or socket
    Failed,       // there, but the system refused it (permissions, I/O)
};

// openRegularFileForReading for the user's own files, which must be kept
// when they do not open: a symbolic link at path is not followed, and
// *pState says what stopped the open (with the errno in *pError when the
// system refused it).
std::FILE* openOwnFileForReading(const char* path, std::int64_t* pSize, FileOpenState* pState, int* pError);

// Makes count bytes at data the whole content of path so that no failure or
// power cut can leave less than the old file or the new one: the bytes go
// into a fresh file beside it (a unique name, created exclusively, mode 0600,
// nothing at that name followed), which is synced to the disk and renamed
// over path, and the folder is synced so the rename lasts too. Whatever lies
// at any other name beside path is never opened. False with the errno in
// *pError when the content was not replaced; path is then as it was and the
// fresh file is gone.
bool replaceFileContents(const char* path, const void* data, std::size_t count, int* pError);

// How openOwnFile treats a file already at its path.
enum class OwnWrite {
    Truncate,  // emptied
    Append,    // written after its end
    Exclusive, // not opened at all: the open fails with EEXIST
};

// The one way the program opens a file of its own for writing: a symbolic
// link at path is not followed (the open fails with ELOOP), and anything
// but a regular file is refused without blocking (EINVAL). A new file is
// made with mode 0600 when bPrivate (the files of the data folder, which
// are the user's alone), else 0666 less the umask (archives and other build
// output that others may read). The descriptor (close-on-exec, blocking) or
// -1 with errno set; the file is emptied only once it proved a regular file.
// A private file of the user's that others may read is made 0600 first;
// *pLooserMode (when given) then receives the mode it had, else 0.
int openOwnFile(const char* path, OwnWrite how, bool bPrivate, unsigned* pLooserMode = nullptr);
// openOwnFile as a binary stdio stream; null with errno set.
std::FILE* openOwnFileForWriting(const char* path, OwnWrite how, bool bPrivate, unsigned* pLooserMode = nullptr);

// What lies at the name of one of the user's private files (the log, the
// crash files), looked at without following a link.
enum class OwnFileState {
    Missing,
    Regular,      // the user's own file
    SymbolicLink, // never written through
    NotRegular,   // a folder, pipe, socket or device
    Foreign,      // a file of another user
};
struct OwnFileCheck {
    OwnFileState state = OwnFileState::Missing;
    unsigned mode = 0;       // its mode as found
    bool bTightened = false; // a Regular one that others could read, made 0600
};
// Looks at path and makes the user's own file there private (0600) when
// others may read it.
OwnFileCheck checkOwnFile(const char* path);

// The leftovers of replaceFileContents runs that never finished (the process
// died between creating its fresh file and renaming it): in folder, every
// regular file owned by this user whose name is exactly "<name>.tmp-" and
// six characters of the unique part, for one of names, is removed. Nothing
// else is touched. The names removed, in no set order.
std::vector<std::string> removeReplacementLeftovers(const std::string& folder, const std::vector<std::string>& names);

// Renames from to to only when nothing is at to; false with the errno in
// *pError otherwise (EEXIST when something is).
bool renameWithoutReplacing(const char* from, const char* to, int* pError);
