// Minimal log; the full one (file, header, time prefixes) replaces it.
#include "engine/core/Logger.h"

#include "engine/core/Qel.h"
#include "engine/core/Utilities.h"

Logger::Logger() {}
Logger::~Logger() {}
const ClassInfo* Logger::getClassInfo() const { return nullptr; }
void Logger::log(const char*, ...) {}
void Logger::saveCrashLog() {}
std::string Logger::getLogPath() { return "Tovmira.log"; }
std::string getUserDataDir() { return "./"; }

void logEvent(const char* function, const std::string& message) {
    if (qel && qel->pLogger)
        qel->pLogger->log("%s(): %s", function, message.c_str());
}
