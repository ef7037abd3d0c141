// The network wizard as a player meets it: the connection test sent to a
// loopback web server, its reply read as an address or shown cleaned, the
// configuration page after it, and the full-screen choice back however the
// wizard is left.
#include "frontend/screens/ContextNetworkWizard.h"

#include "NetworkScreenFixture.h"

#include "frontend/screens/ContextCrashReport.h"
#include "frontend/screens/ContextHallOfFameOptions.h"
#include "frontend/screens/ContextHelp.h"
#include "frontend/screens/ContextNetworkConfig.h"
#include "frontend/screens/ContextUploadScores.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/ToggleItem.h"
#include "platform/dinput8/DikCodes.h"
#include "support/ProgramProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace networktest;
namespace fs = std::filesystem;

// These tests start the program, push the wizard, click its buttons at their screen places and
// then look in three places: the screen's own members, the game record in memory and the requests
// the loopback server kept. The helpers cast whatever is on top of the stack, so a null result
// means that another screen, or none, is there now. The fixture's open() prepares the server, the
// program, the record and the wizard in that order. Replies are tried from a shared table, and the
// ways out of full screen from a second one.
Context* topScreen() { return global->contextManager->getTopContext(); }
ContextNetworkWizard* wizard() { return dynamic_cast<ContextNetworkWizard*>(topScreen()); }
ContextNetworkConfig* configPage() { return dynamic_cast<ContextNetworkConfig*>(topScreen()); }

// Both texts follow each reply or error that does not yield an address, CHECK first.
const std::string CHECK = "Please check your internet connection and try again.";
const std::string CONTINUE = "You can continue, but some network features will be unavailable.";

class NetworkWizard : public NetworkScreenFixture {
protected:
    // The program with the record's full-screen choice and wizard flag as
    // given, and the wizard pushed on top.
    void open(const ServerReply& reply, bool bFullScreen = false, bool bWizardDone = false) {
        // The server has to exist before the program starts, because serve() writes the
        // configuration that names its address.
        serve(reply);
        startProgram();
        // That configuration says bFullScreen=No, so the program starts in a window and the choice
        // is changed in the record alone. This happens before the wizard is created, so it finds
        // the values already set.
        global->gameData.bFullScreen = bFullScreen;
        global->gameData.bNetworkWizardDone = bWizardDone;
        global->gameData.publicAddress = NetAddress("192.0.2.1:1");
        global->contextManager->pushContext(new ContextNetworkWizard());
        ASSERT_TRUE(framesUntil([] { return wizard() != nullptr; }));
        frames(2);
    }
    std::string logText() const { return testsupport::readWholeFile(logPath); }
};

TEST_F(NetworkWizard, InAWindowOneNextSendsTheTestAndAnAddressIsStored) {
    open({"ok", LoopbackHttpServer::ok("203.0.113.7:23006\r\n"), false, 0});
    ContextNetworkWizard* screen = wizard();
    // There is no full screen to leave, so the toggle is neither shown nor usable and the first
    // Next already starts the test.
    EXPECT_TRUE(screen->pToggle->bHidden);
    EXPECT_TRUE(screen->pToggle->bDisabled);
    EXPECT_EQ(linesFrom(screen->pViewer, ""),
              (std::vector<std::string>{"This wizard will help you set up your network.", "",
                                        "Your internet connection will now be tested.", "If your firewall asks,",
                                        "please allow access to the internet."}));

    clickNext();
    ASSERT_TRUE(untilHandled(screen->pTest));
    auto received = server->requests();
    ASSERT_EQ(received.size(), 1u);
    // The raw request is compared as a whole, so header order, part order and Content-Length all
    // count.
    EXPECT_EQ(received[0],
              post(host, "/qzr/nettest.php?lang=en", textPart("gameName", "Tovmira") + textPart("gameVersion", "2.90")));
    EXPECT_EQ(linesFrom(screen->pViewer, "Starting..."),
              (std::vector<std::string>{"Starting...", "Connection test was successful.", "Done."}));
    // The reply ended in CR LF, which neither spoils the address nor shows up as a line of its
    // own.
    EXPECT_EQ(global->gameData.publicAddress.toString(), "203.0.113.7:23006");
    EXPECT_FALSE(screen->pNextButton->bDisabled);

    clickNext();
    frames(2);
    ASSERT_NE(configPage(), nullptr);
    // The configuration page has its button at the same place, so the same click helper now
    // presses Finish there. That one click takes both the page and the wizard off the top.
    clickNext(); // Finish
    frames(2);
    EXPECT_EQ(configPage(), nullptr);
    EXPECT_EQ(wizard(), nullptr);
    EXPECT_TRUE(global->gameData.bNetworkWizardDone);
}

