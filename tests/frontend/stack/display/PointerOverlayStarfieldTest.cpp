// The pointer, the transition overlay and the starfield on the running
// screen stack after start-up, driven by real mouse events and read back
// from the back buffer.
#include "frontend/global/display/LoaderFixture.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Context.h"
#include "engine/media/drawing/Camera.h"
#include "engine/media/drawing/Texture.h"
#include "frontend/screens/ContextMain.h"
#include "frontend/stack/MousePointer.h"
#include "frontend/stack/Starfield.h"
#include "frontend/stack/TransitionOverlay.h"

namespace {

using testsupport::pixel;

// The clear colour of the test screens.
constexpr std::uint32_t SCREEN_CLEAR = 0xff00ffu;

// A screen in a colour the overlay and the stars do not have.
class PlainScreen : public Context {
public:
    PlainScreen() {
        bDeleteWhenPopped = true;
        clearColor = UColor(0xff000000u | SCREEN_CLEAR);
        bShowPointer = false;
    }
};

class StackRun : public frontendtest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        writeWindowedConfig("[Qel]\ndefaultLanguage=0\n");
        start();
        // A named player, so that the menu does not ask for a name first.
        global->profiles.addProfile("Player");
        ASSERT_TRUE(framesUntil([] { return dynamic_cast<ContextMain*>(global->contextManager->getTopContext()); },
                                400));
        frame();
    }
    // A plain screen on top, entered (which sends the overlay's target to 0).
    void pushPlainScreen() {
        global->contextManager->pushContext(new PlainScreen());
        frame();
    }
    static int countPixels(const MemoryImageFile& image, const std::function<bool(UColor)>& test) {
        int n = 0;
        for (int y = 0; y < image.height; y += 4)
            for (int x = 0; x < image.width; x += 4)
                n += test(pixel(image, x, y));
        return n;
    }
};

TEST_F(StackRun, PointerFollowsTheMouseAndRunsThroughItsFramesWhileAButtonIsHeld) {
    MousePointer* pointer = global->contextManager->pointer;
    auto* texture = static_cast<Texture*>(qel->pResourceManager->find("mousePointer", true));
    ASSERT_GT(texture->skins.size(), 1u);
    moveMouseTo(100 - 320, 300 - 240);
    frame();
    EXPECT_FLOAT_EQ(pointer->position.x, global->contextManager->pointerLayer->pointerWorld.x);
    EXPECT_FLOAT_EQ(pointer->position.y, global->contextManager->pointerLayer->pointerWorld.y);
    EXPECT_FLOAT_EQ(pointer->position.x, 100 - 320);
    EXPECT_EQ(pointer->pSkin, texture->skins[0]);

    mouseButton(true, SDL_BUTTON_MIDDLE);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(pointer->pressFactor, 0) << "the middle button does not press the pointer";
    mouseButton(false, SDL_BUTTON_MIDDLE);

    for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT}) {
        mouseButton(true, button);
        frame();
        frame();
        EXPECT_GT(pointer->pressFactor, 0) << int(button);
        ASSERT_TRUE(framesUntil([pointer] { return pointer->pressFactor == 1; }, 100));
        EXPECT_EQ(pointer->pSkin, texture->skins.back());
        mouseButton(false, button);
        ASSERT_TRUE(framesUntil([pointer] { return pointer->pressFactor == 0; }, 100));
        EXPECT_EQ(pointer->pSkin, texture->skins[0]);
    }
}

TEST_F(StackRun, OverlayCoversTheScreenAtOneAndSlidesAwayToNothing) {
    pushPlainScreen();
    TransitionOverlay* overlay = global->contextManager->overlay;
    overlay->value = 1;
    overlay->target = 0;
    frame();
    auto image = backBuffer();
    EXPECT_EQ(countPixels(*image, [](UColor c) { return c.rgb() != 0; }), 0) << "all black at the first frame";

    double start = qel->getGameTime();
    ASSERT_TRUE(framesUntil([overlay] { return overlay->value == 0; }, 2000));
    EXPECT_NEAR(qel->getGameTime() - start, 2.0, 0.3);
    frame();
    image = backBuffer();
    EXPECT_EQ(countPixels(*image, [](UColor c) { return c.rgb() != SCREEN_CLEAR; }), 0) << "nothing drawn at 0";
}

TEST_F(StackRun, OverlayHasASoftEdgeAboveTheLowestDetailLevelAndAHardOneAtIt) {
    pushPlainScreen();
    ASSERT_TRUE(qel->pQelGraphics->bTFACTORSupport) << "the edge's colours must survive the texture-factor path";
    TransitionOverlay* overlay = global->contextManager->overlay;
    auto between = [](UColor c) { return c.red() > 20 && c.red() < 235; };
    overlay->value = overlay->target = 0.5f;
    frame();
    int soft = countPixels(*backBuffer(), between);
    global->gameData.detailLevel = 0;
    frame();
    int hard = countPixels(*backBuffer(), between);
    EXPECT_GT(soft, 100) << "the soft edge shades from black to the screen";
    EXPECT_LT(hard, 10);
    EXPECT_GT(countPixels(*backBuffer(), [](UColor c) { return c.rgb() == 0; }), 1000) << "half covered";
}

// A screen whose only content is a starfield, its camera moved as the menu
// background's parallax moves it.
class StarScreen : public PlainScreen {
public:
    StarScreen() {
        addChild(new Starfield());
    }
};

TEST_F(StackRun, StarfieldCoversTheViewWhereverTheCameraLooksAndSkipsAViewFarOut) {
    auto* screen = new StarScreen();
    global->contextManager->pushContext(screen);
    auto uncovered = [](UColor c) { return c.rgb() == SCREEN_CLEAR; };
    const float targets[][2] = {{0, 0}, {-640, -480}, {-1000.5f, 333.25f}, {12345.75f, -9876.5f}, {1e7f, 1e7f}};
    for (const auto& t : targets) {
        screen->pCamera->position.x = screen->pCamera->target.x = t[0];
        screen->pCamera->position.y = screen->pCamera->target.y = t[1];
        frame();
        frame();
        EXPECT_EQ(countPixels(*backBuffer(), uncovered), 0) << t[0] << ", " << t[1];
    }
    // Past whole tile numbers in a float nothing is drawn, and the frame ends.
    screen->pCamera->position.x = screen->pCamera->target.x = 1e30f;
    frame();
    frame();
    EXPECT_GT(countPixels(*backBuffer(), uncovered), 1000);
}

} // namespace
