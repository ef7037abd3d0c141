// The crash report as a player meets it: offered at start when the last run
// left a crash log, sent to a loopback web server with Next, the reply shown
// and the crash files removed (or kept, when they could not be sent) when
// the screen closes.
#include "frontend/screens/ContextCrashReport.h"

#include "NetworkScreenFixture.h"

#include "frontend/screens/ContextNetworkWizard.h"
#include "frontend/widgets/MenuItemButton.h"
#include "platform/dinput8/DikCodes.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using namespace networktest;
namespace fs = std::filesystem;

// Looks at the top of the stack on every call and gives null when another screen is there. Tests
// call it again after closing the screen instead of using the pointer they kept.
ContextCrashReport* report() { return dynamic_cast<ContextCrashReport*>(global->contextManager->getTopContext()); }

// A crash log as the log writes it, from a user "al" whose home folder is
// "/home/al"; and the copy that is meant to go up.
const std::string CRASH_LOG = "\tApplication: Tovmira version 2.90\n"
                              "\tExecuting box->al->/home/al/games/tovmira\n"
                              "+3\tCurrent directory: /home/al/games\n"
                              "+1\tLog file: ./Tovmira.log\n"
                              "+40\tQelGraphics::init(): Display: 640x480.\n"
                              "+9\tForced exit.\n";
// The computer name "box", the user name "al" and the home folder "/home/al" are replaced, the
// last by "~". This makes the text 198 bytes long against 201 on disk, so the size shown on the
// screen tells which of the two was counted.
const std::string SENT_LOG = "\tApplication: Tovmira version 2.90\n"
                             "\tExecuting <computer>-><user>->~/games/tovmira\n"
                             "+3\tCurrent directory: ~/games\n"
                             "+1\tLog file: ./Tovmira.log\n"
                             "+40\tQelGraphics::init(): Display: 640x480.\n"
                             "+9\tForced exit.\n";

// Repeatable bytes that are not text. As 37 is odd, i * 37 modulo 256 runs through all 256 values
// before it repeats, so 1200 bytes include zeros and line ends, which an upload that treats the
// file as text would damage.
std::string binaryBytes(int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i)
        bytes += static_cast<char>((i * 37) & 0xff);
    return bytes;
}

class CrashReport : public NetworkScreenFixture {
protected:
    void SetUp() override {
        NetworkScreenFixture::SetUp();
        // The value is copied into savedHome before setenv(), which may make the pointer from
        // getenv() invalid.
        const char* home = std::getenv("HOME");
        if (home)
            savedHome = home;
        // The home folder has to match the one in CRASH_LOG, so that the program can recognise it
        // and put "~" in its place.
        setenv("HOME", "/home/al", 1);
    }
    void TearDown() override {
        NetworkScreenFixture::TearDown();
        if (savedHome)
            setenv("HOME", savedHome->c_str(), 1);
    }

    // Starts the program with the crash files written and the wizard's
    // done flag as given, and runs it until the crash report is on top.
    void startWithCrash(bool bWizardDone, bool bScreenshot = false, bool bNetTraffic = false) {
        // The files must exist before startProgram(), because the crash report is offered at
        // start.
        writeFile(crashFile("log"), CRASH_LOG);
        if (bScreenshot)
            writeFile(crashFile("jpg"), binaryBytes(1200));
        // The length is given explicitly, since the text would otherwise end at its zero byte
        // after one character.
        if (bNetTraffic)
            writeFile(crashFile("net"), std::string("n\0t", 3));
        auto* g = new testsupport::TestGlobal();
        // Set on the object before the program starts, so that the flag is in place when the
        // report screen is built.
        g->gameData.bNetworkWizardDone = bWizardDone;
        startProgram(g);
        ASSERT_TRUE(framesUntil([] { return report() != nullptr; }));
        frames(2);
    }
    bool crashFilesLeft() const {
        return fs::exists(crashFile("log")) || fs::exists(crashFile("jpg")) || fs::exists(crashFile("net"));
    }

    // Stays empty when HOME was not set, so that TearDown() can tell this from an empty value.
    std::optional<std::string> savedHome;
};

// Which crash files are there decides the form's file parts, always in the
// order log, screenshot, network file, each under its base name; the size
// shown is that of the files as sent.
struct FileSet {
    const char* name;
    bool bScreenshot;
    bool bNetTraffic;
    const char* sizeText;
};

// GoogleTest calls this to show a parameter in its messages. Without it the struct would be
// printed as raw bytes.
void PrintTo(const FileSet& set, std::ostream* os) { *os << set.name; }

class CrashReportFiles : public CrashReport, public ::testing::WithParamInterface<FileSet> {};