// The outcome expected for the reply of the same name in replyTable: the viewer's lines after
// "Starting..." and the public address as text.
struct ReplyCase {
    const char* name;
    std::vector<std::string> shown;
    const char* stored;
};

const std::vector<ReplyCase> REPLY_CASES = {
    {"Address", {"Connection test was successful.", "Done."}, "203.0.113.7:23006"},
    {"AddressWithCrLf", {"Connection test was successful.", "Done."}, "203.0.113.7:23006"},
    {"OctetOutOfRange", {"999.1.1.1:0", CHECK, CONTINUE, "Done."}, "0.0.0.0:0"},
    {"TwoLines", {"Thank you.", "See you soon.", CHECK, CONTINUE, "Done."}, "0.0.0.0:0"},
    {"HtmlPage", {"<html>", "<body>Busy</body>", "</html>", CHECK, CONTINUE, "Done."}, "0.0.0.0:0"},
    {"MarkupBytes", {"a zz b c", CHECK, CONTINUE, "Done."}, "0.0.0.0:0"},
    {"NotFound", {"Failed with HTTP status code 404", CHECK, CONTINUE}, "0.0.0.0:0"},
    {"ClosedPort", {"", CHECK, CONTINUE}, "0.0.0.0:0"},
    {"NoHttpLibrary", {NO_HTTP_LIBRARY, CHECK, CONTINUE}, "0.0.0.0:0"},
};

class NetworkWizardReplies : public RepliesFixture<NetworkWizard> {};

TEST_P(NetworkWizardReplies, OnlyAnAddressCountsAsSuccessAndNextLeadsOnEitherWay) {
    const ServerReply& reply = GetParam();
    const ReplyCase* expected = caseFor(REPLY_CASES, reply);
    // Fails when a reply is added to replyTable without a row of the same name here.
    ASSERT_NE(expected, nullptr);
    open(reply);
    ContextNetworkWizard* screen = wizard();
    clickNext();
    ASSERT_TRUE(untilHandled(screen->pTest));

    std::vector<std::string> shown;
    ASSERT_NO_FATAL_FAILURE(linesAfter(screen->pViewer, "Starting...", reply, shown));
    EXPECT_EQ(shown, expected->shown);
    EXPECT_EQ(global->gameData.publicAddress.toString(), expected->stored);
    // The button keeps its caption and stays usable after a failure too, unlike on the score
    // upload, where a failure disables it.
    EXPECT_EQ(screen->pNextButton->caption, "Next  \x0a");
    EXPECT_FALSE(screen->pNextButton->bDisabled);
    clickNext();
    frames(2);
    EXPECT_NE(configPage(), nullptr);
}

// The reply's name becomes part of the test's name, so names in the table must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(, NetworkWizardReplies, ::testing::ValuesIn(replyTable()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkWizard, EscapeWhileTheReplyIsDelayedClosesAndStoresNothing) {
    open({"Late", LoopbackHttpServer::ok("203.0.113.7:23006"), false, 1500});
    clickNext();
    // Waits until the request has reached the server, so that Escape falls into the 1500 ms before
    // the reply.
    ASSERT_TRUE(framesUntil([&] { return !server->requests().empty(); }));
    EXPECT_TRUE(wizard()->pNextButton->bDisabled);
    clickNext();
    EXPECT_NE(wizard(), nullptr) << "Next is disabled during the test";
    tapKey(DIK_ESCAPE);
    frames(2);
    EXPECT_EQ(wizard(), nullptr);
    // The late reply must really have gone out, and 20 more frames give the program time to act on
    // it, before the unchanged marker proves anything.
    ASSERT_TRUE(framesUntil([&] { return server->served() == 1; }));
    frames(20);
    EXPECT_EQ(global->gameData.publicAddress.toString(), "192.0.2.1:1");
}

// Each way out of the wizard after it switched a full-screen game to a window.
enum class WayOut { Cancel, Escape, Finish, QuitFromHelp };
struct WayOutCase {
    const char* name;
    WayOut way;
};
// GoogleTest finds this by its name and prints the case's name in messages instead of its raw
// bytes.
void PrintTo(const WayOutCase& c, std::ostream* os) { *os << c.name; }

class NetworkWizardFullScreen : public NetworkWizard, public ::testing::WithParamInterface<WayOutCase> {};

