#pragma once
// Scratch folders for tests. ctest runs every test case as its own process,
// in parallel, so each folder is named after the running test and the
// process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace testsupport {

// A fresh, empty folder <prefix>-<suite>.<test>-<pid> in the test scratch
// area (the '/' of parameterised names becomes '_').
inline std::filesystem::path scratchFolder(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "-" + info->test_suite_name() + "." + info->name() + "-" + std::to_string(getpid());
    for (char& c : name)
        if (c == '/')
            c = '_';
    std::filesystem::path dir = std::filesystem::path(TOV_TEST_DATA) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A fresh scratch folder made the data folder of the run (U3_APP_DATA_PATH).
inline std::filesystem::path makeScratchDataFolder(const std::string& prefix) {
    std::filesystem::path dir = scratchFolder(prefix);
    setenv("U3_APP_DATA_PATH", dir.c_str(), 1);
    return dir;
}

} // namespace testsupport
