#pragma once
// An engine object without services, with the frame clock on the fake clock,
// for tests of the clock, the pacer, the frame loop and the screens.
#include "FakeClock.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/engine/TimeKeeper.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include "engine/core/storage/Logger.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Qel>(QelWithoutServices{});
        keeper = new TimeKeeper();
        engine->pTimeKeeper = keeper;
        // The clock's construction sleeps twice; tests count from here.
        FakeClock::slept = 0;
        start = FakeClock::now;
    }
    void TearDown() override {
        engine.reset();
        qel = nullptr;
    }

    // Gives the engine a log in a scratch folder (the log lies in the data
    // folder, <U3_APP_DATA_PATH>/2.90).
    void startLog() {
        logFolder = testsupport::makeScratchDataFolder("engine-log");
        savedFolder = std::filesystem::current_path();
        std::filesystem::current_path(logFolder);
        engine->pLogger = new Logger();
    }
    // Closes the log and returns its messages with the given operation prefix.
    std::vector<std::string> stopLog(const std::string& prefix) {
        std::string path = engine->pLogger->logPath;
        delete engine->pLogger;
        engine->pLogger = nullptr;
        std::ifstream in(path);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::size_t at = line.find(prefix);
            if (at != std::string::npos)
                lines.push_back(line.substr(at + prefix.size()));
        }
        std::filesystem::current_path(savedFolder);
        return lines;
    }

    FakeClockScope clockScope;
    std::filesystem::path logFolder;
    std::filesystem::path savedFolder;
    std::unique_ptr<Qel> engine;
    TimeKeeper* keeper = nullptr; // owned by the engine object
    double start = 0;             // true time when the clock was built
};
