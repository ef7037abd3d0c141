#include "engine/core/storage/Logger.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/Folders.h"
#include "platform/win32/WinSystem.h"
#include "platform/win32/WinTime.h"

#include <cstring>
#include <memory>

QEL_REGISTER_ROOT_CLASS(Logger, nullptr)

Logger* Logger::pCurrent = nullptr;

namespace {
// A name read into a 256-byte buffer, or "Unknown" when the system has none.
std::string systemName(BOOL (*query)(char*, DWORD*)) {
    char buffer[256] = {};
    DWORD size = sizeof buffer;
    if (!query(buffer, &size) || buffer[0] == '\0')
        return "Unknown";
    return buffer;
}
} // namespace

Logger::Logger() : logPath(getLogPath()) {
    std::string computerName = systemName(GetComputerNameA);
    std::string userName = systemName(GetUserNameA);
    char exe[1024] = {};
    if (GetModuleFileNameA(nullptr, exe, sizeof exe) == 0)
        std::strcpy(exe, "Unknown");

    auto f = std::make_unique<DiskFile>(logPath, DiskFile::WRITE | DiskFile::PRIVATE);
    if (f->bOk)
        pFile = f.release();
    pCurrent = this;

    log("Application: %s version %s", Qel::application.gameName.c_str(), Qel::application.gameVersion.c_str());
    log("Executing %s->%s->%s", computerName.c_str(), userName.c_str(), exe);
    log("Current directory: %s", getCurrentDirectory().c_str());
    log("Log file: %s", logPath.c_str());
    log("Log date: %s UTC", formatDateStamp(currentUnixTime()).c_str());
}

Logger::~Logger() {
    delete pFile;
    pFile = nullptr;
    if (pCurrent == this)
        pCurrent = nullptr;
}

void Logger::log(const char* fmt, ...) {
    if (!pFile)
        return;
    std::string text;
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args, text);
    va_end(args);
    DWORD now = timeGetTime();
    // Unsigned difference: a wrap of the millisecond clock still gives the
    // time that passed.
    if (lastLineTime != 0 && now != lastLineTime)
        pFile->writeLine(format("+%lu\t%s", static_cast<unsigned long>(now - lastLineTime), text.c_str()));
    else
        pFile->writeLine(format("\t%s", text.c_str()));
    pFile->flush();
    lastLineTime = now;
}

void Logger::saveCrashLog() {
    if (!pFile)
        return;
    pFile->flush();
    delete pFile;
    pFile = nullptr;
    if (Qel::application.crashLogPath)
        copyFile(logPath, Qel::application.crashLogPath());
}

std::string Logger::getLogPath() { return getUserDataDir() + Qel::application.gameName + ".log"; }

std::string getUserDataDir() { return getUserDataPath(false); }

void logEvent(const char* function, const std::string& message) {
    if (qel && qel->pLogger)
        qel->pLogger->log("%s(): %s", function, message.c_str());
}
