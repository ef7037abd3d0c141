#pragma once
// The one way the program stops on an error it cannot survive. error() never
// returns: it leaves a crash screenshot (through the graphics hook) and the
// crash log, shows the message and ends the process with status 255.
// It may be called with or without an engine object (tools and unit tests
// reach the same path; without a log nothing is copied).
#include "platform/win32/WinTypes.h"

#include <string>

struct ClassInfo;

class ErrorManager {
public:
    ErrorManager();
    virtual ~ErrorManager();
    virtual const ClassInfo* getClassInfo() const;

    // printf-style; never returns. Static because the path needs no state of
    // its own: it is the same whether reached through qel or not.
    [[noreturn]] static void error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    // The part of path after its last '/' or '\\'.
    static std::string location(const std::string& path);
    // "S_OK" for results >= 0, else "<name> (0x%08x)".
    static std::string hresultString(HRESULT hr);

    // Filled in by the graphics service: the crash screenshot and leaving
    // full screen, run once at the start of the fatal path.
    static void (*graphicsHook)();
};

// The assertion convention: function is the qualified operation name, e.g.
// QEL_ASSERT(f->bOk, "FileManager::openDisk").
#define QEL_ASSERT(cond, function)                                                                             \
    do {                                                                                                       \
        if (!(cond))                                                                                           \
            ErrorManager::error("Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d",             \
                                "Assertion failed.", #cond, function,                                          \
                                ErrorManager::location(__FILE__).c_str(), __LINE__);                           \
    } while (0)

// The error form: message (already formatted) and the qualified operation name.
#define QEL_ERROR(message, function)                                                                           \
    ErrorManager::error("Error: %s\n Function: %s()\n File: %s\n Line: %d", std::string(message).c_str(),       \
                        function, ErrorManager::location(__FILE__).c_str(), __LINE__)
