// What the autoplay run adds on request without changing the run or its
// lines: the screenshot, a PNG picture of the frame drawn in the wave asked
// for (a picture that cannot be written ends the run as an error), and the
// resident memory at the start of each wave; and the words it answers or
// refuses without running at all.
#include "support/CapturedRun.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct RunResult {
    std::string out;
    int status = -1;
};

// One run of the tool on the test's display, its standard output and exit status.
RunResult autoplay(const std::string& arguments) {
    std::string command = "\"" + std::string(TOV_BIN_DIR) + "/tovmira-autoplay\" " + arguments + " 2>/dev/null";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        result.out += buffer;
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::uint32_t bigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

// Help and the version end at once on the output with status 0, before
// any scratch folder or window; a bad word gets the usage on the error
// stream and status 2.
TEST(AutoplayCommandLine, AnswersHelpVersionAndBadWordsWithoutRunning) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out; // what the output starts with
        const char* err; // what the error stream starts with
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: tovmira-autoplay ", ""},
        {{"-h"}, 0, "usage: tovmira-autoplay ", ""},
        {{"--version"}, 0, "tovmira-autoplay ", ""},
        {{"--seed", "7", "--help"}, 0, "usage: tovmira-autoplay ", ""},
        {{"--bogus"}, 2, "", "usage: tovmira-autoplay "},
        {{"--seed", "x", "--version"}, 2, "", "usage: tovmira-autoplay "},
    };
    const std::filesystem::path tmp = testsupport::scratchFolder("autoplay-words");
    for (const Case& c : cases) {
        const std::string words = c.args.front() + (c.args.size() > 1 ? " ..." : "");
        testsupport::CapturedRun run = testsupport::runCaptured(
            std::string(TOV_BIN_DIR) + "/tovmira-autoplay", c.args, {"PATH=/usr/bin:/bin", "TMPDIR=" + tmp.string()},
            "", std::chrono::seconds(10));
        EXPECT_EQ(run.status, c.status) << words << "\n" << run.err;
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << words << "\n" << run.out;
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << words << "\n" << run.err;
        if (!*c.out) {
            EXPECT_EQ(run.out, "") << words;
        }
        if (!*c.err) {
            EXPECT_EQ(run.err, "") << words;
        }
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << words << " made a scratch folder";
    }
}

// Options that are each well formed but cannot work together, or an
// address the game would pass over for its default server, are refused
// before anything runs, naming the options, with status 2.
TEST(AutoplayCommandLine, RefusesOptionsThatCannotWorkTogether) {
    struct Case {
        std::vector<std::string> args;
        std::vector<const char*> named; // what the error line names
    };
    const Case cases[] = {
        {{"--waves", "2", "--screenshot", "5", "x.png"}, {"--screenshot 5", "--waves 2"}},
        {{"--screenshot", "3", "x.png", "--waves", "1"}, {"--screenshot 3", "--waves 1"}},
        {{"--record", "x.hst"}, {"--record", "--upload"}},
        {{"--upload", "http://127.0.0.1:9", "--invulnerable"}, {"--upload", "--invulnerable"}},
        {{"--upload", "ftp://127.0.0.1/"}, {"--upload", "http://"}},
        {{"--upload", "-http://127.0.0.1/"}, {"--upload", "http://"}},
    };
    const std::filesystem::path tmp = testsupport::scratchFolder("autoplay-refusals");
    for (const Case& c : cases) {
        std::string words;
        for (const std::string& a : c.args)
            words += a + " ";
        testsupport::CapturedRun run = testsupport::runCaptured(
            std::string(TOV_BIN_DIR) + "/tovmira-autoplay", c.args, {"PATH=/usr/bin:/bin", "TMPDIR=" + tmp.string()},
            "", std::chrono::seconds(10));
        EXPECT_EQ(run.status, 2) << words << "\n" << run.err;
        EXPECT_EQ(run.out, "") << words;
        EXPECT_EQ(run.err.rfind("tovmira-autoplay: ", 0), 0u) << words << "\n" << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << words << "\n" << run.err;
        for (const char* name : c.named)
            EXPECT_NE(run.err.find(name), std::string::npos) << words << " does not name " << name << "\n" << run.err;
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << words << " made a scratch folder";
    }
}

