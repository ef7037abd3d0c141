#pragma once
// The program's log: one text file in the data folder, a header that
// identifies the run, then one line per event prefixed with the milliseconds
// since the previous line, each line flushed at once. Main thread only.
#include <cstdint>
#include <string>

struct ClassInfo;
class DiskFile;

class Logger {
public:
    // Opens the log in the data folder (truncating the previous run's) and
    // writes the header, then what the data folder's opening changed and
    // what it found of the crash files. When the file cannot be created the
    // logger runs without one and every log call returns at once; when it is
    // a link (or not a regular file, or another user's) it is not written
    // and standard error says so once. A log or crash file of the user's
    // that others could read is made 0600, with a line.
    Logger();
    // Closes the file (after its last line).
    virtual ~Logger();
    // The record "Logger".
    virtual const ClassInfo* getClassInfo() const;
    // printf-style; one line "+<ms since the previous line>\t<text>" (or
    // "\t<text>" for the first line and within one millisecond), CR LF,
    // flushed at once.
    void log(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Closes the log and copies it to the crash log; only the fatal path calls it.
    void saveCrashLog();
    static std::string getLogPath();
    // The crash files' part of the start's checks (see the constructor).
    void checkCrashFiles();

    std::string logPath;
    // Owned; null when the file could not be created, and after saveCrashLog.
    DiskFile* pFile = nullptr;
    // timeGetTime of the previous line; 0 before the first.
    std::uint32_t lastLineTime = 0;

    // The most recently opened log still alive: the one the fatal path copies
    // when there is no engine object (tools, unit tests).
    static Logger* pCurrent;
};

// The data folder of the log: getUserDataPath().
std::string getUserDataDir();

// Logs "function(): message" through the engine's logger, the caller
// convention of every subsystem; does nothing while there is no engine or log.
void logEvent(const char* function, const std::string& message);
