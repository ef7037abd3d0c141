// Minimal fatal path; the full one (log, crash log, message box, graphics
// hook) replaces it.
#include "engine/core/ErrorManager.h"

#include "engine/core/Utilities.h"

#include <cstdio>
#include <unistd.h>

void (*ErrorManager::graphicsHook)() = nullptr;

ErrorManager::ErrorManager() {}
ErrorManager::~ErrorManager() {}
const ClassInfo* ErrorManager::getClassInfo() const { return nullptr; }

// Formats the message, prints it to stderr and ends the process.
void ErrorManager::error(const char* fmt, ...) {
    std::string text;
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args, text);
    va_end(args);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    // _exit runs no destructors or atexit handlers and flushes no stdio streams, hence the fflush
    // before it.
    _exit(255);
}

std::string ErrorManager::location(const std::string& path) {
    size_t p = path.find_last_of("/\\");
    // Both separators count, so "a/b\c.cpp" gives "c.cpp"; a path without one comes back whole.
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ErrorManager::hresultString(HRESULT hr) {
    // Success codes other than 0 also read "S_OK".
    if (hr >= 0)
        return "S_OK";
    return format("%s (0x%08x)", "E_FAIL", static_cast<unsigned>(hr));
}