TEST_P(NetworkWizardFullScreen, FirstNextOnlySwitchesToAWindowAndEveryWayOutBringsFullScreenBack) {
    open({"ok", LoopbackHttpServer::ok("203.0.113.7:23006"), false, 0}, true);
    ContextNetworkWizard* screen = wizard();
    EXPECT_FALSE(screen->pToggle->bHidden);
    // With the wizard not yet done, the switch to the desktop is preselected, which is why the
    // first Next changes the window mode.
    EXPECT_TRUE(screen->bRunOnDesktop);

    clickNext();
    frames(5);
    EXPECT_FALSE(global->gameData.bFullScreen);
    // Holds the choice to be put back later; an empty optional means that nothing is waiting to be
    // restored.
    EXPECT_EQ(global->pendingFullScreenRestore, std::optional<bool>(true));
    EXPECT_EQ(screen->pTest, nullptr) << "the first Next only switches";
    EXPECT_TRUE(screen->pToggle->bHidden);
    EXPECT_TRUE(server->requests().empty());

    switch (GetParam().way) {
    case WayOut::Cancel:
        clickCancel();
        break;
    case WayOut::Escape:
        tapKey(DIK_ESCAPE);
        break;
    case WayOut::Finish:
        clickNext();
        ASSERT_TRUE(untilHandled(screen->pTest));
        EXPECT_EQ(server->requests().size(), 1u);
        EXPECT_FALSE(global->gameData.bFullScreen) << "the test runs in the window";
        clickNext();
        frames(2);
        ASSERT_NE(configPage(), nullptr);
        // Full screen is already back when the configuration page appears, before Finish is
        // pressed on it.
        EXPECT_TRUE(global->gameData.bFullScreen);
        clickNext();
        break;
    case WayOut::QuitFromHelp: {
        clickMiddle();
        frames(2);
        ASSERT_NE(dynamic_cast<ContextHelp*>(topScreen()), nullptr);
        clickAt(0, 50); // Documentation: the program ends to open it
        ASSERT_TRUE(framesUntil([] { return global->contextManager->bQuit; }, 50));
        // The program is shut down before its files are read, as the check is about what it leaves
        // on disk: the record and the configuration must both say full screen although the game
        // was in a window when it quit.
        shutDown();
        GlobalData saved(dataFolder().string() + "/");
        EXPECT_TRUE(saved.bFullScreen);
        std::string config = testsupport::readWholeFile(dataFolder() / "Tovmira.cfg");
        EXPECT_NE(config.find("bFullScreen=Yes"), std::string::npos) << config;
        // The checks after the switch need a running program with its screen stack, so this case
        // ends here.
        return;
    }
    }
    frames(3);
    EXPECT_EQ(wizard(), nullptr);
    EXPECT_TRUE(global->gameData.bFullScreen);
    EXPECT_FALSE(global->pendingFullScreenRestore.has_value());
}

