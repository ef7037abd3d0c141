/*
 * Writes the run's log through an owned DiskFile and can copy it to the crash log. The constructor
 * depends on its order: finding the log path opens the data folder, checkOwnFile looks at the file
 * before it is opened, and the header, the folder's pending notes and the crash-file checks follow
 * once pFile is set. With pFile null, log and saveCrashLog return at once. The free function
 * logEvent goes through the engine's logger, not through pCurrent.
 */
#include "engine/core/storage/Logger.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/DiskFile.h"
#include "engine/core/storage/Folders.h"
#include "platform/win32/WinFileIO.h"
#include "platform/win32/WinSystem.h"
#include "platform/win32/WinTime.h"

#include <cstdio>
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

// Why a file of the user's at path is not written, or null when it may be.
const char* notWritten(OwnFileState state) {
    switch (state) {
    case OwnFileState::SymbolicLink:
        return "is a symbolic link";
    case OwnFileState::NotRegular:
        return "is not a regular file";
    case OwnFileState::Foreign:
        return "belongs to another user";
    case OwnFileState::Missing:
    case OwnFileState::Regular:
        break;
    }
    return nullptr;
}

// Said once at the start on standard error, as such a file is never written
// and the log may be the very file in question.
void sayNotWritten(const char* what, const std::string& path, const char* why) {
    std::fprintf(stderr, "The %s %s %s: it is not written.\n", what, path.c_str(), why);
    std::fflush(stderr);
}
} // namespace

Logger::Logger() : logPath(getLogPath()) {
    std::string computerName = systemName(GetComputerNameA);
    std::string userName = systemName(GetUserNameA);
    char exe[1024] = {};
    if (GetModuleFileNameA(nullptr, exe, sizeof exe) == 0)
        std::strcpy(exe, "Unknown");

    const OwnFileCheck found = checkOwnFile(logPath.c_str());
    if (const char* why = notWritten(found.state))
        sayNotWritten("log file", logPath, why);
    auto f = std::make_unique<DiskFile>(logPath, DiskFile::WRITE | DiskFile::PRIVATE);
    // Either the check or the open may have tightened the file, so the old mode comes from
    // whichever did. It is kept until the header is out; zero means there is nothing to report.
    const unsigned looserMode = found.bTightened ? found.mode : f->looserMode;
    // When the open failed, the unique_ptr frees the DiskFile and the constructor still runs to
    // its end, its log calls doing nothing.
    if (f->bOk)
        pFile = f.release();
    pCurrent = this;

    log("Application: %s version %s", Qel::application.gameName.c_str(), Qel::application.gameVersion.c_str());
    log("Executing %s->%s->%s", computerName.c_str(), userName.c_str(), exe);
    log("Current directory: %s", getCurrentDirectory().c_str());
    log("Log file: %s", logPath.c_str());
    log("Log date: %s UTC", formatDateStamp(currentUnixTime()).c_str());
    if (looserMode != 0)
        log("%s(): The log file had mode %04o; it is 0600 now.", "Logger::Logger", looserMode);
    // These notes were gathered when getLogPath opened the data folder, before there was a log.
    // Taking them empties the list, so a second Logger does not repeat them.
    for (const std::string& note : takeUserDataFolderNotes())
        log("%s(): %s", "getUserDataPath", note.c_str());
    checkCrashFiles();
}

void Logger::checkCrashFiles() {
    for (auto path : {Qel::application.crashLogPath, Qel::application.crashScreenshotPath}) {
        if (!path)
            continue;
        const std::string file = path();
        if (file.empty())
            continue;
        const OwnFileCheck found = checkOwnFile(file.c_str());
        if (const char* why = notWritten(found.state)) {
            // Standard error is told as well, since log drops the line when there is no log file.
            sayNotWritten("crash file", file, why);
            log("%s(): The crash file %s %s: it is not written.", "Logger::Logger", file.c_str(), why);
        } else if (found.bTightened) {
            log("%s(): The crash file %s had mode %04o; it is 0600 now.", "Logger::Logger", file.c_str(), found.mode);
        }
    }
}

Logger::~Logger() {
    delete pFile;
    pFile = nullptr;
    // A Logger made later has taken over pCurrent and must keep it when an older one goes.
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
    // Example: with the previous line at 4294967290 and now at 4, the 32-bit difference is 10 and
    // the line starts with "+10".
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
    // The file is closed before it is copied, so the copy holds the last line. Clearing pFile
    // silences later log calls and keeps the destructor from deleting it twice.
    delete pFile;
    pFile = nullptr;
    if (Qel::application.crashLogPath)
        copyFile(logPath, Qel::application.crashLogPath());
}

std::string Logger::getLogPath() { return getUserDataDir() + Qel::application.gameName + ".log"; }

std::string getUserDataDir() { return getUserDataPath(); }

void logEvent(const char* function, const std::string& message) {
    // The message is passed as an argument, so a percent sign in it is printed as it stands.
    if (qel && qel->pLogger)
        qel->pLogger->log("%s(): %s", function, message.c_str());
}
