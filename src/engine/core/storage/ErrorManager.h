#pragma once
// The one way the program stops on an error it cannot survive. error() never
// returns. In order: marks the engine as shutting down, runs the graphics
// hook (crash screenshot, leaving full screen, releasing the device), logs
// the text, shows it in a message box (standard error without a display),
// logs "Forced exit.", closes the log and copies it to the crash log, and
// ends the process with status 255 at once: no destructor runs, so threads
// still running find nothing freed under them. It may be called with or
// without an engine object (tools and unit tests reach the same path; without
// a log nothing is copied). A fatal error raised inside the path skips the
// steps already begun and still ends the same way.
#include "platform/win32/WinTypes.h"

#include <string>

struct ClassInfo;

class ErrorManager {
public:
    // Logs "Starting...".
    ErrorManager();
    virtual ~ErrorManager();
    // The record "ErrorManager".
    virtual const ClassInfo* getClassInfo() const;

    // printf-style; never returns. Static because the path needs no state of
    // its own: it is the same whether reached through qel or not.
    [[noreturn]] static void error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    // Ends a start that cannot go on before anything of the user's is
    // written (a data folder, lock or socket that cannot be used): the text
    // as one line on standard error, and in a box where a display is open;
    // status 255. Unlike error() it writes nothing at all, no log line and
    // no crash files: the folder they would go to may be the one refused.
    [[noreturn]] static void refuseStart(const std::string& text);
    // The fatal form of a failed statement: what went wrong (a result's name,
    // or "Assertion failed."), the statement's text, the qualified operation
    // name, and the file and line the statement stands at.
    [[noreturn]] static void statementFailed(const std::string& what, const char* statement, const char* function,
                                             const char* file, int line);

    // The part of path after its last '/' or '\\'.
    static std::string location(const std::string& path);
    // "S_OK" for results >= 0, else "<name> (0x%08x)".
    static std::string hresultString(HRESULT hr);

    // Set by the graphics service while it has a device, cleared when it goes
    // away: the crash screenshot, leaving full screen and releasing the
    // device. Run at most once per process, at the start of the fatal path;
    // an error raised inside it skips it on the nested call.
    static void (*graphicsHook)();

#if defined(TOV_FUZZ)
    // Fuzz builds only: when set, error() hands its text to this hook before
    // anything else. The fuzz targets throw from it back to themselves, since
    // a fatal refusal of bad data is an outcome the reader may choose.
    static void (*fuzzFatalHook)(const std::string& text);
#endif
};

// The assertion convention: function is the qualified operation name, e.g.
// QEL_ASSERT(f->bOk, "FileManager::openDisk").
#define QEL_ASSERT(cond, function)                                                                             \
    do {                                                                                                       \
        if (!(cond))                                                                                           \
            ErrorManager::statementFailed("Assertion failed.", #cond, function, __FILE__, __LINE__);           \
    } while (0)

// A statement that failed with the named result, e.g.
// QEL_STATEMENT_FAILED(hresultString(hr), "device->Reset(&pp)", "QelGraphics::reset").
#define QEL_STATEMENT_FAILED(what, statement, function)                                                        \
    ErrorManager::statementFailed((what), (statement), (function), __FILE__, __LINE__)

// The error form: message (already formatted) and the qualified operation name.
#define QEL_ERROR(message, function)                                                                           \
    ErrorManager::error("Error: %s\n Function: %s()\n File: %s\n Line: %d", std::string(message).c_str(),       \
                        function, ErrorManager::location(__FILE__).c_str(), __LINE__)
