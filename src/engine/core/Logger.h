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
    Logger();
    virtual ~Logger();
    virtual const ClassInfo* getClassInfo() const;

    void log(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Closes the log and copies it to the crash log; only the fatal path calls it.
    void saveCrashLog();
    static std::string getLogPath();

    std::string logPath;
    DiskFile* pFile = nullptr;
    std::uint32_t lastLineTime = 0;
};

// The data folder of the log: getUserDataPath(false).
std::string getUserDataDir();

// Logs "function(): message" through the engine's logger, the caller
// convention of every subsystem; does nothing while there is no engine or log.
void logEvent(const char* function, const std::string& message);
