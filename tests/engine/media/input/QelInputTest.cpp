// The input service fed with SDL events pushed as the window would deliver
// them, a virtual controller, and frame steps of a chosen length.
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/input/QelInput.h"
#include "platform/dinput8/DikCodes.h"
#include "support/ScratchFolder.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class Input : public testing::Test {
protected:
    void SetUp() override {
        // The dummy video driver gives the keyboard its default layout.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        dir = testsupport::scratchFolder("input");
        engine = new Qel(QelWithoutServices{});
        engine->pConfig = new MemoryIniFile((dir / "test.cfg").string());
        engine->pConfig->setDouble("QelInput", "repeatDelay", 0.25);
        engine->pConfig->setDouble("QelInput", "repeatRate", 0.125);
    }
    void TearDown() override {
        delete engine; // its shutdown destroys the services the test made
        qel = nullptr;
        if (joystick >= 0)
            SDL_JoystickDetachVirtual(joystick);
        SDL_Quit();
        fs::remove_all(dir);
    }
    // The devices are acquired after their first failed read, as in a run.
    QelInput* start() {
        engine->pQelInput = new QelInput();
        engine->pQelInput->centreMouse();
        frame();
        return engine->pQelInput;
    }
    // One frame of the given length.
    void frame(double dt = 0.0625) {
        engine->timer.previousTime = engine->timer.lastTime;
        engine->timer.lastTime += dt;
        engine->pQelInput->update();
    }
    static void key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }
    static void motion(int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        SDL_PushEvent(&e);
    }
    SDL_Joystick* attachJoystick() {
        joystick = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 8, 0);
        return SDL_JoystickOpen(joystick);
    }

    fs::path dir;
    Qel* engine = nullptr;
    int joystick = -1;
};

TEST_F(Input, KeysAreSlotsWithThePreviousFrameBesideThem) {
    QelInput* in = start();
    frame();
    key(SDL_SCANCODE_L, true);
    key(SDL_SCANCODE_A, true);
    frame();
    EXPECT_TRUE(in->isKeyDown(DIK_A));
    EXPECT_TRUE(in->isKeyPressedNow(DIK_L));
    // Two new keys in one frame: only the lower slot is reported.
    EXPECT_EQ(in->getNewKey(), DIK_A);
    EXPECT_EQ(in->getRepeatedKey(), DIK_A);
    frame();
    EXPECT_TRUE(in->isKeyDown(DIK_A));
    EXPECT_FALSE(in->isKeyPressedNow(DIK_A));
    EXPECT_EQ(in->getNewKey(), 0);
}

// Key bindings are read back from the record as plain numbers; a damaged
// one must not read beside the slot arrays.
TEST_F(Input, SlotsOutsideTheTableAreNeverHeldAndHaveNoName) {
    QelInput* in = start();
    std::memset(in->keys, 0x80, sizeof in->keys);
    std::memset(in->prevKeys, 0, sizeof in->prevKeys);
    in->keyNames[0] = "none";
    in->keyNames[NUMKEYS - 1] = "last";
    for (int k : {0, DIK_A, NUMKEYS - 1}) {
        EXPECT_TRUE(in->isKeyDown(k)) << k;
        EXPECT_TRUE(in->isKeyPressedNow(k)) << k;
    }
    EXPECT_EQ(in->keyName(0), "none");
    EXPECT_EQ(in->keyName(NUMKEYS - 1), "last");
    for (int k : {-1, NUMKEYS, NUMKEYS + 1, 100000, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(in->isKeyDown(k)) << k;
        EXPECT_FALSE(in->isKeyPressedNow(k)) << k;
        EXPECT_EQ(in->keyName(k), "") << k;
    }
}

TEST_F(Input, HeldKeyRepeatsAfterTheDelayAndThenAtTheRate) {
    QelInput* in = start();
    frame();
    key(SDL_SCANCODE_DOWN, true);
    std::vector<int> reported;
    for (int f = 0; f < 10; ++f) {
        frame();
        if (in->getRepeatedKey() == DIK_DOWN)
            reported.push_back(f);
    }
    // 0.25 s delay and 0.125 s rate at 0.0625 s frames.
    EXPECT_EQ(reported, (std::vector<int>{0, 4, 6, 8}));
}

TEST_F(Input, ANewPressTakesOverTheRepeatAndTheOldKeyDoesNotResume) {
    QelInput* in = start();
    frame();
    key(SDL_SCANCODE_A, true);
    frame();
    in->getRepeatedKey();
    key(SDL_SCANCODE_B, true);
    frame();
    EXPECT_EQ(in->getRepeatedKey(), DIK_B);
    key(SDL_SCANCODE_B, false);
    for (int f = 0; f < 8; ++f) {
        frame();
        EXPECT_EQ(in->getRepeatedKey(), 0) << f;
    }
}

TEST_F(Input, ModifierCodesCountLeftAndRightAlike) {
    QelInput* in = start();
    const struct {
        std::vector<SDL_Scancode> keys;
        int code;
    } cases[] = {
        {{}, 0},
        {{SDL_SCANCODE_RSHIFT}, 1},
        {{SDL_SCANCODE_LCTRL}, 2},
        {{SDL_SCANCODE_RALT}, 3},
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT}, 4},
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_LSHIFT}, 4},
        {{SDL_SCANCODE_RCTRL, SDL_SCANCODE_LSHIFT}, 5},
        {{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LALT}, 6},
    };
    for (const auto& c : cases) {
        for (SDL_Scancode k : c.keys)
            key(k, true);
        frame();
        EXPECT_EQ(in->modifiers, c.code) << c.code;
        for (SDL_Scancode k : c.keys)
            key(k, false);
    }
}