TEST_P(CrashReportFiles, NextSendsTheFormByteForByteAndFinishRemovesTheFiles) {
    const FileSet& set = GetParam();
    serve({"ok", LoopbackHttpServer::ok("Thanks"), false, 0});
    startWithCrash(true, set.bScreenshot, set.bNetTraffic);
    ContextCrashReport* screen = report();
    // With the wizard done, Next is usable at once and there is no button for the wizard.
    EXPECT_FALSE(screen->pNextButton->bDisabled);
    EXPECT_EQ(screen->pWizardButton, nullptr);

    clickNext();
    ASSERT_TRUE(untilHandled(screen->pUpload));

    // The expected body is put together in the order in which the parts must arrive, with the
    // anonymised log and not the one on disk. A different order or a single changed byte makes the
    // comparison below fail.
    std::string parts = textPart("gameName", "Tovmira") + textPart("gameVersion", "2.90") +
                        filePart("crashLog", "crash.Tovmira.log", SENT_LOG);
    if (set.bScreenshot)
        parts += filePart("crashScreenshot", "crash.Tovmira.jpg", binaryBytes(1200));
    if (set.bNetTraffic)
        parts += filePart("crashNetTraffic", "crash.Tovmira.net", std::string("n\0t", 3));
    auto received = server->requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], post(host, "/qzr/crashreport.php?lang=en", parts));

    const std::string uploading = std::string("Uploading error data (") + set.sizeText + " bytes).";
    EXPECT_EQ(linesFrom(screen->pViewer, uploading),
              (std::vector<std::string>{uploading, "Please wait...", "Connected.", "Thanks", "Done."}));
    // The same button now closes the screen. The files are still there at this point and go only
    // with the second click.
    EXPECT_EQ(screen->pNextButton->caption, "Finish");
    EXPECT_TRUE(fs::exists(crashFile("log"))) << "the log on disk is not the anonymised copy";

    clickNext();
    frames(2);
    EXPECT_EQ(report(), nullptr);
    EXPECT_FALSE(crashFilesLeft());
}

// The sizes are sums of what is sent: 198 for the log, 198 + 1200 = 1,398 with the screenshot, and
// 3 more for the network file, 1,401.
INSTANTIATE_TEST_SUITE_P(, CrashReportFiles,
                         ::testing::Values(FileSet{"LogOnly", false, false, "198"},
                                           FileSet{"LogAndScreenshot", true, false, "1,398"},
                                           FileSet{"AllThree", true, true, "1,401"}),
                         [](const auto& info) { return std::string(info.param.name); });

class CrashReportReplies : public RepliesFixture<CrashReport> {};

TEST_P(CrashReportReplies, TheReplyIsShownCleanedAndTheFilesGoWhenTheScreenCloses) {
    const ServerReply& reply = GetParam();
    // Looks up what this reply must lead to. A reply in the table without an expected case fails
    // here instead of going untested.
    const UploadReplyCase* expected = caseFor(uploadReplyCases(), reply);
    ASSERT_NE(expected, nullptr);
    serve(reply);
    startWithCrash(true);
    ContextCrashReport* screen = report();
    clickNext();
    ASSERT_TRUE(untilHandled(screen->pUpload));

    std::vector<std::string> shown;
    // A fatal failure in linesAfter() only leaves that function. The macro ends the test as well,
    // so that incomplete lines are not compared.
    ASSERT_NO_FATAL_FAILURE(linesAfter(screen->pViewer, "Please wait...", reply, shown));
    EXPECT_EQ(shown, expected->shown);
    // After a success the button reads Finish and is enabled. After a failure it keeps its caption
    // and stays disabled, which leaves Cancel as the way out.
    EXPECT_EQ(screen->pNextButton->caption, expected->bFinish ? "Finish" : "Next  \x0a");
    EXPECT_EQ(screen->pNextButton->bDisabled, !expected->bFinish);
    // Whatever the reply, the files are kept as long as the screen is open.
    EXPECT_TRUE(crashFilesLeft());

    if (expected->bFinish)
        clickNext();
    else
        clickCancel();
    frames(2);
    EXPECT_EQ(report(), nullptr);
    // A report that could not be sent is offered again at the next start.
    EXPECT_EQ(crashFilesLeft(), !expected->bFinish);
}

