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

namespace testsupport {

// A scratch folder that a process under another user id can reach, for the
// tests that run such a peer: the checkout (and with it the scratch area)
// may lie under a folder only its owner may enter. Made with mkdtemp in the
// system's temporary folder, mode 0711 (others may pass through, not list),
// and removed with all it holds when the object goes. path is empty, and
// whyNot says why, when no such place exists here.
class SharedScratchFolder {
public:
    SharedScratchFolder() {
        std::string pattern = "/tmp/tovmira-shared-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            whyNot = "no folder could be made in /tmp";
            return;
        }
        path = pattern;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
        for (std::filesystem::path above = path.parent_path(); !above.empty(); above = above.parent_path()) {
            if ((std::filesystem::status(above).permissions() & std::filesystem::perms::others_exec) ==
                std::filesystem::perms::none)
                whyNot = above.string() + " cannot be entered by other users";
            if (above == above.root_path())
                break;
        }
    }
    SharedScratchFolder(const SharedScratchFolder&) = delete;
    SharedScratchFolder& operator=(const SharedScratchFolder&) = delete;
    ~SharedScratchFolder() {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
    std::string whyNot;
};

} // namespace testsupport