TEST_F(Input, PointerMovesUpwardsAndStaysInsideItsRectangle) {
    QelInput* in = start();
    EXPECT_EQ(in->mousePos.x, 320);
    EXPECT_EQ(in->mousePos.y, 240);
    motion(10, -20); // screen y grows downwards
    frame();
    EXPECT_EQ(in->mousePos.x, 330);
    EXPECT_EQ(in->mousePos.y, 260);
    EXPECT_EQ(in->mouseDelta.y, 20);
    motion(5000, 5000);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 3;
    SDL_PushEvent(&wheel);
    frame();
    EXPECT_EQ(in->mousePos.x, 640);
    EXPECT_EQ(in->mousePos.y, 0);
    EXPECT_EQ(in->mousePos.z, 360); // the wheel is never limited
}

TEST_F(Input, AFailedReadLeavesKeysUpAndThePointerStill) {
    QelInput* in = start();
    key(SDL_SCANCODE_SPACE, true);
    frame();
    ASSERT_TRUE(in->isKeyDown(DIK_SPACE));
    motion(7, 0);
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    float x = in->mousePos.x;
    frame();
    EXPECT_FALSE(in->isKeyDown(DIK_SPACE));
    EXPECT_EQ(in->mousePos.x, x);
    EXPECT_EQ(in->mouseDelta.x, 0);
}

TEST_F(Input, ControllerSetsDirectionAndButtonSlots) {
    SDL_Joystick* j = attachJoystick();
    engine->pConfig->setBool("QelInput", "bTrackKeyboard", false);
    QelInput* in = start();
    ASSERT_NE(in->joystickDevice, nullptr);
    SDL_JoystickSetVirtualAxis(j, 0, 32767);
    SDL_JoystickSetVirtualAxis(j, 1, 4000); // inside the 0.2 dead zone
    SDL_JoystickSetVirtualButton(j, 3, SDL_PRESSED);
    frame();
    EXPECT_TRUE(in->isKeyDown(DIK_JOYRIGHT));
    EXPECT_FALSE(in->isKeyDown(DIK_JOYLEFT));
    EXPECT_FALSE(in->isKeyDown(DIK_JOYUP));
    EXPECT_FALSE(in->isKeyDown(DIK_JOYDOWN));
    EXPECT_TRUE(in->isKeyPressedNow(DIK_JOYBUTTON0 + 3));
    // Without the keyboard the previous frame is still kept: a held button
    // is a new press only once.
    frame();
    EXPECT_TRUE(in->isKeyDown(DIK_JOYBUTTON0 + 3));
    EXPECT_FALSE(in->isKeyPressedNow(DIK_JOYBUTTON0 + 3));
    EXPECT_EQ(in->getNewKey(), 0);
    for (int k = 260; k < 272; ++k)
        EXPECT_FALSE(in->isKeyDown(k));
    // Unplugged during the run: everything it held is up, and the run goes on.
    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(joystick);
    joystick = -1;
    SDL_PumpEvents();
    frame();
    frame();
    EXPECT_FALSE(in->isKeyDown(DIK_JOYRIGHT));
    EXPECT_FALSE(in->isKeyDown(DIK_JOYBUTTON0 + 3));
}

