#include "platform/win32/WinShell.h"

#include <csignal>
#include <spawn.h>
#include <sys/types.h>

extern char** environ;

HINSTANCE ShellExecuteA(HWND, const char*, const char* file, const char*, const char*, int) {
    // A target that starts with '-' would read as an option of the handler.
    if (!file || !*file || *file == '-')
        return nullptr;
    // The handler outlives the program: it is not waited for, and its exit
    // must not leave a zombie behind while the program still runs.
    std::signal(SIGCHLD, SIG_IGN);
    char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(file), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return nullptr;
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(33));
}
