#include "platform/win32/WinShell.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/types.h>

extern char** environ;

HINSTANCE ShellExecuteA(HWND, const char*, const char* file, const char*, const char*, int) {
    // A target that starts with '-' would read as an option of the handler.
    if (!file || !*file || *file == '-') {
        errno = EINVAL;
        return nullptr;
    }
    // The handler outlives the program: it is not waited for, and its exit
    // must not leave a zombie behind while the program still runs.
    std::signal(SIGCHLD, SIG_IGN);
    char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(file), nullptr};
    pid_t pid = 0;
    // posix_spawnp reports a handler that cannot be found or started (its
    // exec failing) as its result, not through errno.
    if (int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); error != 0) {
        errno = error;
        return nullptr;
    }
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(33));
}
