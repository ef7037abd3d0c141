// The graphics auto-configuration as the first screen after loading: its
// tests drawn into the real back buffer and read back, the results handed to
// the graphics service, its keys and log lines.
#include "frontend/global/display/LoaderFixture.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/objects/Utilities.h"
#include "frontend/screens/ContextAutoConfigure.h"

#include <algorithm>
#include <string>

namespace {

using AutoConfigure = frontendtest::StartupFixture;

// Starts the program with a chosen configuration, waits for the auto-configuration screen to come
// on top, and then counts frames until it finishes and leaves. The outcome is read from two
// places: the screen's own fields while it is still on top, and the graphics service and the log
// after it has gone. A null from this function means that another kind of screen is on top, which
// is how the tests notice both the arrival and the end.
ContextAutoConfigure* onTop() {
    return dynamic_cast<ContextAutoConfigure*>(global->contextManager->getTopContext());
}

class AutoConfigureRun : public AutoConfigure {
protected:
    // Start-up with the stored language, up to the screen's first frame on top.
    void startWith(const std::string& config) {
        // Written before the start, which reads it. The added text has to open with its own
        // section heading, or its keys would land in [Qel].
        writeWindowedConfig("[Qel]\ndefaultLanguage=0\n" + config);
        start();
        ASSERT_TRUE(framesUntil([] { return onTop() != nullptr; }, 300));
    }
    // False if the screen is still on top after the given number of frames, so a screen that hangs
    // fails the test instead of blocking it.
    bool runUntilPopped(int limit = 20) {
        return framesUntil([] { return onTop() == nullptr; }, limit);
    }
    std::vector<std::string> ownLines() {
        std::vector<std::string> lines;
        // A search from the end that may match only at position 0 is a test for the prefix; lines
        // that merely mention the class further on are left out.
        for (const std::string& l : log())
            if (l.rfind("ContextAutoConfigure::", 0) == 0)
                lines.push_back(l);
        return lines;
    }
};

TEST_F(AutoConfigureRun, FindsTheProbeAndTheColourPathsAndHandsTheResultsOver) {
    startWith("");
    // Nothing was stored for this section, so these two are the defaults.
    EXPECT_TRUE(qel->pConfig->getBool("ContextAutoConfigure", "bAutoConfigure"));
    EXPECT_FALSE(qel->pConfig->getBool("ContextAutoConfigure", "bPauseAutoConfigure"));
    EXPECT_FALSE(onTop()->bShowPointer);
    EXPECT_FALSE(onTop()->bEscapeCloses);
    ContextAutoConfigure* screen = onTop();
    ASSERT_TRUE(framesUntil([screen] { return screen->bFinished; }, 6));
    EXPECT_EQ(screen->framesDrawn, 4) << "two empty drawings, one that zeroes the configured alignment, the tests";
    // Copied while the screen is on top, for comparison with what the service holds after the pop.
    D3DXVECTOR3 best = screen->bestOffset;
    float intensity = screen->bestIntensity;
    EXPECT_GE(intensity, 8.0f);
    EXPECT_TRUE(qel->pQelGraphics->bTFACTORSupport) << "the device takes the colour through the texture factor";
    EXPECT_FALSE(qel->pQelGraphics->bBrokenAlphaOp);
    ASSERT_TRUE(runUntilPopped());
    D3DXVECTOR3 alignment = qel->pQelGraphics->texelAlignment;
    // The service gets the opposite of the best offset: an offset of (-0.5, 0.5) would be stored
    // as (0.5, -0.5).
    EXPECT_FLOAT_EQ(alignment.x, -best.x);
    EXPECT_FLOAT_EQ(alignment.y, -best.y);
    EXPECT_LE(std::max(std::fabs(alignment.x), std::fabs(alignment.y)), 1.0f);

    std::vector<std::string> lines = ownLines();
    std::vector<std::string> expected = {
        "ContextAutoConfigure::renderContents(): Zeroing texel alignment.",
        "ContextAutoConfigure::renderContents(): Testing texel alignment...",
        "ContextAutoConfigure::renderContents(): Testing TFACTOR...",
        "ContextAutoConfigure::renderContents(): Testing broken alpha...",
        format("ContextAutoConfigure::onExit(): Best intensity is %f, found at texel adjustment (%f,%f).",
               static_cast<double>(intensity), static_cast<double>(alignment.x), static_cast<double>(alignment.y)),
        "ContextAutoConfigure::onExit(): bBrokenAlphaOp: false",
        "ContextAutoConfigure::onExit(): bTFACTORSupport: true",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(AutoConfigureRun, AZeroAlignmentIsTestedAtOnce) {
    startWith("[QelGraphics]\ntexelAlignment.x=0\ntexelAlignment.y=0\ntexelAlignment.z=0\n");
    ASSERT_EQ(qel->pQelGraphics->texelAlignment.x, 0);
    ContextAutoConfigure* screen = onTop();
    ASSERT_TRUE(framesUntil([screen] { return screen->bFinished; }, 6));
    // One frame fewer than with the default alignment, since there is nothing to zero.
    EXPECT_EQ(screen->framesDrawn, 3);
    ASSERT_TRUE(runUntilPopped());
    std::vector<std::string> lines = ownLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "ContextAutoConfigure::renderContents(): Testing texel alignment...");
}

TEST_F(AutoConfigureRun, SwitchedOffItFinishesAtOnceAndKeepsTheStoredAlignment) {
    // Three different values, all exact in binary, so a swapped component shows and equality needs
    // no tolerance after the trip through text.
    startWith("[ContextAutoConfigure]\nbAutoConfigure=No\n"
              "[QelGraphics]\ntexelAlignment.x=0.25\ntexelAlignment.y=-0.75\ntexelAlignment.z=0.125\n");
    frame();
    ASSERT_TRUE(runUntilPopped(2));
    D3DXVECTOR3 alignment = qel->pQelGraphics->texelAlignment;
    EXPECT_EQ(alignment.x, 0.25f);
    EXPECT_EQ(alignment.y, -0.75f);
    EXPECT_EQ(alignment.z, 0.125f);
    EXPECT_TRUE(ownLines().empty()) << "nothing measured, nothing reported";
}

TEST_F(AutoConfigureRun, PausedItKeepsTheTestPictureUntilEscape) {
    startWith("[ContextAutoConfigure]\nbPauseAutoConfigure=Yes\n");
    EXPECT_TRUE(onTop()->bShowPointer);
    // More frames than the tests need, so a screen that did not pause would be gone by now.
    for (int i = 0; i < 10; ++i)
        frame();
    ASSERT_NE(onTop(), nullptr);
    // The alpha test's picture: frame 3 (blue) faintly over frame 1 (red).
    auto image = backBuffer();
    // Beside the pointer, which rests on the centre.
    UColor centre = testsupport::pixel(*image, 300, 240);
    EXPECT_GT(centre.red(), 200u);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    // SDL copies the event into its queue, so the local variable may go out of scope.
    SDL_PushEvent(&e);
    ASSERT_TRUE(runUntilPopped(3));
}

} // namespace
