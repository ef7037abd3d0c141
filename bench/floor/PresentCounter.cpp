// A preloaded library that counts a program's presents and triangles without
// changing it: it stands in for SDL's buffer swap and GL's array draw, records
// into the shared PresentLog, and calls the real ones. The game and its floor
// program are both measured through it, so their presents count alike.
#include "PresentLog.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

PresentLog* shared = nullptr;
const char* watched = nullptr;

__attribute__((constructor)) void attach() {
    const char* path = std::getenv("TOV_PRESENT_LOG");
    if (!path)
        return;
    watched = std::getenv("TOV_PRESENT_WATCH");
    int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    void* p = mmap(nullptr, sizeof(PresentLog), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p != MAP_FAILED)
        shared = static_cast<PresentLog*>(p);
}

template <typename F> F real(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

} // namespace

extern "C" {

__attribute__((visibility("default"))) void SDL_GL_SwapWindow(void* window) {
    static auto swap = real<void (*)(void*)>("SDL_GL_SwapWindow");
    swap(window);
    if (!shared)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t n = shared->presents.load();
    if (n < PresentLog::KEPT) {
        struct stat st {};
        shared->watchedBytes[n] = watched && stat(watched, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
        shared->timeNs[n] = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    shared->presents.store(n + 1);
}

__attribute__((visibility("default"))) void glDrawArrays(unsigned mode, int first, int count) {
    static auto draw = real<void (*)(unsigned, int, int)>("glDrawArrays");
    constexpr unsigned TRIANGLES = 0x0004;
    if (shared && mode == TRIANGLES && count > 0)
        shared->triangleVertices.fetch_add(static_cast<std::uint64_t>(count));
    draw(mode, first, count);
}
}