TEST_F(Input, KeyToAsciiFollowsTheLayoutWithShiftOnly) {
    QelInput* in = start();
    const struct {
        int slot;
        int character;
    } plain[] = {{DIK_BACK, 8}, {DIK_RETURN, 13}, {DIK_TAB, 9}, {DIK_ESCAPE, 27}, {DIK_A, 'a'},
                 {DIK_1, '1'},  {DIK_F1, 0},      {0, 0},        {DIK_JOYUP, 0},  {DIK_SPACE, ' '}};
    for (const auto& c : plain)
        EXPECT_EQ(in->keyToAscii(c.slot), c.character) << c.slot;
    // Ctrl, Alt and Caps Lock play no part.
    key(SDL_SCANCODE_LCTRL, true);
    key(SDL_SCANCODE_RALT, true);
    key(SDL_SCANCODE_CAPSLOCK, true);
    frame();
    EXPECT_EQ(in->keyToAscii(DIK_A), 'a');
    EXPECT_EQ(in->keyToAscii(DIK_SLASH), '/');
    key(SDL_SCANCODE_LSHIFT, true);
    frame();
    const struct {
        int slot;
        int character;
    } shifted[] = {{DIK_A, 'A'}, {DIK_1, '!'}, {DIK_SLASH, '?'}, {DIK_MINUS, '_'}, {DIK_SEMICOLON, ':'}};
    for (const auto& c : shifted)
        EXPECT_EQ(in->keyToAscii(c.slot), c.character) << c.slot;
}

TEST_F(Input, CapturingACapturedMouseChangesNothing) {
    QelInput* in = start();
    ASSERT_TRUE(in->bMouseAcquired);
    in->acquireMouse(true, D3DXVECTOR3{100, 100, 0});
    EXPECT_EQ(in->mousePos.x, 320);
    in->acquireMouse(false, D3DXVECTOR3{0, 0, 0});
    EXPECT_FALSE(in->bMouseAcquired);
    in->acquireMouse(true, D3DXVECTOR3{64, 48, 0});
    EXPECT_TRUE(in->bMouseAcquired);
    EXPECT_EQ(in->mousePos.x, 64);
    EXPECT_EQ(in->mousePos.y, 432); // y up from the bottom
}

// A click in the frame in which the pointer leaves the window: the mouse is
// freed, and the click must not read as new in every frame after it (each
// skippable screen would be skipped at once, each button fire every frame).
TEST_F(Input, AClickInTheFrameThatFreesTheMouseIsNotHeldOver) {
    QelInput* in = start();
    in->bReleaseMouseOnLeave = true;
    frame();
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&click);
    motion(1000, 0);
    frame();
    ASSERT_FALSE(in->bMouseAcquired);
    for (int f = 0; f < 3; ++f) {
        EXPECT_FALSE(in->anyMouseClick()) << f;
        EXPECT_FALSE(in->isMouseButtonDown(0)) << f;
        frame();
    }
    // Let go and captured again, a new click is a click once.
    SDL_Event up = click;
    up.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&up);
    frame();
    in->acquireMouse(true, D3DXVECTOR3{0, 0, 0});
    frame();
    EXPECT_FALSE(in->anyMouseClick());
    SDL_PushEvent(&click);
    frame();
    EXPECT_TRUE(in->isMouseButtonPressedNow(0));
    frame();
    EXPECT_FALSE(in->anyMouseClick());
}

TEST_F(Input, ReleasingTheMouseLeavesTheSystemCursorWhereThePointerWas) {
    SDL_Window* window = SDL_CreateWindow("input", 0, 0, 640, 480, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    engine->hWindowHandle = window;
    QelInput* in = start();
    in->mousePos = D3DXVECTOR3{100, 80, 0}; // logical, y up from the bottom
    in->acquireMouse(false, D3DXVECTOR3{0, 0, 0});
    SDL_PumpEvents();
    int x = -1, y = -1;
    SDL_GetMouseState(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 400); // client pixels, y down from the top
    engine->hWindowHandle = nullptr;
    SDL_DestroyWindow(window);
}

} // namespace
