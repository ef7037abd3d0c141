// The score upload as a player meets it: Next sends the record as it is in
// memory to a loopback web server, the reply is shown cleaned, Finish closes
// the screen, and a failure leaves only Cancel.
#include "frontend/screens/ContextUploadScores.h"

#include "NetworkScreenFixture.h"

#include "frontend/widgets/MenuItemButton.h"
#include "platform/dinput8/DikCodes.h"

#include <cstdint>

namespace {

using namespace networktest;

// The tests push the upload screen onto a running program, press Next and compare the bytes the
// server received and the lines in the viewer with what they expect. The helper returns null as
// soon as the upload is no longer on top, which is how closing is recognised. The fixture's open()
// must set up the server before the program starts, because the configuration carries its address.
// Expected lines for the shared replies come from uploadReplyCases.
ContextUploadScores* upload() { return dynamic_cast<ContextUploadScores*>(global->contextManager->getTopContext()); }

class UploadScores : public NetworkScreenFixture {
protected:
    void open(const ServerReply& reply) {
        serve(reply);
        startProgram();
        global->contextManager->pushContext(new ContextUploadScores());
        ASSERT_TRUE(framesUntil([] { return upload() != nullptr; }));
        frames(2);
    }
};

TEST_F(UploadScores, NextSendsTheRecordAsItIsInMemoryAsOneFile) {
    open({"ok", LoopbackHttpServer::ok("Accepted"), false, 0});
    ContextUploadScores* screen = upload();
    EXPECT_EQ(linesFrom(screen->pViewer, ""),
              (std::vector<std::string>{"Your data will now be uploaded", "to the Drovane website.",
                                        "Please connect to the internet before proceeding."}));
    // A setting changed in this run and an address found by the network
    // test, neither saved yet.
    global->gameData.soundVolume = 3;
    global->gameData.publicAddress = NetAddress("198.51.100.20:4567");
    // The expected file is taken from the record before the click, so the upload must match it
    // byte for byte, unsaved changes included.
    std::uint8_t record[GlobalData::SIZE];
    global->gameData.toBytes(record);
    const std::string recordBytes(reinterpret_cast<const char*>(record), GlobalData::SIZE);
    // The address lies in bytes 728 to 743 of the record in the same form as in memory, which
    // shows that the new address is part of the data compared below.
    EXPECT_EQ(recordBytes.substr(728, 16),
              std::string(reinterpret_cast<const char*>(&global->gameData.publicAddress.sockAddr), 16));

    clickNext();
    ASSERT_TRUE(untilHandled(screen->pUpload));
    auto received = server->requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], post(host, "/qzr/highscoreupload.php?lang=en", filePart("HSTfile", "Tovmira.hst", recordBytes)));
    EXPECT_EQ(linesFrom(screen->pViewer, "Starting..."),
              (std::vector<std::string>{"Starting...", "Connected.", "Accepted", "Done."}));
    EXPECT_EQ(screen->pNextButton->caption, "Finish");
    EXPECT_FALSE(screen->pNextButton->bDisabled);

    clickNext();
    frames(2);
    EXPECT_EQ(upload(), nullptr);
    // Finish only closes the screen and sends nothing more.
    EXPECT_EQ(server->requests().size(), 1u);
}

class UploadScoresReplies : public RepliesFixture<UploadScores> {};

TEST_P(UploadScoresReplies, TheReplyIsShownCleanedAndAFailureLeavesOnlyCancel) {
    const ServerReply& reply = GetParam();
    const UploadReplyCase* expected = caseFor(uploadReplyCases(), reply);
    ASSERT_NE(expected, nullptr);
    open(reply);
    ContextUploadScores* screen = upload();
    clickNext();
    ASSERT_TRUE(untilHandled(screen->pUpload));

    std::vector<std::string> shown;
    ASSERT_NO_FATAL_FAILURE(linesAfter(screen->pViewer, "Starting...", reply, shown));
    EXPECT_EQ(shown, expected->shown);
    // Any reply that arrives with a success status counts, even an HTML page; only a failed
    // request keeps the caption and disables the button.
    EXPECT_EQ(screen->pNextButton->caption, expected->bFinish ? "Finish" : "Next  \x0a");
    EXPECT_EQ(screen->pNextButton->bDisabled, !expected->bFinish);

    if (!expected->bFinish) {
        // This click meets a disabled button and must change nothing.
        clickNext();
        frames(2);
        EXPECT_EQ(upload(), screen) << "no second try on the same screen";
        // One request was made for NotFound and none for ClosedPort or NoHttpLibrary; with a
        // closed port there is no server object to ask, hence the 0.
        EXPECT_LE(server ? server->requests().size() : 0u, 1u);
        clickCancel();
        frames(2);
        EXPECT_EQ(upload(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(, UploadScoresReplies, ::testing::ValuesIn(replyTable()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadScores, EscapeWhileTheReplyIsDelayedClosesAtOnceAndShowsNothingLater) {
    open({"Late", LoopbackHttpServer::ok("Too late"), false, 1500});
    clickNext();
    ASSERT_TRUE(framesUntil([&] { return !server->requests().empty(); }));
    // Nothing from the reply is shown yet, so Escape is pressed while the request is still open.
    EXPECT_EQ(upload()->pViewer->lines.back(), "Starting...");
    tapKey(DIK_ESCAPE);
    frames(2);
    EXPECT_EQ(upload(), nullptr);
    // The reply is sent after the screen has gone, and the frames that follow must run through
    // without it.
    ASSERT_TRUE(framesUntil([&] { return server->served() == 1; }));
    frames(20);
}

} // namespace
