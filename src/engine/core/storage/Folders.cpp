#include "engine/core/storage/Folders.h"

#include "engine/core/storage/ErrorManager.h"
#include "platform/win32/WinFiles.h"

#include <cstdlib>
#include <vector>

namespace {
constexpr DWORD SHELL_PATH_SIZE = 260;
constexpr DWORD CURRENT_DIRECTORY_SIZE = 1024;

// A level of the data folder that another user made, or that is a link,
// would have the program write its files where that user chose: the program
// refuses to run rather than use it.
void refuseUntrustedFolder(const std::string& path) {
    const std::string reason = untrustedFolderReason(path.c_str());
    if (!reason.empty())
        ErrorManager::error("The data folder %s cannot be used: %s.", path.c_str(), reason.c_str());
}
} // namespace

std::string getUserDataPath(bool create) {
    // An empty variable counts as unset (Windows cannot hold an empty one);
    // taken as a folder it would put the data folder at the file-system root.
    const char* u3 = std::getenv("U3_APP_DATA_PATH");
    if (u3 && *u3) {
        if (!create)
            return "./";
        std::string p = std::string(u3) + "/2.90";
        createSharedDirectory(p);
        return p + "/";
    }
    std::string p = getCommonAppDataPath() + "/Drovane";
    createSharedDirectory(p);
    p += "/Tovmira";
    createSharedDirectory(p);
    p += "/2.90";
    createSharedDirectory(p);
    return p + "/";
}

std::string findUserDataPath() {
    const char* u3 = std::getenv("U3_APP_DATA_PATH");
    std::string p;
    std::vector<const char*> levels = {"/2.90"};
    if (u3 && *u3) {
        p = u3;
    } else {
        char buffer[SHELL_PATH_SIZE];
        if (!SHGetSpecialFolderPathA(nullptr, buffer, SHELL_PATH_SIZE, CSIDL_COMMON_APPDATA, FALSE))
            return "";
        p = buffer;
        levels = {"/Drovane", "/Tovmira", "/2.90"};
    }
    for (const char* level : levels) {
        p += level;
        refuseUntrustedFolder(p);
        if (GetFileAttributesA(p.c_str()) != FILE_ATTRIBUTE_DIRECTORY)
            return "";
    }
    return p + "/";
}

std::string getCommonAppDataPath() {
    char buffer[SHELL_PATH_SIZE];
    if (!SHGetSpecialFolderPathA(nullptr, buffer, SHELL_PATH_SIZE, CSIDL_COMMON_APPDATA, TRUE))
        return ".";
    return buffer;
}

void createSharedDirectory(const std::string& path) {
    // Private to the user: a folder open to every account would let anyone
    // on the machine change another user's records and crash reports.
    CreateDirectoryA(path.c_str(), nullptr);
    refuseUntrustedFolder(path);
}

std::string getProgramDirectory() {
    std::string path = readProgramPath();
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

std::string getProgramPath() { return readProgramPath(); }

void changeDirectory(const std::string& path) { SetCurrentDirectoryA(path.c_str()); }

std::string getCurrentDirectory() {
    char buffer[CURRENT_DIRECTORY_SIZE];
    if (GetCurrentDirectoryA(CURRENT_DIRECTORY_SIZE, buffer) == 0 || buffer[0] == '\0')
        return "Unknown";
    return buffer;
}

bool fileExists(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

void copyFile(const std::string& from, const std::string& to) { CopyFileA(from.c_str(), to.c_str(), FALSE); }

bool deleteFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }
