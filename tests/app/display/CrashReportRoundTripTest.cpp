// The real program driven with X input the way a player drives it: a first
// start that asks for a name, a crash requested on the main menu, a restart
// that offers the crash report, the network wizard run from there, and the
// report sent to a loopback web server, after which the crash files are gone.
#include "support/LoopbackHttpServer.h"
#include "support/XProgramSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using testsupport::ProgramProcess;
using testsupport::countOf;
using testsupport::pause;
using testsupport::waitUntil;
using testsupport::xdotool;
namespace fs = std::filesystem;

namespace {

// The button row of the front end's two-button pages, in centred logical
// units, y up (the same places the in-process screen tests click).
constexpr float BUTTON_ROW_Y = -190;
constexpr float NEXT_X = 220;
constexpr float MIDDLE_X = 0;
// A place above every dialog where a click hits nothing.
constexpr float EMPTY_X = 0;
constexpr float EMPTY_Y = 200;

class CrashReportRoundTrip : public testsupport::XProgramSession {
protected:
    CrashReportRoundTrip() : XProgramSession("roundtrip") {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(XProgramSession::SetUp());
        server = std::make_unique<LoopbackHttpServer>(
            std::vector<std::string>{LoopbackHttpServer::ok("203.0.113.7:23006"), LoopbackHttpServer::ok("Thanks")});
        std::ofstream config(data / "Tovmira.cfg", std::ios::binary);
        config << "[Qel]\r\ndefaultLanguage=0\r\n"
                  "[QelGraphics]\r\nbFullScreen=No\r\nscreenWidth=640\r\nscreenHeight=480\r\n"
                  "[Global]\r\nwebServer=http://"
               << server->host() << "\r\n";
    }

    std::unique_ptr<LoopbackHttpServer> server;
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