INSTANTIATE_TEST_SUITE_P(, CrashReportReplies, ::testing::ValuesIn(replyTable()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrashReport, CancelWhileTheReplyIsDelayedClosesAtOnceAndShowsNothingLater) {
    serve({"Late", LoopbackHttpServer::ok("Too late"), false, 1500});
    startWithCrash(true);
    ContextCrashReport* screen = report();
    clickNext();
    // Waits until the request has reached the server, so that the cancel falls between the request
    // and its delayed reply.
    ASSERT_TRUE(framesUntil([&] { return !server->requests().empty(); }));
    EXPECT_EQ(screen->pViewer->lines.back(), "Please wait...");
    clickCancel();
    frames(2);
    EXPECT_EQ(report(), nullptr);
    // Here Cancel removes the files because the request has already gone out. Cancel before
    // anything was sent, or after a failed upload, keeps them.
    EXPECT_FALSE(crashFilesLeft());
    // The worker of the deleted request finishes unseen.
    ASSERT_TRUE(framesUntil([&] { return server->served() == 1; }));
    // More frames after the server has answered, so that a late reply still trying to reach the
    // deleted screen would show up here.
    frames(20);
}

TEST_F(CrashReport, BeforeTheWizardHasRunOnlyTheWizardLeadsOnAndCancelKeepsTheFiles) {
    serve({"ok", LoopbackHttpServer::ok("Thanks"), false, 0});
    // The wizard flag is false, so the screen has the wizard button and a disabled Next. The
    // screenshot is written too, to show that more than the log is kept.
    startWithCrash(false, true);
    ContextCrashReport* screen = report();
    ASSERT_NE(screen->pWizardButton, nullptr);
    EXPECT_TRUE(screen->pNextButton->bDisabled);
    EXPECT_FALSE(screen->pWizardButton->bDisabled);
    EXPECT_EQ(linesFrom(screen->pViewer, ""),
              (std::vector<std::string>{"An error report has been found on your computer.",
                                        "Please help us to improve the game",
                                        "by submitting your report automatically!", "",
                                        "Before your error can be reported,",
                                        "you'll need to run the network wizard first."}));

    clickNext();
    tapKey(DIK_ESCAPE);
    frames(2);
    EXPECT_EQ(report(), screen) << "neither a disabled Next nor Escape leaves";
    // No upload object exists, so the click on the disabled Next did not start anything.
    EXPECT_EQ(screen->pUpload, nullptr);

    clickCancel();
    frames(2);
    EXPECT_EQ(report(), nullptr);
    EXPECT_TRUE(fs::exists(crashFile("log")));
    EXPECT_TRUE(fs::exists(crashFile("jpg")));
    EXPECT_TRUE(server->requests().empty());
}

// The report names the game's language, so that the server's thanks come in
// it; the form stays the same in every language.
struct LanguageCase {
    const char* code;
    int language;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.code; }

class CrashReportLanguages : public CrashReport, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(CrashReportLanguages, TheReportNamesTheGamesLanguage) {
    // The language is handed to serve() before the program starts. The screen must turn it into
    // the two-letter code in the request's address, while the form parts stay as they are in
    // English.
    serve({"ok", LoopbackHttpServer::ok("Merci"), false, 0}, GetParam().language);
    startWithCrash(true);
    ContextCrashReport* screen = report();
    clickNext();
    ASSERT_TRUE(untilHandled(screen->pUpload));
    auto received = server->requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0],
              post(host, std::string("/qzr/crashreport.php?lang=") + GetParam().code,
                   textPart("gameName", "Tovmira") + textPart("gameVersion", "2.90") +
                       filePart("crashLog", "crash.Tovmira.log", SENT_LOG)));
}

// Each number is the game's language index and must give the code beside it: 2, for example, has
// to produce lang=de.
INSTANTIATE_TEST_SUITE_P(, CrashReportLanguages,
                         ::testing::Values(LanguageCase{"en", 0}, LanguageCase{"fr", 1}, LanguageCase{"de", 2},
                                           LanguageCase{"it", 3}, LanguageCase{"es", 4}),
                         [](const auto& info) { return std::string(info.param.code); });

TEST_F(CrashReport, AtShutdownTheOpenScreenDeletesNothing) {
    serve({"ok", LoopbackHttpServer::ok("Thanks"), false, 0});
    startWithCrash(true, true);
    // The screen is still open here and is taken down with the program, not closed by a button.
    // That must not count as sending or declining the report, so the files remain for the next
    // start.
    shutDown();
    EXPECT_TRUE(fs::exists(crashFile("log")));
    EXPECT_TRUE(fs::exists(crashFile("jpg")));
}

TEST_F(CrashReport, IsNotOfferedWithoutACrashLog) {
    // A screenshot alone is not enough, because the log decides whether the report is offered.
    writeFile(crashFile("jpg"), binaryBytes(10));
    startProgram();
    // Every frame is checked, and not only the last, since the screen could appear at any point of
    // start-up.
    for (int i = 0; i < 300; ++i) {
        frame();
        ASSERT_EQ(report(), nullptr);
    }
}

} // namespace
