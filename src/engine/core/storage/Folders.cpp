#include "engine/core/storage/Folders.h"

#include "platform/win32/WinFiles.h"

#include <cstdlib>

namespace {
constexpr DWORD SHELL_PATH_SIZE = 260;
constexpr DWORD CURRENT_DIRECTORY_SIZE = 1024;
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
    if (u3 && *u3) {
        p = std::string(u3) + "/2.90";
    } else {
        char buffer[SHELL_PATH_SIZE];
        if (!SHGetSpecialFolderPathA(nullptr, buffer, SHELL_PATH_SIZE, CSIDL_COMMON_APPDATA, FALSE))
            return "";
        p = std::string(buffer) + "/Drovane/Tovmira/2.90";
    }
    return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES ? p + "/" : "";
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