// A copy of the tool with no game data beside it (a tree built only for the
// benchmarks) says so on one line and ends with status 1, leaving no
// scratch folder.
TEST(AutoplayCommandLine, SaysSoWhenTheGamesDataIsNotBesideIt) {
    const std::filesystem::path bin = testsupport::scratchFolder("autoplay-no-data-bin");
    const std::filesystem::path tmp = testsupport::scratchFolder("autoplay-no-data-tmp");
    std::filesystem::copy_file(std::string(TOV_BIN_DIR) + "/tovmira-autoplay", bin / "tovmira-autoplay");
    testsupport::CapturedRun run = testsupport::runCaptured(
        (bin / "tovmira-autoplay").string(), {"--seed", "1", "--waves", "1"},
        {"PATH=/usr/bin:/bin", "TMPDIR=" + tmp.string()}, "", std::chrono::seconds(10));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.rfind("tovmira-autoplay: cannot set up a game from " + bin.string() + ": ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "a scratch folder was left";
}

TEST(AutoplayScreenshot, SavesAFrameOfTheWaveAsPngWithoutChangingTheRun) {
    std::filesystem::path scratch = testsupport::scratchFolder("autoplay-screenshot");
    std::filesystem::path picture = scratch / "frame.png";
    RunResult plain = autoplay("--seed 1 --waves 1");
    RunResult shot = autoplay("--seed 1 --waves 1 --screenshot 1 \"" + picture.string() + "\"");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(shot.status, 0);
    EXPECT_NE(plain.out.find("END ended"), std::string::npos) << plain.out;
    EXPECT_EQ(shot.out, plain.out);

    std::ifstream in(picture, std::ios::binary);
    std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(png.size(), 33u) << "no picture";
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(bigEndian(png, 16), 640u);
    EXPECT_EQ(bigEndian(png, 20), 480u);
    // A blank or single-colour frame packs into a few kilobytes; the sky and
    // the sprites of a real one do not.
    EXPECT_GT(png.size(), 50000u);

    RunResult failed = autoplay("--seed 1 --waves 1 --screenshot 1 \"" + (scratch / "missing" / "frame.png").string() + "\"");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.out.find("END error"), std::string::npos) << failed.out;
    std::filesystem::remove_all(scratch);
}

TEST(AutoplayResident, ReportsEachWavesStartBeforeItsLineWithoutChangingTheRun) {
    RunResult plain = autoplay("--seed 1 --waves 2");
    RunResult resident = autoplay("--seed 1 --waves 2 --resident");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(resident.status, 0);
    std::istringstream lines(resident.out);
    std::string line, others, order;
    while (std::getline(lines, line)) {
        int wave = 0;
        long kb = 0;
        int end = 0;
        if (line.rfind("resident ", 0) == 0) {
            // The figure with its unit, and nothing after it.
            EXPECT_EQ(std::sscanf(line.c_str(), "resident wave %d %ld KB%n", &wave, &kb, &end), 2) << line;
            EXPECT_EQ(end, static_cast<int>(line.size())) << line;
            // The whole program with its textures holds tens of MB.
            EXPECT_GT(kb, 10 * 1024) << line;
            order += "r" + std::to_string(wave) + " ";
        } else {
            others += line + "\n";
            if (std::sscanf(line.c_str(), "wave %d ", &wave) == 1)
                order += "w" + std::to_string(wave) + " ";
        }
    }
    EXPECT_EQ(others, plain.out);
    EXPECT_EQ(order, "r1 w1 r2 w2 ");
}

} // namespace
