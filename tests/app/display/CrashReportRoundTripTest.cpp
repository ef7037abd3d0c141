// The real program driven with X input the way a player drives it: a first
// start that asks for a name, a crash requested on the main menu, a restart
// that offers the crash report, the network wizard run from there, and the
// report sent to a loopback web server, after which the crash files are gone.
#include "support/LoopbackHttpServer.h"
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using testsupport::ProgramProcess;
namespace fs = std::filesystem;

namespace {

const char* const WINDOW_TITLE = "Vorlack Marozens KPX";

// The button row of the front end's two-button pages, in centred logical
// units, y up (the same places the in-process screen tests click).
constexpr float BUTTON_ROW_Y = -190;
constexpr float NEXT_X = 220;
constexpr float MIDDLE_X = 0;
// A place above every dialog where a click hits nothing.
constexpr float EMPTY_X = 0;
constexpr float EMPTY_Y = 200;

// xdotool with the arguments, never longer than a few seconds; its output,
// or nothing when it failed.
std::optional<std::string> xdotool(const std::string& arguments) {
    std::string command = "timeout 5 xdotool " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    if (pclose(pipe) != 0)
        return std::nullopt;
    return output;
}

void pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

template <typename Condition> bool waitUntil(Condition condition, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        pause(50ms);
    }
    return true;
}

// The program under a name of its own, in its own folder: it keeps one copy
// per user and program name, so a copy started by another test run on the
// same machine neither stops this one nor is turned away by it.
class ProgramLink {
public:
    ProgramLink() : name("tovmira-roundtrip-" + std::to_string(getpid())), path(fs::path(TOV_BIN_DIR) / name) {
        std::error_code ignored;
        fs::remove(path, ignored);
        fs::path program = fs::path(TOV_BIN_DIR) / "tovmira";
        std::error_code error;
        fs::create_hard_link(program, path, error);
        if (error)
            fs::copy_file(program, path, error);
        bOk = !error;
    }
    ~ProgramLink() {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    ProgramLink(const ProgramLink&) = delete;
    ProgramLink& operator=(const ProgramLink&) = delete;

    std::string name;
    fs::path path;
    bool bOk = false;
};

class CrashReportRoundTrip : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xdotool("version").has_value()) << "xdotool is needed (scripts/install-deps.sh)";
        ASSERT_TRUE(link.bOk) << "could not place " << link.path;
        server = std::make_unique<LoopbackHttpServer>(
            std::vector<std::string>{LoopbackHttpServer::ok("203.0.113.7:23006"), LoopbackHttpServer::ok("Thanks")});
        fs::path home = testsupport::scratchFolder("roundtrip");
        data = home / "Drovane" / "Tovmira" / "2.90";
        fs::create_directories(data);
        std::ofstream config(data / "Tovmira.cfg", std::ios::binary);
        config << "[Qel]\r\ndefaultLanguage=0\r\n"
                  "[QelGraphics]\r\nbFullScreen=No\r\nscreenWidth=640\r\nscreenHeight=480\r\n"
                  "[Global]\r\nwebServer=http://"
               << server->host() << "\r\n";
        environment = {"XDG_DATA_HOME=" + home.string(), "SDL_AUDIODRIVER=dummy"};
    }

    fs::path logPath() const { return data / "Tovmira.log"; }
    std::string logText() const { return testsupport::readWholeFile(logPath()); }
    // The end of the log, for a failure message.
    std::string logTail() const {
        std::string text = logText();
        return "\n--- end of Tovmira.log ---\n" + (text.size() > 1500 ? text.substr(text.size() - 1500) : text);
    }
    bool logHas(const std::string& text, std::chrono::milliseconds limit) const {
        return testsupport::waitForText(logPath(), text, limit);
    }

    // Starts the program and waits until its window is up and loading is
    // done; window then names its X window.
    void start() {
        program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, environment, link.name);
        std::string found;
        ASSERT_TRUE(waitUntil(
            [&] {
                auto out = xdotool(std::string("search --name \"") + WINDOW_TITLE + "\"");
                found = out ? *out : "";
                return !found.empty();
            },
            20s))
            << "the program's window did not appear";
        window = found.substr(0, found.find('\n'));
        auto geometry = xdotool("getwindowgeometry " + window);
        ASSERT_TRUE(geometry.has_value());
        ASSERT_NE(geometry->find("Geometry: 640x480"), std::string::npos) << *geometry;
        // Without a window manager the keyboard follows the pointer, and the
        // engine starts once its window has the focus.
        xdotool("mousemove --window " + window + " 320 240");
        ASSERT_TRUE(logHas("Global initialization complete", 30s)) << "loading did not finish" << logTail();
        ASSERT_TRUE(logHas("ContextAutoConfigure::onExit(): bTFACTORSupport", 10s))
            << "the first screen did not close" << logTail();
        pause(300ms);
    }

    // A left click at (x, y) in centred logical units. While the game holds
    // the mouse its pointer follows relative motion only, so the pointer is
    // first driven out of the window, which frees the mouse on every screen
    // that shows a pointer; the click at an absolute place then captures it
    // again with the game's pointer there. On a screen without a pointer the
    // pointer stays in a corner and the click still counts as one.
    void clickAt(float x, float y) {
        xdotool("mousemove_relative -- -2000 -2000");
        pause(200ms);
        xdotool("mousemove --window " + window + " " + std::to_string(static_cast<int>(x + 320)) + " " +
                std::to_string(static_cast<int>(240 - y)));
        pause(150ms);
        xdotool("mousedown 1");
        pause(150ms);
        xdotool("mouseup 1");
        pause(150ms);
    }
    // Keys held together across a few frames (the game reads the keyboard
    // once a frame), then let go in reverse order.
    void pressKeys(const std::vector<std::string>& keys) {
        std::string down, up;
        for (const std::string& key : keys) {
            down += " " + key;
            up = " " + key + up;
        }
        xdotool("keydown" + down);
        pause(200ms);
        xdotool("keyup" + up);
        pause(150ms);
    }

    ProgramLink link;
    std::unique_ptr<LoopbackHttpServer> server;
    fs::path data;
    std::vector<std::string> environment;
    std::unique_ptr<ProgramProcess> program;
    std::string window;
};

