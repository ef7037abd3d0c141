#pragma once
// POSIX calls behind the engine's folder and file queries, in the shape of
// the Windows calls they stand for. Paths are byte strings; '/' separates.
// A path inside the held data folder is reached through its descriptor
// (resolveInHeldFolder, WinDataFolder.h), never through the folders above it.
#include "platform/win32/WinSync.h"
#include "platform/win32/WinTypes.h"

#include <string>

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010u;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080u;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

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
