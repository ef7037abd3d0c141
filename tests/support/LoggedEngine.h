#pragma once
// An engine object with only its log and the file manager, for tests of what
// a reader logs, the lines before a fatal box among them. The log lies in the
// data folder below the given folder (<folder>/2.90), which is the current
// folder while the engine lives. In a death test the dying copy writes into
// the same file, so the lines read back after EXPECT_DEATH include its last
// ones.
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/Logger.h"
#include "support/EngineLog.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class LoggedEngine {
public:
    explicit LoggedEngine(const std::filesystem::path& folder) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
        setenv("U3_APP_DATA_PATH", folder.c_str(), 1);
        engine = new Qel(QelWithoutServices{});
        engine->pLogger = new Logger();
        engine->pFileManager = new FileManager(false, false);
        logPath = engine->pLogger->logPath;
    }
    ~LoggedEngine() {
        delete engine; // its shutdown destroys the services made here
        qel = nullptr;
        unsetenv("U3_APP_DATA_PATH");
        std::filesystem::current_path(previous);
    }
    LoggedEngine(const LoggedEngine&) = delete;
    LoggedEngine& operator=(const LoggedEngine&) = delete;

    // The log's messages so far.
    std::vector<std::string> lines() const { return readLog(logPath); }
    // True when one message holds the text.
    bool logged(const std::string& text) const {
        for (const std::string& line : lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    Qel* engine = nullptr;
    std::string logPath;

private:
    std::filesystem::path previous;
};

} // namespace testsupport
