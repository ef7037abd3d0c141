// The screen stack driven through real frames and window events: which
// screen is entered, covered and popped when, Escape and its confirmation,
// skipping, and the quit of an empty stack.
#include "engine/core/engine/Context.h"
#include "engine/media/images/MemoryImageFile.h"
#include "frontend/stack/ContextManager.h"

#include "support/FrontEndFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A screen that records what the stack tells it.
class RecordingScreen : public Context {
public:
    // The journal belongs to the fixture and is held by reference, so the entry written by the
    // destructor can still be read after the screen is gone.
    RecordingScreen(std::vector<std::string>& journal, std::string name) : journal(journal), name(std::move(name)) {}
    ~RecordingScreen() override { journal.push_back(name + " deleted"); }
    void onEnter(bool bFirst) override { journal.push_back(name + (bFirst ? " entered first" : " entered")); }
    void onExit(bool bPopped) override { journal.push_back(name + (bPopped ? " popped" : " covered")); }
    // The count shows whether a screen was given any time at all; the base class then does its
    // usual work.
    void tickContents(double t, double step) override {
        ++ticks;
        Context::tickContents(t, step);
    }
    std::vector<std::string>& journal;
    std::string name;
    int ticks = 0;
};

class ScreenStack : public testsupport::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        auto* g = new testsupport::TestGlobal();
        // A screen at the bottom that never ends, so the stack is not empty
        // once start-up's own screens are gone.
        g->onBind = [this] {
            base = new RecordingScreen(journal, "base");
            // Otherwise an Escape meant for a screen above could also close this one and empty the
            // stack.
            base->bEscapeCloses = false;
            base->bDeleteWhenPopped = true;
            global->contextManager->pushContext(base);
        };
        // The assertions inside startProgram end only that function, so a failure there is passed
        // on to end the set-up too.
        ASSERT_NO_FATAL_FAILURE(startProgram(g));
        // The logo splash would stand for 3.5 s: it is let go at once.
        letStartUpScreensGo();
        ASSERT_EQ(top(), base);
        // Drops what start-up recorded, so each test compares only its own events.
        journal.clear();
    }
    RecordingScreen* push(const std::string& name) {
        auto* screen = new RecordingScreen(journal, name);
        // The stack deletes the screen when it pops it, so the returned pointer must not be
        // followed after that.
        screen->bDeleteWhenPopped = true;
        global->contextManager->pushContext(screen);
        return screen;
    }
    // White pixels in the top right corner of the back buffer, where the
    // frame rate is printed, after the stack has drawn one frame.
    int whitePixelsTopRight() {
        std::unique_ptr<MemoryImageFile> image = snapshot();
        int white = 0;
        // The area is given for a 480-line screen and scaled to the picture: the top 24 lines and
        // the right fifth. At 640 x 480 that is y 0 to 23 and x 512 to 639; at 960 lines it would
        // be 48 rows.
        for (int y = 0; y < 24 * image->height / 480; ++y)
            for (int x = image->width * 4 / 5; x < image->width; ++x)
                white += (image->pImageData[y * image->width + x] & 0xFFFFFFu) == 0xFFFFFFu;
        return white;
    }
    std::vector<std::string> journal;
    RecordingScreen* base = nullptr;
};

TEST_F(ScreenStack, OfTwoScreensPushedTogetherOnlyTheLaterIsEnteredUntilItIsPopped) {
    RecordingScreen* a = push("a");
    RecordingScreen* b = push("b");
    frame();
    // Pushing alone tells the screens nothing; the frame does it once for both pushes. The lower
    // screen gets neither an entry nor a tick while it is covered from the start.
    EXPECT_EQ(journal, (std::vector<std::string>{"base covered", "b entered first"}));
    EXPECT_EQ(a->ticks, 0);
    journal.clear();
    b->bFinished = true;
    frame();
    // Its first entry comes only now, so the "first" flag goes by being entered and not by being
    // pushed.
    EXPECT_EQ(journal, (std::vector<std::string>{"b popped", "b deleted", "a entered first"}));
    EXPECT_EQ(top(), a);
}