INSTANTIATE_TEST_SUITE_P(, NetworkWizardFullScreen,
                         ::testing::Values(WayOutCase{"Cancel", WayOut::Cancel}, WayOutCase{"Escape", WayOut::Escape},
                                           WayOutCase{"Finish", WayOut::Finish},
                                           WayOutCase{"QuitFromHelp", WayOut::QuitFromHelp}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the wizard already done the toggle is visible but off, so nothing is switched, nothing
// waits to be restored and the first Next sends the request.
TEST_F(NetworkWizard, AfterAFirstRunTheToggleStartsOffAndOneNextTestsInFullScreen) {
    open({"ok", LoopbackHttpServer::ok("203.0.113.7:23006"), false, 0}, true, true);
    ContextNetworkWizard* screen = wizard();
    EXPECT_FALSE(screen->bRunOnDesktop);
    EXPECT_FALSE(screen->pToggle->bHidden);
    clickNext();
    ASSERT_TRUE(untilHandled(screen->pTest));
    EXPECT_TRUE(global->gameData.bFullScreen);
    EXPECT_FALSE(global->pendingFullScreenRestore.has_value());
    EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(NetworkWizard, APortInUseIsLoggedAndTheTestGoesOn) {
    // Holds UDP port 23006 on all interfaces while the wizard runs its test.
    int blocker = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(23006);
    // Stops here if something else on the machine already has the port, since the log line would
    // then prove nothing about this socket.
    ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    open({"ok", LoopbackHttpServer::ok("203.0.113.7:23006"), false, 0});
    clickNext();
    ASSERT_TRUE(untilHandled(wizard()->pTest));
    close(blocker);
    EXPECT_EQ(global->gameData.publicAddress.toString(), "203.0.113.7:23006");
    EXPECT_NE(logText().find("WSAEADDRINUSE"), std::string::npos);
}

TEST_F(NetworkWizard, CancelOnTheConfigurationPageKeepsTheWizardUndoneAndTheCrashReportWaiting) {
    serve({"ok", LoopbackHttpServer::ok("203.0.113.7:23006"), false, 0});
    // The crash log must be there before the program starts, for the crash report to come up by
    // itself.
    writeFile(crashFile("log"), "\tExecuting pc->al->/x\n");
    startProgram();
    ContextCrashReport* report = nullptr;
    // The pointer is kept from inside the condition, so the test can later check that the very
    // same screen is uncovered again.
    ASSERT_TRUE(framesUntil([&] { return (report = dynamic_cast<ContextCrashReport*>(topScreen())) != nullptr; }));
    frames(2);
    clickMiddle(); // Network Wizard...
    frames(2);
    ASSERT_NE(wizard(), nullptr);
    clickNext();
    ASSERT_TRUE(untilHandled(wizard()->pTest));
    clickNext();
    frames(2);
    ASSERT_NE(configPage(), nullptr);
    clickCancel();
    frames(3);
    // One Cancel leaves the configuration page and the wizard together. The address test had
    // succeeded, yet only Finish marks the wizard as done, so the report still refuses to send.
    ASSERT_EQ(topScreen(), report);
    EXPECT_FALSE(global->gameData.bNetworkWizardDone);
    EXPECT_TRUE(report->pNextButton->bDisabled);
    EXPECT_FALSE(report->pWizardButton->bDisabled);
}

TEST_F(NetworkWizard, TheCrashReportSendsOnceTheWizardHasRunThroughIt) {
    // Two requests are expected, each with its own reply in this order: the address for the
    // wizard, then the thanks for the report. Since serve() takes a single reply, the server and
    // the configuration are set up by hand.
    server = std::make_unique<LoopbackHttpServer>(
        std::vector<std::string>{LoopbackHttpServer::ok("203.0.113.7:23006"), LoopbackHttpServer::ok("Thanks")});
    host = server->host();
    writeUserConfig("[QelGraphics]\nbFullScreen=No\nscreenWidth=640\nscreenHeight=480\n[Qel]\ndefaultLanguage=0\n"
                    "[Global]\nwebServer=http://" + host + "\n");
    writeFile(crashFile("log"), "\tExecuting pc->al->/x\n");
    startProgram();
    ContextCrashReport* report = nullptr;
    ASSERT_TRUE(framesUntil([&] { return (report = dynamic_cast<ContextCrashReport*>(topScreen())) != nullptr; }));
    frames(2);
    clickMiddle();
    frames(2);
    clickNext();
    ASSERT_TRUE(untilHandled(wizard()->pTest));
    clickNext();
    frames(2);
    clickNext(); // Finish on the configuration page
    frames(3);
    ASSERT_EQ(topScreen(), report);
    // The two buttons have swapped: sending is now allowed and the wizard can't be opened a second
    // time.
    EXPECT_FALSE(report->pNextButton->bDisabled);
    EXPECT_TRUE(report->pWizardButton->bDisabled);
    clickNext();
    ASSERT_TRUE(untilHandled(report->pUpload));
    auto received = server->requests();
    ASSERT_EQ(received.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the request.
    EXPECT_EQ(received[0].rfind("POST /qzr/nettest.php?lang=en ", 0), 0u);
    EXPECT_EQ(received[1].rfind("POST /qzr/crashreport.php?lang=en ", 0), 0u);
    clickNext();
    frames(3);
    // Closing the report after a successful upload removes the log.
    EXPECT_FALSE(fs::exists(crashFile("log")));
}

} // namespace

namespace {

TEST_F(NetworkWizard, HallOfFameUploadOpensTheWizardUntilItHasRunThenTheUpload) {
    serve({"ok", LoopbackHttpServer::ok("203.0.113.7:23006"), false, 0});
    startProgram();
    auto* options = new ContextHallOfFameOptions();
    global->contextManager->pushContext(options);
    frames(3);
    // The same click is made twice in this test; the finished wizard in between decides which
    // screen it opens.
    clickAt(0, 40); // Upload scores
    ASSERT_NE(wizard(), nullptr);
    clickNext();
    ASSERT_TRUE(untilHandled(wizard()->pTest));
    clickNext();
    frames(2);
    clickNext(); // Finish
    frames(3);
    ASSERT_EQ(topScreen(), options);
    clickAt(0, 40);
    EXPECT_NE(dynamic_cast<ContextUploadScores*>(topScreen()), nullptr);
}

} // namespace
