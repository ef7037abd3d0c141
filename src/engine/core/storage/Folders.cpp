#include "engine/core/storage/Folders.h"

#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "platform/win32/WinDataFolder.h"
#include "platform/win32/WinFiles.h"

#include <cstdlib>

namespace {
constexpr DWORD CURRENT_DIRECTORY_SIZE = 1024;

// The program's own levels below the application-data folder.
constexpr const char* OWN_LEVELS[] = {"Drovane", "Tovmira", "2.90"};
constexpr const char* VERSION_LEVEL = "2.90";

// Where the environment puts the data folder: the chain to walk, the path a
// user would recognise, and what the log should hear about it.
struct Location {
    std::string intended;
    std::vector<FolderLevel> levels;
    std::vector<std::string> notes;
    std::string refusal; // no chain at all (no home)
    std::string key;     // the environment it was found from
};

// An empty variable counts as unset, as the XDG rules say.
const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A name below a folder, the root included ("/" and "a" give "/a").
std::string below(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

template <class T> void append(std::vector<T>& list, const std::vector<T>& more) {
    list.insert(list.end(), more.begin(), more.end());
}

// The home of the application-data folder: $HOME when absolute, else the
// password database's; with the note why when $HOME was passed over.
std::string findHome(std::vector<std::string>* pNotes) {
    const char* home = variable("HOME");
    if (home && home[0] == '/')
        return withoutTrailingSlashes(home);
    if (home && pNotes)
        pNotes->push_back(format("HOME (%s) is not an absolute path: using the home the password database gives.",
                                 home));
    return withoutTrailingSlashes(passwordDatabaseHome());
}

Location locate() {
    Location where;
    const char* u3 = variable("U3_APP_DATA_PATH");
    const char* xdg = variable("XDG_DATA_HOME");
    const char* home = variable("HOME");
    for (const char* value : {u3, xdg, home})
        where.key += std::string(value ? "=" : "-") + (value ? value : "") + '\n';

    if (u3) {
        // A drive's folder: it must be there; the version level is ours.
        std::string base = u3;
        if (base[0] != '/') {
            const std::string current = getCurrentDirectory();
            if (current == "Unknown") {
                where.refusal = format("U3_APP_DATA_PATH (%s) is a relative path and the current folder is unknown",
                                       u3);
                return where;
            }
            base = below(current, base);
        }
        base = withoutTrailingSlashes(base);
        where.intended = below(base, VERSION_LEVEL);
        where.levels = levelsOf(base, LevelKind::Existing);
        where.levels.push_back({VERSION_LEVEL, LevelKind::Own});
        return where;
    }

    std::string dataHome;
    if (xdg && xdg[0] == '/') {
        dataHome = withoutTrailingSlashes(xdg);
        // Made where missing, as the XDG base directory rules ask.
        where.levels = levelsOf(dataHome, LevelKind::Makeable);
    } else {
        if (xdg)
            where.notes.push_back(
                format("XDG_DATA_HOME (%s) is not an absolute path and is ignored, as the XDG base directory rules "
                       "ask.",
                       xdg));
        const std::string homeFolder = findHome(&where.notes);
        if (homeFolder.empty()) {
            where.refusal = "no home folder is known: HOME and XDG_DATA_HOME are not set and the password "
                            "database gives no home for this user";
            return where;
        }
        dataHome = below(homeFolder, ".local/share");
        where.levels = levelsOf(homeFolder, LevelKind::Existing);
        append(where.levels, levelsOf(".local/share", LevelKind::Makeable));
    }
    where.intended = dataHome;
    for (const char* level : OWN_LEVELS) {
        where.intended = below(where.intended, level);
        where.levels.push_back({level, LevelKind::Own});
    }
    return where;
}

std::string heldKey;
std::vector<std::string> pendingNotes;

enum class Refusal { Ends, Empty };

// The data folder for the current environment: held already, or walked to
// now. One that cannot be used refuses the start, or gives empty; empty too
// when !bCreate and it is not there.
std::string openUserDataFolder(bool bCreate, Refusal refusal = Refusal::Ends) {
    Location where = locate();
    // A folder removed while it was held is looked for anew, by the same
    // rules; one renamed away stays the one written to.
    if (heldDataFolder() >= 0 && where.key == heldKey && !heldDataFolderRemoved())
        return heldDataFolderPath() + "/";
    if (!where.refusal.empty()) {
        if (refusal == Refusal::Empty)
            return "";
        ErrorManager::refuseStart(format("The data folder cannot be found: %s.", where.refusal.c_str()));
    }
    FolderWalk walk = walkToFolder(where.levels, bCreate);
    if (!walk.refusal.empty()) {
        if (refusal == Refusal::Empty)
            return "";
        ErrorManager::refuseStart(
            format("The data folder %s cannot be used: %s.", where.intended.c_str(), walk.refusal.c_str()));
    }
    if (walk.bMissing)
        return "";
    holdDataFolder(walk.fd, walk.path);
    heldKey = where.key;
    append(pendingNotes, where.notes);
    append(pendingNotes, walk.notes);
    return walk.path + "/";
}

} // namespace

std::string getUserDataPath() { return openUserDataFolder(true); }

std::string findUserDataPath() { return openUserDataFolder(false); }

std::string getUsableUserDataPath() { return openUserDataFolder(true, Refusal::Empty); }

std::vector<std::string> takeUserDataFolderNotes() {
    std::vector<std::string> notes;
    notes.swap(pendingNotes);
    return notes;
}

std::string getCommonAppDataPath() {
    const char* xdg = variable("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return withoutTrailingSlashes(xdg);
    const std::string home = findHome(nullptr);
    return home.empty() ? std::string() : below(home, ".local/share");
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
