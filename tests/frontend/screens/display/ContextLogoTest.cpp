// The logo splash on the real program: the picture fades in, holds, fades
// out and goes, the screen stays black until 3.5 s and then ends; a click,
// either player's fire key or Escape ends it at once. And the picture's
// timing on its own, stepped by hand.
#include "engine/core/config/ResourceManager.h"
#include "engine/media/drawing/Texture.h"
#include "frontend/screens/ContextLogo.h"
#include "frontend/screens/LogoPicture.h"

#include "support/FrontEndFixture.h"

#include <SDL2/SDL.h>

#include <functional>
#include <tuple>
#include <vector>

namespace {

using testsupport::FrontEndFixture;
using testsupport::inkBox;
using testsupport::PixelBox;
using Splash = FrontEndFixture;

LogoPicture* pictureOf(ContextLogo* logo) { return dynamic_cast<LogoPicture*>(static_cast<QelBase*>(logo->first)); }

TEST_F(Splash, FadesThePictureInAndOutOnBlackThenEndsAfterThreeAndAHalfSeconds) {
    startWithBase();
    // The picture's image takes device memory only while the splash runs.
    auto* image = dynamic_cast<Texture*>(qel->pResourceManager->find("drovane", true));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isParked());
    auto* logo = new ContextLogo();
    push(logo, 1);
    ASSERT_EQ(top(), logo);
    EXPECT_FALSE(image->isParked());
    EXPECT_FALSE(logo->bShowPointer);
    EXPECT_TRUE(logo->bSkippable);

    ASSERT_TRUE(framesUntil([&] { return logo->time > 0.05; }));
    LogoPicture* picture = pictureOf(logo);
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(picture->color.alpha(), 0u);
    EXPECT_LT(picture->color.alpha(), 255u) << "still fading in at " << logo->time;

    ASSERT_TRUE(framesUntil([&] { return logo->time > 1.0; }));
    EXPECT_EQ(pictureOf(logo)->color.alpha(), 255u);
    auto shown = backBuffer();
    PixelBox ink = inkBox(*shown, -320, 320, -240, 240, [](UColor c) { return c.rgb() != 0; });
    EXPECT_GT(ink.width(), 50) << "the picture is drawn";

    ASSERT_TRUE(framesUntil([&] { return logo->time > 2.2; }));
    unsigned alpha = pictureOf(logo)->color.alpha();
    EXPECT_GT(alpha, 0u);
    EXPECT_LT(alpha, 255u) << "fading out at " << logo->time;

    ASSERT_TRUE(framesUntil([&] { return logo->time > 2.6; }));
    EXPECT_EQ(logo->first, nullptr) << "the picture removed itself after 2.5 s";
    auto black = backBuffer();
    EXPECT_TRUE(inkBox(*black, -320, 320, -240, 240, [](UColor c) { return c.rgb() != 0; }).empty())
        << "black, without the pointer";

    double lastTime = 0;
    ASSERT_TRUE(framesUntil([&] {
        if (top() != logo)
            return true;
        lastTime = logo->time;
        return false;
    }));
    EXPECT_EQ(top(), base);
    EXPECT_TRUE(image->isParked());
    EXPECT_GE(lastTime, 3.45);
    EXPECT_LE(lastTime, 3.55);
}

TEST_F(Splash, AClickEitherFireKeyOrEscapeEndsItAtOnce) {
    startWithBase();
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"click", [this] { clickAt(0, 0); }},
        {"player 1 fire", [this] { tapKey(DIK_SPACE); }},
        {"player 2 fire", [this] { tapKey(DIK_LSHIFT); }},
        {"escape", [this] { tapKey(DIK_ESCAPE); }},
    };
    for (const Case& c : cases) {
        auto* logo = new ContextLogo();
        push(logo, 1);
        frames(3);
        ASSERT_EQ(top(), logo) << c.what;
        c.act();
        EXPECT_EQ(top(), base) << c.what;
    }
}

TEST_F(Splash, PictureTimingFollowsItsDelayLifetimeAndFades) {
    startWithBase();
    struct Case {
        double delay, lifetime, fadeIn, fadeOut;
        // (dt of the step, alpha after it or -1 for "not yet shown", dead after it)
        std::vector<std::tuple<double, int, bool>> steps;
    };
    const Case cases[] = {
        // No fades: opaque from the first shown step to the last.
        {0, 1.0, 0, 0, {{0.25, 255, false}, {0.5, 255, false}, {0.25, 255, false}, {0.25, 255, true}}},
        // A fade-in longer than the lifetime never reaches full opacity.
        {0, 1.0, 4.0, 0, {{0.5, 31, false}, {0.5, 63, false}, {0.25, 63, true}}},
        // A delay hides it; then a half-second fade-in and fade-out.
        {0.5, 2.0, 0.5, 0.5,
         {{0.25, -1, false}, {0.25, 127, false}, {1.0, 255, false}, {0.5, 127, false}, {0.25, 0, false},
          {0.25, 0, true}}},
    };
    for (const Case& c : cases) {
        LogoPicture picture("drovane:0");
        picture.delay = c.delay;
        picture.lifetime = c.lifetime;
        picture.fadeIn = c.fadeIn;
        picture.fadeOut = c.fadeOut;
        for (const auto& [dt, alpha, bDead] : c.steps) {
            picture.tick(0, dt);
            if (alpha < 0) {
                EXPECT_GT(picture.delay, 0.0);
            } else {
                EXPECT_EQ(static_cast<int>(picture.color.alpha()), alpha) << "age " << picture.age;
            }
            EXPECT_EQ(picture.bDead, bDead) << "age " << picture.age;
        }
    }
}

} // namespace
