// The input devices fed with SDL events pushed the way the window would
// deliver them, and a virtual controller.
#include "platform/dinput8/DInput.h"
#include "platform/dinput8/DikCodes.h"
#include "platform/win32/WinKeyboard.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

class Devices : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        void* p = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, &p, nullptr), DI_OK);
        input = static_cast<IDirectInput8*>(p);
    }
    void TearDown() override {
        input->Release();
        SDL_Quit();
    }
    IDirectInputDevice8* make(const GUID& guid, const DIDATAFORMAT& format, DWORD level) {
        IDirectInputDevice8* d = nullptr;
        EXPECT_EQ(input->CreateDevice(guid, &d, nullptr), DI_OK);
        EXPECT_EQ(d->SetCooperativeLevel(nullptr, level), DI_OK);
        EXPECT_EQ(d->SetDataFormat(&format), DI_OK);
        return d;
    }
    static void key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    static void focus(bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&e);
    }
    IDirectInput8* input = nullptr;
};

TEST_F(Devices, KeyboardReportsSetOneScanCodes) {
    IDirectInputDevice8* kb = make(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
    BYTE keys[256];
    EXPECT_EQ(kb->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
    ASSERT_EQ(kb->Acquire(), DI_OK);
    key(SDL_SCANCODE_A, true);
    key(SDL_SCANCODE_RIGHT, true);
    key(SDL_SCANCODE_KP_ENTER, true);
    ASSERT_EQ(kb->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[DIK_A], 0x80);
    EXPECT_EQ(keys[0xCD], 0x80); // extended keys carry 0x80
    EXPECT_EQ(keys[0x9C], 0x80);
    EXPECT_EQ(keys[DIK_B], 0);
    key(SDL_SCANCODE_A, false);
    kb->GetDeviceState(256, keys);
    EXPECT_EQ(keys[DIK_A], 0);
    kb->Release();
}

TEST_F(Devices, FocusLossFailsTheReadAndReleasesHeldKeys) {
    IDirectInputDevice8* kb = make(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
    kb->Acquire();
    key(SDL_SCANCODE_SPACE, true);
    focus(false);
    BYTE keys[256];
    EXPECT_EQ(kb->GetDeviceState(256, keys), DIERR_INPUTLOST);
    EXPECT_EQ(kb->Acquire(), DIERR_OTHERAPPHASPRIO);
    focus(true);
    ASSERT_EQ(kb->Acquire(), DI_OK);
    ASSERT_EQ(kb->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keys[DIK_SPACE], 0);
    kb->Release();
}

TEST_F(Devices, MouseAccumulatesMovementWheelAndButtons) {
    IDirectInputDevice8* mouse = make(GUID_SysMouse, c_dfDIMouse, DISCL_FOREGROUND | DISCL_EXCLUSIVE);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 5;
    e.motion.yrel = -3;
    SDL_PushEvent(&e);
    SDL_PushEvent(&e);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = 2;
    SDL_PushEvent(&w);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&b);
    DIMOUSESTATE m{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof m, &m), DI_OK);
    EXPECT_EQ(m.lX, 10);
    EXPECT_EQ(m.lY, -6);
    EXPECT_EQ(m.lZ, 240);
    EXPECT_EQ(m.rgbButtons[0], 0);
    EXPECT_EQ(m.rgbButtons[1], 0x80);
    ASSERT_EQ(mouse->GetDeviceState(sizeof m, &m), DI_OK);
    EXPECT_EQ(m.lX, 0); // movement is per read
    EXPECT_EQ(m.rgbButtons[1], 0x80);
    mouse->Release();
}

BOOL takeFirst(const DIDEVICEINSTANCEA* inst, void* ref) {
    *static_cast<GUID*>(ref) = inst->guidInstance;
    return DIENUM_STOP;
}

TEST_F(Devices, VirtualControllerAxesDeadZoneButtonsAndUnplug) {
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    GUID found{};
    ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, takeFirst, &found, DIEDFL_ATTACHEDONLY), DI_OK);
    IDirectInputDevice8* pad = make(found, c_dfDIJoystick, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
    for (DWORD axis : {DIJOFS_X, DIJOFS_Y}) {
        DIPROPRANGE r{{sizeof r, sizeof(DIPROPHEADER), axis, DIPH_BYOFFSET}, -1000, 1000};
        EXPECT_EQ(pad->SetProperty(DIPROP_RANGE, &r.diph), DI_OK);
        DIPROPDWORD d{{sizeof d, sizeof(DIPROPHEADER), axis, DIPH_BYOFFSET}, 2000};
        EXPECT_EQ(pad->SetProperty(DIPROP_DEADZONE, &d.diph), DI_OK);
    }
    ASSERT_EQ(pad->Acquire(), DI_OK);
    SDL_Joystick* j = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualAxis(j, 0, 32767);
    SDL_JoystickSetVirtualAxis(j, 1, 3000); // inside the dead zone
    SDL_JoystickSetVirtualButton(j, 2, SDL_PRESSED);
    DIJOYSTATE s{};
    pad->Poll();
    ASSERT_EQ(pad->GetDeviceState(sizeof s, &s), DI_OK);
    EXPECT_EQ(s.lX, 1000);
    EXPECT_EQ(s.lY, 0);
    EXPECT_EQ(s.rgbButtons[2], 0x80);
    EXPECT_EQ(s.rgbButtons[0], 0);
    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(index);
    SDL_PumpEvents();
    pad->Poll();
    EXPECT_EQ(pad->GetDeviceState(sizeof s, &s), DIERR_INPUTLOST);
    EXPECT_EQ(pad->Acquire(), DIERR_UNPLUGGED);
    pad->Release();
}

TEST(ScanCodes, TableRoundTripsEveryNamedKey) {
    for (int dik = 1; dik < 256; ++dik) {
        int sdl = sdlScancodeFromDik(dik);
        if (sdl != SDL_SCANCODE_UNKNOWN) {
            EXPECT_EQ(dikFromSdlScancode(sdl), dik) << dik;
        }
    }
    EXPECT_EQ(dikFromSdlScancode(SDL_SCANCODE_ESCAPE), 1);
    EXPECT_EQ(dikFromSdlScancode(SDL_SCANCODE_LGUI), 0xDB);
    EXPECT_EQ(dikFromSdlScancode(SDL_SCANCODE_UNKNOWN), 0);
}

TEST(KeyCharacters, ShiftGivesTheShiftedCharacter) {
    BYTE state[256] = {};
    WORD c = 0;
    ASSERT_EQ(ToAscii('a', 0, state, &c, 0), 1);
    EXPECT_EQ(c, 'a');
    state[VK_SHIFT] = 0xFF;
    ASSERT_EQ(ToAscii('a', 0, state, &c, 0), 1);
    EXPECT_EQ(c, 'A');
    ASSERT_EQ(ToAscii('1', 0, state, &c, 0), 1);
    EXPECT_EQ(c, '!');
    ASSERT_EQ(ToAscii(0xE9, 0, state, &c, 0), 1); // e acute, upper-cased
    EXPECT_EQ(c, 0xC9);
    EXPECT_EQ(ToAscii(0, 0, state, &c, 0), 0);
    EXPECT_EQ(ToAscii(0x4E00, 0, state, &c, 0), 0); // outside cp1252
}

} // namespace