TEST_F(CrashReportRoundTrip, CrashRestartWizardAndNextSendBothRequestsAndRemoveTheCrashFiles) {
    // A first start: the splash is clicked away and the name asked for is
    // typed, each key held across frames (the game samples the keyboard once
    // a frame). The name entry comes up with the main menu, which leaves no
    // trace in the log, so the name is typed again until a name is taken
    // (the log's profile line at start names the empty profile).
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string profileLine = "Changing profile to '";
    auto named = [&] {
        std::string text = logText();
        for (std::size_t at = text.find(profileLine); at != std::string::npos; at = text.find(profileLine, at + 1))
            if (text.compare(at + profileLine.size(), 1, "'") != 0)
                return true;
        return false;
    };
    bool bNamed = false;
    for (int attempt = 0; attempt < 5 && !bNamed; ++attempt) {
        clickAt(EMPTY_X, EMPTY_Y);
        pause(400ms);
        for (int i = 0; i < 3; ++i)
            pressKeys({"BackSpace"});
        xdotool("type --delay 300 Ada");
        pressKeys({"Return"});
        bNamed = waitUntil(named, 2500ms);
    }
    ASSERT_TRUE(bNamed) << "the name entry did not take a name" << logTail();
    pause(300ms);

    // Ctrl+Alt+X on the main menu ends the program through the fatal path.
    pressKeys({"ctrl", "alt", "x"});
    ASSERT_TRUE(program->waitExit(10s)) << "Ctrl+Alt+X did not end the program" << logTail();
    EXPECT_EQ(program->status, 255);
    const fs::path crashLog = data / "crash.Tovmira.log";
    const fs::path crashShot = data / "crash.Tovmira.jpg";
    ASSERT_TRUE(fs::exists(crashLog));
    EXPECT_TRUE(fs::exists(crashShot));
    EXPECT_NE(testsupport::readWholeFile(crashLog).find("Crash requested."), std::string::npos);
    EXPECT_TRUE(server->requests().empty());

    // The restart offers the report; only the wizard leads on.
    fs::remove(logPath());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NE(logText().find("> An error report has been found on your computer."), std::string::npos)
        << "the crash report was not offered" << logTail();
    clickAt(MIDDLE_X, BUTTON_ROW_Y);
    ASSERT_TRUE(logHas("> This wizard will help you set up your network.", 5s))
        << "Network Wizard... did not open the wizard" << logTail();

    clickAt(NEXT_X, BUTTON_ROW_Y);
    ASSERT_TRUE(logHas("> Connection test was successful.", 10s)) << "the connection test failed" << logTail();
    ASSERT_EQ(server->requests().size(), 1u);

    // Next leads to the configuration page; it sets the display back as the
    // wizard found it, which the log shows.
    const std::string modeChange = "calcClosestMatchParameters(): Requested mode";
    const std::size_t modeChanges = countOf(logText(), modeChange);
    clickAt(NEXT_X, BUTTON_ROW_Y);
    ASSERT_TRUE(waitUntil([&] { return countOf(logText(), modeChange) > modeChanges; }, 5s))
        << "the wizard's Next did not lead on" << logTail();
    pause(300ms);
    clickAt(NEXT_X, BUTTON_ROW_Y); // Finish
    pause(400ms);

    // Back on the report, Next sends it and then reads Finish.
    clickAt(NEXT_X, BUTTON_ROW_Y);
    ASSERT_TRUE(logHas("> Uploading error data (", 5s))
        << "the report's Next did not send it after the wizard" << logTail();
    ASSERT_TRUE(logHas("> Thanks", 10s)) << "the report's reply was not shown" << logTail();

    std::vector<std::string> received = server->requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].rfind("POST /qzr/nettest.php ", 0), 0u) << received[0].substr(0, 200);
    EXPECT_EQ(received[1].rfind("POST /qzr/crashreport.php ", 0), 0u) << received[1].substr(0, 200);
    EXPECT_NE(received[1].find("filename=\"crash.Tovmira.log\""), std::string::npos);
    EXPECT_NE(received[1].find("filename=\"crash.Tovmira.jpg\""), std::string::npos);
    EXPECT_NE(received[1].find("Crash requested."), std::string::npos) << "the log sent is the crash's";
    EXPECT_TRUE(fs::exists(crashLog)) << "the files stay until the report closes";

    clickAt(NEXT_X, BUTTON_ROW_Y); // Finish
    EXPECT_TRUE(waitUntil([&] { return !fs::exists(crashLog) && !fs::exists(crashShot); }, 5s))
        << "the crash files are still there" << logTail();

    // The program goes on and closes cleanly when asked to.
    EXPECT_FALSE(program->waitExit(200ms));
    ProgramProcess stopper({"-U3stop"}, environment, link.name);
    ASSERT_TRUE(program->waitExit(20s)) << "the stop request did not close the program" << logTail();
    EXPECT_EQ(program->status, 0);
    EXPECT_TRUE(stopper.waitExit(10s));
    EXPECT_NE(logText().find("Done. Clean exit."), std::string::npos) << logTail();
    EXPECT_EQ(server->requests().size(), 2u);
}

} // namespace
