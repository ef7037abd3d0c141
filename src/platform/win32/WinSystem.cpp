/*
 * Answers questions about the machine and this process from system calls and /proc, and cuts text
 * to the caller's buffer through copyCut. A process snapshot is read whole when it is created: the
 * walk follows parent ids upwards from this process, and the result is stored oldest first.
 * Process32First rewinds the snapshot and Process32Next copies out one entry at a time, so
 * processes that end later do not change the list. The read position lives in the snapshot without
 * a lock, so two threads must not step through the same one together.
 */
#include "platform/win32/WinSystem.h"

#include "platform/win32/WinFiles.h"
#include "platform/win32/WinHandle.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Copies at most capacity - 1 characters and then the terminator: "computer" into 8 bytes becomes
// "compute". A capacity of 0 writes nothing.
void copyCut(char* dst, std::size_t capacity, const std::string& src) {
    if (capacity == 0)
        return;
    std::size_t n = src.size() < capacity - 1 ? src.size() : capacity - 1;
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

struct ProcessSnapshot final : WinHandle {
    std::vector<PROCESSENTRY32> entries;
    std::size_t next = 0;
};

ProcessSnapshot* asSnapshot(HANDLE h) {
    if (!h || h == INVALID_HANDLE_VALUE)
        return nullptr;
    return dynamic_cast<ProcessSnapshot*>(static_cast<WinHandle*>(h));
}

// readlink does not terminate its result, so the string is built from the returned length. A link
// that cannot be read gives an empty string.
std::string readLink(const std::string& path) {
    std::vector<char> buf(4096);
    ssize_t n = readlink(path.c_str(), buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

// Reads name, parent and thread count of one process from /proc/<pid>/stat.
bool readProcess(long pid, PROCESSENTRY32& e) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!in || !std::getline(in, line))
        return false;
    // The command name sits in parentheses and may itself hold ')'.
    std::size_t open = line.find('(');
    // Searching from the end finds the true closing parenthesis: "12 (a) b) S 1" gives the name
    // "a) b".
    std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    std::string comm = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long ppid = 0;
    // These are fields 3 and 4 of the line, which is why the loop below starts counting at 5.
    rest >> state >> ppid;
    std::string field;
    // Stays 1 when the line ends before field 20.
    long threads = 1;
    // Fields 5..20 follow; the thread count is field 20.
    for (int i = 5; i <= 20 && rest >> field; ++i)
        if (i == 20)
            threads = std::strtol(field.c_str(), nullptr, 10);

    std::memset(&e, 0, sizeof e);
    e.dwSize = sizeof(PROCESSENTRY32);
    e.th32ProcessID = static_cast<DWORD>(pid);
    e.th32ParentProcessID = static_cast<DWORD>(ppid < 0 ? 0 : ppid);
    e.cntThreads = static_cast<DWORD>(threads > 0 ? threads : 1);
    std::string exe = readLink("/proc/" + std::to_string(pid) + "/exe");
    std::size_t slash = exe.rfind('/');
    // The link is preferred because the kernel cuts the name in stat to 15 characters; that short
    // name serves when the link cannot be read.
    std::string name = exe.empty() ? comm : exe.substr(slash == std::string::npos ? 0 : slash + 1);
    // A replaced executable reads as "name (deleted)".
    const std::string deleted = " (deleted)";
    // "game (deleted)" has 14 characters and the suffix 10, which leaves "game". A name that is
    // nothing but the suffix is kept, so the result is not emptied.
    if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
        name.resize(name.size() - deleted.size());
    copyCut(e.szExeFile, sizeof e.szExeFile, name);
    return true;
}

} // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return FALSE;
    utsname u{};
    if (uname(&u) != 0)
        return FALSE;
    // Numbers the release text lacks stay 0: "6.1-rc2" gives 6, 1, 0.
    unsigned numbers[3] = {0, 0, 0};
    std::sscanf(u.release, "%u.%u.%u", &numbers[0], &numbers[1], &numbers[2]);
    info->dwMajorVersion = numbers[0];
    info->dwMinorVersion = numbers[1];
    info->dwBuildNumber = numbers[2];
    info->dwPlatformId = VER_PLATFORM_LINUX;
    copyCut(info->szCSDVersion, sizeof info->szCSDVersion,
            std::string(u.sysname) + " " + u.release + " " + u.version);
    return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status)
        return;
    // The caller's length is saved across the clearing; the memory figures stay 0 if sysinfo
    // fails.
    DWORD length = status->dwLength;
    std::memset(status, 0, sizeof *status);
    status->dwLength = length;
    struct sysinfo si {};
    if (sysinfo(&si) == 0) {
        // sysinfo counts in units of mem_unit bytes, and a unit of 0 is taken as single bytes.
        std::uint64_t unit = si.mem_unit ? si.mem_unit : 1;
        status->dwTotalPhys = static_cast<std::uint64_t>(si.totalram) * unit;
        status->dwAvailPhys = (static_cast<std::uint64_t>(si.freeram) + si.bufferram) * unit;
        status->dwTotalPageFile = status->dwTotalPhys + static_cast<std::uint64_t>(si.totalswap) * unit;
        status->dwAvailPageFile = status->dwAvailPhys + static_cast<std::uint64_t>(si.freeswap) * unit;
        // The test avoids a division by zero. With 16 GiB in all and 4 GiB available the load is
        // (16 - 4) * 100 / 16 = 75 percent.
        if (status->dwTotalPhys > 0)
            status->dwMemoryLoad = static_cast<DWORD>(
                (status->dwTotalPhys - status->dwAvailPhys) * 100 / status->dwTotalPhys);
    }
    std::uint64_t total = 1ull << 47;
    rlimit rl{};
    if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        total = rl.rlim_cur;
    std::uint64_t used = 0;
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    // The first number in statm is the process's whole address space in pages, so 1000 pages of
    // 4096 bytes count as 4,096,000 bytes used.
    if (statm >> pages)
        used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    status->dwTotalVirtual = total;
    status->dwAvailVirtual = used < total ? total - used : 0;
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    if (!(flags & TH32CS_SNAPPROCESS))
        return INVALID_HANDLE_VALUE;
    auto* snap = new ProcessSnapshot;
    // This process, then each parent up to the first process of the system.
    std::vector<PROCESSENTRY32> chain;
    long pid = static_cast<long>(getpid());
    // The walk ends at parent id 0, at a process that cannot be read, or after 256 steps, so
    // parent ids that change during the walk cannot keep it going for ever.
    for (int depth = 0; pid > 0 && depth < 256; ++depth) {
        PROCESSENTRY32 e;
        if (!readProcess(pid, e))
            break;
        chain.push_back(e);
        pid = static_cast<long>(e.th32ParentProcessID);
    }
    if (chain.empty()) {
        delete snap;
        return INVALID_HANDLE_VALUE;
    }
    // The chain was gathered from this process upwards, so ids found as 900, 400, 1 are stored as
    // 1, 400, 900.
    snap->entries.assign(chain.rbegin(), chain.rend());
    return static_cast<WinHandle*>(snap);
}

BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry) {
    ProcessSnapshot* s = asSnapshot(snapshot);
    if (!s)
        return FALSE;
    s->next = 0;
    return Process32Next(snapshot, entry);
}

BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) {
    ProcessSnapshot* s = asSnapshot(snapshot);
    // A refused call leaves the position where it was.
    if (!s || !entry || entry->dwSize < sizeof(PROCESSENTRY32) || s->next >= s->entries.size())
        return FALSE;
    *entry = s->entries[s->next++];
    return TRUE;
}

BOOL GetComputerNameA(char* buffer, DWORD* size) {
    if (!buffer || !size || *size == 0)
        return FALSE;
    // The array starts zeroed and its last byte is withheld from gethostname, so the name is
    // terminated in any case.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return FALSE;
    // *size goes in as the capacity with the terminator and comes out as the length without it: 16
    // with "host" becomes 4.
    copyCut(buffer, *size, host);
    *size = static_cast<DWORD>(std::strlen(buffer));
    return TRUE;
}

BOOL GetUserNameA(char* buffer, DWORD* size) {
    if (!buffer || !size || *size == 0)
        return FALSE;
    std::string name;
    // The name is copied at once because getpwuid returns a record that later calls may overwrite.
    // The USER variable counts only when the effective user has no usable entry.
    if (passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        name = pw->pw_name;
    else if (const char* env = std::getenv("USER"))
        name = env;
    if (name.empty())
        return FALSE;
    copyCut(buffer, *size, name);
    *size = static_cast<DWORD>(std::strlen(buffer));
    return TRUE;
}

DWORD GetModuleFileNameA(HINSTANCE module, char* buffer, DWORD size) {
    if (module || !buffer || size == 0)
        return 0;
    std::string path = readProgramPath();
    if (path.empty())
        return 0;
    copyCut(buffer, size, path);
    return static_cast<DWORD>(std::strlen(buffer));
}