TEST_F(ScreenStack, AScreenFinishedWhileCoveredIsPoppedOnlyAfterItsCover) {
    RecordingScreen* below = push("below");
    frame();
    RecordingScreen* cover = push("cover");
    frame();
    below->bFinished = true;
    frames(3);
    EXPECT_EQ(top(), cover);
    journal.clear();
    cover->bFinished = true;
    frame();
    // One frame pops both screens from the top down. The lower one is never entered in between,
    // because it was already finished when its cover went.
    EXPECT_EQ(journal, (std::vector<std::string>{"cover popped", "cover deleted", "below popped", "below deleted",
                                                 "base entered"}));
    EXPECT_EQ(top(), base);
}

TEST_F(ScreenStack, EscapeClosesOnlyScreensThatAllowIt) {
    RecordingScreen* stubborn = push("stubborn");
    stubborn->bEscapeCloses = false;
    frame();
    tapKey(DIK_ESCAPE);
    EXPECT_EQ(top(), stubborn);
    // Only the flag changes on the same screen, so it is looked at when the key is pressed and not
    // fixed at the push.
    stubborn->bEscapeCloses = true;
    tapKey(DIK_ESCAPE);
    frame();
    EXPECT_EQ(top(), base);
}

TEST_F(ScreenStack, EscapeWithConfirmationOpensOneBoxPerPress) {
    RecordingScreen* asking = push("asking");
    asking->bConfirmEscape = true;
    frame();
    keyEvent(DIK_ESCAPE, true);
    frames(4); // held: one press only
    keyEvent(DIK_ESCAPE, false);
    frame();
    ASSERT_NE(top(), asking);
    // The screen directly below the top is the asking one, which proves a single box: a second one
    // would have the first box below it.
    EXPECT_EQ(static_cast<QelBase*>(top()->prev), asking);
    // Opening the box must not finish the screen; that waits for the answer.
    EXPECT_FALSE(asking->bFinished);
}

TEST_F(ScreenStack, SkippableScreenGoesOnANewFireOrClickButNotOnAKeyHeldFromBefore) {
    // The key goes down before the screen exists, and only after its release does a new press
    // count as a skip.
    keyEvent(DIK_SPACE, true);
    frame();
    RecordingScreen* splash = push("splash");
    splash->bSkippable = true;
    frames(3);
    EXPECT_EQ(top(), splash) << "fire held from before the screen is no skip";
    keyEvent(DIK_SPACE, false);
    frame();
    tapKey(DIK_SPACE);
    frame();
    EXPECT_EQ(top(), base);

    // The same again with the mouse, on a fresh screen, as the first one has been deleted.
    RecordingScreen* again = push("again");
    again->bSkippable = true;
    frames(2);
    clickAt(0, 0);
    frame();
    EXPECT_EQ(top(), base);
}

TEST_F(ScreenStack, TheFrameRateShowsTopRightUnlessTheTopScreenHidesIt) {
    RecordingScreen* plain = push("plain");
    // The pointer is turned off so that it can't add white pixels to the count.
    plain->bShowPointer = false;
    frames(2);
    EXPECT_EQ(whitePixelsTopRight(), 0) << "off in the record";
    global->gameData.bShowFps = true;
    frames(2);
    // A loose lower bound, since the number of white pixels depends on the digits printed.
    EXPECT_GT(whitePixelsTopRight(), 20);
    RecordingScreen* quiet = push("quiet");
    quiet->bShowPointer = false;
    quiet->bHideFps = true;
    frames(2);
    EXPECT_EQ(whitePixelsTopRight(), 0) << "the top screen hides it";
}

TEST_F(ScreenStack, AnEmptyStackRaisesTheQuitFlagInTheTickThatEmptiedIt) {
    base->bFinished = true;
    frame();
    // A single frame pops and deletes the last screen and raises the flag, so no further frame
    // runs on an empty stack first.
    EXPECT_TRUE(global->contextManager->bQuit);
    EXPECT_EQ(top(), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"base popped", "base deleted"}));
}

} // namespace
