// The crash log on its way to the web server, over arbitrary bytes: the
// fatal path's copy of the log, read back the way the error-report screen
// reads it, and the anonymised copy that goes up. Input: one byte giving the
// length of a home folder, that folder's bytes, then the log's bytes.
#include "ScratchFolder.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/storage/Folders.h"
#include "engine/core/storage/Logger.h"
#include "frontend/global/FrontEndPaths.h"
#include "frontend/screens/ContextCrashReport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool isPathByte(unsigned char c) {
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           c == '.' || c == '_' || c == '-' || c == '~' || c == '/';
}

std::string readWhole(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char piece[4096];
        for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, f)) > 0;)
            bytes.append(piece, got);
        std::fclose(f);
    }
    return bytes;
}

// True when folder stands in text as a whole name: not inside a longer name
// and not followed by more of its last name.
bool namesFolder(const std::string& text, const std::string& folder) {
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1)) {
        const std::size_t end = at + folder.size();
        if ((at == 0 || !isPathByte(static_cast<unsigned char>(text[at - 1]))) &&
            (end == text.size() || text[end] == '/' || !isPathByte(static_cast<unsigned char>(text[end]))))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A data folder of this process's own, so the copies touch nothing else.
    setenv("XDG_DATA_HOME", scratchFolder().c_str(), 1);
    setenv("HOME", scratchFolder().c_str(), 1);
    unsetenv("U3_APP_DATA_PATH");
    Qel::application = frontEndApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (256u << 10))
        return 0;
    const std::size_t homeLength = std::min<std::size_t>(data[0], size - 1);
    std::string home(reinterpret_cast<const char*>(data + 1), homeLength);
    const std::string log(reinterpret_cast<const char*>(data + 1 + homeLength), size - 1 - homeLength);

    // The copy is byte for byte, whatever the log holds.
    const std::string logPath = Logger::getLogPath();
    if (FILE* f = std::fopen(logPath.c_str(), "wb")) {
        std::fwrite(log.data(), 1, log.size(), f);
        std::fclose(f);
    }
    const std::string crashLogPath = Qel::application.crashLogPath();
    copyFile(logPath, crashLogPath);
    if (readWhole(crashLogPath) != log)
        __builtin_trap();

    const std::string sent = ContextCrashReport::anonymiseLog(log, home);
    // Two names of at most ten bytes replace two others; a home folder only
    // ever shrinks to "~".
    if (sent.size() > log.size() + 16)
        __builtin_trap();
    // A home folder as HOME holds one (absolute, plain name bytes, not the
    // root) never goes up as a whole name.
    while (!home.empty() && home.back() == '/')
        home.pop_back();
    bool bPlainFolder = home.size() > 1 && home[0] == '/';
    for (char c : home)
        bPlainFolder = bPlainFolder && isPathByte(static_cast<unsigned char>(c)) && c != '~';
    if (bPlainFolder && namesFolder(sent, home))
        __builtin_trap();
    return 0;
}
