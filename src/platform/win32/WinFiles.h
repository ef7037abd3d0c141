#pragma once
// POSIX calls behind the engine's folder and file queries, in the shape of
// the Windows calls they stand for. Paths are byte strings; '/' separates.
// Folders are created private to the user (mode 0700): the data folder holds
// records, logs and crash files, and other accounts have no business there.
#include "platform/win32/WinSync.h"
#include "platform/win32/WinTypes.h"

#include <string>

constexpr int CSIDL_COMMON_APPDATA = 0x0023;

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010u;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080u;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// The application-data folder: $XDG_DATA_HOME when it is an absolute path,
// else $HOME/.local/share. Written into path (size bytes, at least 1) when it
// fits with its terminator; with create, the missing levels are made. FALSE
// when the folder is unknown, does not fit, or cannot be made. Only
// CSIDL_COMMON_APPDATA is known.
BOOL SHGetSpecialFolderPathA(HWND owner, char* path, DWORD size, int csidl, BOOL create);
// Makes one folder (mode 0700). FALSE when it exists already or cannot be
// made; securityAttributes must be null.
BOOL CreateDirectoryA(const char* path, void* securityAttributes);
// Why the folder at path cannot be trusted with the user's files, or empty
// when it can (or when nothing is there). It must be a folder itself, not a
// link to one; owned by this user; writable by nobody else; and when its
// parent folder is writable by others, that parent must have the sticky
// bit, or they could rename the folder away and put one of theirs in its
// place. The text names what is wrong, e.g. "it belongs to another user
// (user id 65534)".
std::string untrustedFolderReason(const char* path);
// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for anything
// else that exists, INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD GetFileAttributesA(const char* path);
// What a directory search reports of the first match.
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes = 0;
    char cFileName[260] = {}; // the name, cut to fit with its NUL
};

// A directory search: the first file or folder that fileName names. Its last
// part may hold the wildcards '*' (any run of characters) and '?' (any one
// character), matched case-sensitively against the names in its folder;
// the folder part is taken as it stands. INVALID_HANDLE_VALUE when nothing
// matches; otherwise a handle to close with FindClose.
HANDLE FindFirstFileA(const char* fileName, WIN32_FIND_DATAA* findData);
BOOL FindClose(HANDLE findFile);
// Copies the bytes of a regular file, replacing the target's content unless
// failIfExists; a new target is created with mode 0600, and a link or
// anything but a regular file at the target is refused, never written
// through. FALSE on any failure.
BOOL CopyFileA(const char* existingPath, const char* newPath, BOOL failIfExists);
// Removes a file (a link itself, not what it points to); never a folder.
// FALSE when nothing was removed.
BOOL DeleteFileA(const char* path);
// chdir. FALSE on failure.
BOOL SetCurrentDirectoryA(const char* path);
// getcwd into buffer (size bytes): the length written, or 0 when it cannot
// be read or does not fit.
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
// The running program's full path (from /proc/self/exe); empty when unknown.
std::string readProgramPath();
