// The real program driven with X input the way a player drives it: a first
// start that asks for a name, a crash requested on the main menu, a restart
// that offers the crash report, the network wizard run from there, and the
// report sent to a loopback web server, after which the crash files are gone;
// or, with the server gone, a report that cannot be sent, which stays.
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
        writeConfig("http://" + server->host());
    }

    void writeConfig(const std::string& webServer) {
        std::ofstream config(data / "Tovmira.cfg", std::ios::binary);
        config << "[Qel]\r\ndefaultLanguage=0\r\n"
                  "[QelGraphics]\r\nbFullScreen=No\r\nscreenWidth=640\r\nscreenHeight=480\r\n"
                  "[Global]\r\nwebServer="
               << webServer << "\r\n";
    }

    // A first start: the splash is clicked away and the name asked for is
    // typed, each key held across frames (the game samples the keyboard once
    // a frame). The name entry comes up with the main menu, which leaves no
    // trace in the log, so the name is typed again until a name is taken
    // (the log's profile line at start names the empty profile). Then
    // Ctrl+Alt+X on the main menu ends the program through the fatal path.
    void startNamedAndCrash() {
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

        pressKeys({"ctrl", "alt", "x"});
        ASSERT_TRUE(program->waitExit(10s)) << "Ctrl+Alt+X did not end the program" << logTail();
        EXPECT_EQ(program->status, 255);
        ASSERT_TRUE(fs::exists(crashLog()));
        EXPECT_TRUE(fs::exists(crashShot()));
        EXPECT_NE(testsupport::readWholeFile(crashLog()).find("Crash requested."), std::string::npos);
    }

    // A restart that must offer the report (a fresh log, so that what the
    // log shows is this run's).
    void restartToTheReport() {
        fs::remove(logPath());
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NE(logText().find("> An error report has been found on your computer."), std::string::npos)
            << "the crash report was not offered" << logTail();
    }

    // From the report, the network wizard run through to its end and back.
    void runTheWizard() {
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
    }

    // The program asked to close, as a second start does.
    void stopTheProgram() {
        ProgramProcess stopper({"-U3stop"}, environment, link.name);
        ASSERT_TRUE(program->waitExit(20s)) << "the stop request did not close the program" << logTail();
        EXPECT_EQ(program->status, 0);
        EXPECT_TRUE(stopper.waitExit(10s));
        EXPECT_NE(logText().find("Done. Clean exit."), std::string::npos) << logTail();
    }

    std::unique_ptr<LoopbackHttpServer> server;
    fs::path crashLog() const { return data / "crash.Tovmira.log"; }
    fs::path crashShot() const { return data / "crash.Tovmira.jpg"; }
};

TEST_F(CrashReportRoundTrip, CrashRestartWizardAndNextSendBothRequestsAndRemoveTheCrashFiles) {
    ASSERT_NO_FATAL_FAILURE(startNamedAndCrash());
    EXPECT_TRUE(server->requests().empty());

    // The restart offers the report; only the wizard leads on.
    ASSERT_NO_FATAL_FAILURE(restartToTheReport());
    ASSERT_NO_FATAL_FAILURE(runTheWizard());

    // Back on the report, Next sends it and then reads Finish.
    clickAt(NEXT_X, BUTTON_ROW_Y);
    ASSERT_TRUE(logHas("> Uploading error data (", 5s))
        << "the report's Next did not send it after the wizard" << logTail();
    ASSERT_TRUE(logHas("> Thanks", 10s)) << "the report's reply was not shown" << logTail();

    std::vector<std::string> received = server->requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].rfind("POST /qzr/nettest.php?lang=en ", 0), 0u) << received[0].substr(0, 200);
    EXPECT_EQ(received[1].rfind("POST /qzr/crashreport.php?lang=en ", 0), 0u) << received[1].substr(0, 200);
    EXPECT_NE(received[1].find("filename=\"crash.Tovmira.log\""), std::string::npos);
    EXPECT_NE(received[1].find("filename=\"crash.Tovmira.jpg\""), std::string::npos);
    EXPECT_NE(received[1].find("Crash requested."), std::string::npos) << "the log sent is the crash's";
    EXPECT_TRUE(fs::exists(crashLog())) << "the files stay until the report closes";

    clickAt(NEXT_X, BUTTON_ROW_Y); // Finish
    EXPECT_TRUE(waitUntil([&] { return !fs::exists(crashLog()) && !fs::exists(crashShot()); }, 5s))
        << "the crash files are still there" << logTail();

    // The program goes on and closes cleanly when asked to.
    EXPECT_FALSE(program->waitExit(200ms));
    ASSERT_NO_FATAL_FAILURE(stopTheProgram());
    EXPECT_EQ(server->requests().size(), 2u);
}

// The server goes away between the wizard's test and the report: the
// report cannot be sent, Cancel keeps it, and the next start offers it
// again. The web server is named as a bare host and port, as players write
// it, and is taken as http.
TEST_F(CrashReportRoundTrip, AReportThatCouldNotBeSentSurvivesCancelAndIsOfferedAgain) {
    writeConfig(server->host());
    ASSERT_NO_FATAL_FAILURE(startNamedAndCrash());
    ASSERT_NO_FATAL_FAILURE(restartToTheReport());
    ASSERT_NO_FATAL_FAILURE(runTheWizard());
    EXPECT_NE(logText().find("webServer=" + server->host() + " names no scheme; using 'http://" + server->host() +
                             "'."),
              std::string::npos)
        << logTail();

    // The port now refuses the connection.
    server.reset();
    clickAt(NEXT_X, BUTTON_ROW_Y);
    ASSERT_TRUE(logHas("> Uploading error data (", 5s)) << "the report's Next did not try to send it" << logTail();
    ASSERT_TRUE(logHas("> Failed.", 20s)) << "the failed send was not shown" << logTail();
    clickAt(-NEXT_X, BUTTON_ROW_Y); // Cancel
    ASSERT_TRUE(logHas("it is kept for the next start.", 5s)) << "Cancel did not close the report" << logTail();
    EXPECT_TRUE(fs::exists(crashLog()));
    EXPECT_TRUE(fs::exists(crashShot()));
    ASSERT_NO_FATAL_FAILURE(stopTheProgram());
    EXPECT_TRUE(fs::exists(crashLog())) << "a clean exit does not take the report either";

    ASSERT_NO_FATAL_FAILURE(restartToTheReport());
    ASSERT_NO_FATAL_FAILURE(stopTheProgram());
}

} // namespace
