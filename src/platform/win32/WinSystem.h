#pragma once
// The system description in the shape of the Windows queries the engine's
// start-up makes: the version record (filled from the kernel's uname), the
// memory status (from sysinfo and the process's own address-space use), a
// process snapshot, the computer and user names and the executable's path.
//
// The snapshot lists only this program's process and its ancestors, from the
// oldest ancestor down: the system description goes into the log, which users
// may send in as a crash report, and other programs have no place in it.
#include "platform/win32/WinSync.h"

#include <cstddef>

constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
// The platform id this layer reports: neither of the two Windows families.
constexpr DWORD VER_PLATFORM_LINUX = 0x4C;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};

// dwOSVersionInfoSize must be sizeof(OSVERSIONINFOA). Major, minor and build
// are the first three numbers of the kernel release; szCSDVersion holds the
// system name, release and version text, cut to fit.
BOOL GetVersionExA(OSVERSIONINFOA* info);

// Byte counts as 64-bit values: this machine's figures do not fit 32 bits.
struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    std::uint64_t dwTotalPhys;
    std::uint64_t dwAvailPhys;
    std::uint64_t dwTotalPageFile;
    std::uint64_t dwAvailPageFile;
    std::uint64_t dwTotalVirtual;
    std::uint64_t dwAvailVirtual;
};

// Physical memory from sysinfo (available = free + buffers); the page file is
// memory plus swap (the commit limit); the virtual figures are this process's
// address space (its limit, or 128 TiB without one) and what of it is unused.
void GlobalMemoryStatus(MEMORYSTATUS* status);

constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002u;
constexpr std::size_t MAX_PATH = 260;

struct PROCESSENTRY32 {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    DWORD th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    char szExeFile[MAX_PATH];
};
static_assert(sizeof(PROCESSENTRY32) == 296, "the snapshot entry keeps its 296-byte layout");

// TH32CS_SNAPPROCESS only. The entries are read at once; close the handle
// with CloseHandle. INVALID_HANDLE_VALUE when /proc cannot be read.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// dwSize must be at least sizeof(PROCESSENTRY32). FALSE at the end.
BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry);

// The host name and the login name, cut to *size - 1 characters; *size
// becomes the length written. FALSE when the name is unknown.
BOOL GetComputerNameA(char* buffer, DWORD* size);
BOOL GetUserNameA(char* buffer, DWORD* size);
// The running executable's full path (module must be null), cut to fit;
// returns the length written, 0 on failure.
DWORD GetModuleFileNameA(HINSTANCE module, char* buffer, DWORD size);
