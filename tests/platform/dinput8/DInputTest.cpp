// The input devices fed with SDL events pushed the way the window would
// deliver them, and a virtual controller.
#include "platform/dinput8/DInput.h"
#include "platform/dinput8/DikCodes.h"
#include "platform/win32/WinKeyboard.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Feeds the keyboard, mouse and joystick devices through SDL, by pushed events or a virtual
// joystick, and checks the DirectInput state that the next read returns. make() hands out a device
// with its level and format set but not yet acquired, so a test must call Acquire before it reads.
// The event queue and the input object are shared within a test and rebuilt for the next. A second
// fixture adds three acquired devices and compares successive reads; the last tests check scan
// code tables and character conversion without a device.
class Devices : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        void* p = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, &p, nullptr), DI_OK);
        input = static_cast<IDirectInput8*>(p);
    }
    // The input object goes while SDL is still running, the reverse of set-up.
    void TearDown() override {
        input->Release();
        SDL_Quit();
    }
    // The caller owns the returned device and must release it before TearDown. No window is given
    // for the cooperative level; tests change the focus with focus() instead.
    IDirectInputDevice8* make(const GUID& guid, const DIDATAFORMAT& format, DWORD level) {
        IDirectInputDevice8* d = nullptr;
        EXPECT_EQ(input->CreateDevice(guid, &d, nullptr), DI_OK);
        EXPECT_EQ(d->SetCooperativeLevel(nullptr, level), DI_OK);
        EXPECT_EQ(d->SetDataFormat(&format), DI_OK);
        return d;
    }
    // Only pushes the event: the read that follows must pick it up without the test pumping. The
    // repeat field stays 0, so each down counts as a fresh press.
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
    // Keypad Enter is the main Enter's 0x1C plus that bit, 0x9C, just as the right arrow is 0x4D +
    // 0x80 = 0xCD.
    EXPECT_EQ(keys[0x9C], 0x80);
    EXPECT_EQ(keys[DIK_B], 0);
    key(SDL_SCANCODE_A, false);
    kb->GetDeviceState(256, keys);
    EXPECT_EQ(keys[DIK_A], 0);
    kb->Release();
}

// Space goes down before the focus leaves and its release is never sent, so a device that kept its
// state would report the key as stuck once the focus is back.
TEST_F(Devices, FocusLossFailsTheReadAndReleasesHeldKeys) {
    IDirectInputDevice8* kb = make(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
    kb->Acquire();
    key(SDL_SCANCODE_SPACE, true);
    focus(false);
    BYTE keys[256];
    EXPECT_EQ(kb->GetDeviceState(256, keys), DIERR_INPUTLOST);
    // Acquiring is refused while the focus is away, so a caller has to try again until the window
    // has it back.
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
    // Two moves of (5, -3) add up to (10, -6), and two wheel notches at 120 each give 240.
    EXPECT_EQ(m.lX, 10);
    EXPECT_EQ(m.lY, -6);
    EXPECT_EQ(m.lZ, 240);
    EXPECT_EQ(m.rgbButtons[0], 0);
    EXPECT_EQ(m.rgbButtons[1], 0x80);
    ASSERT_EQ(mouse->GetDeviceState(sizeof m, &m), DI_OK);
    EXPECT_EQ(m.lX, 0); // movement is per read
    // A button is a state, not a sum: with no release sent it stays down in later reads.
    EXPECT_EQ(m.rgbButtons[1], 0x80);
    mouse->Release();
}

// Enumeration callback: ref must point to a GUID, which receives the first device's instance
// before the enumeration is stopped.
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
        // Each axis is picked by its offset in the data format, and both properties are set before
        // Acquire, the order DirectInput expects.
        DIPROPRANGE r{{sizeof r, sizeof(DIPROPHEADER), axis, DIPH_BYOFFSET}, -1000, 1000};
        EXPECT_EQ(pad->SetProperty(DIPROP_RANGE, &r.diph), DI_OK);
        // The dead zone counts in ten-thousandths, so 2000 is 20 percent of the way from the
        // centre. An axis at 3000 of 32767 is about 9 percent out and reads 0, while full
        // deflection reads the range's end, 1000.
        DIPROPDWORD d{{sizeof d, sizeof(DIPROPHEADER), axis, DIPH_BYOFFSET}, 2000};
        EXPECT_EQ(pad->SetProperty(DIPROP_DEADZONE, &d.diph), DI_OK);
    }
    ASSERT_EQ(pad->Acquire(), DI_OK);
    SDL_Joystick* j = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualAxis(j, 0, 32767);
    SDL_JoystickSetVirtualAxis(j, 1, 3000); // inside the dead zone
    SDL_JoystickSetVirtualButton(j, 2, SDL_PRESSED);
    DIJOYSTATE s{};
    // Virtual values reach SDL's joystick state only on an update, so the poll has to come before
    // the read.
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
    // Lost focus and a lost controller both fail the read with DIERR_INPUTLOST. The answer to
    // Acquire tells them apart: without the focus it is DIERR_OTHERAPPHASPRIO.
    EXPECT_EQ(pad->Acquire(), DIERR_UNPLUGGED);
    pad->Release();
}


// What happens between two reads of the devices, against what each of the
// two reads that follow reports: presses shorter than a frame must show.
class BetweenReads : public Devices {
protected:
    enum class From { Key, Mouse, Pad, Focus };
    struct Event {
        From from;
        int code; // key scan code, mouse button index, pad button; unused for focus
        bool bDown; // for focus: gained
    };
    // Whether one control must be down in the first and in the second read after the events in
    // between.
    struct Read {
        From from;
        int code;
        bool bFirst, bSecond;
    };
    struct Case {
        const char* name;
        std::vector<Event> before; // then one read that is not looked at
        std::vector<Event> between;
        std::vector<Read> reads;
    };

    // The base starts SDL, so it runs first. The controller must be attached before the
    // enumeration, or there is no instance to make stick from; the test keeps its own handle, pad,
    // to press the buttons.
    void SetUp() override {
        Devices::SetUp();
        padIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
        ASSERT_GE(padIndex, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(padIndex);
        GUID found{};
        ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, takeFirst, &found, DIEDFL_ATTACHEDONLY), DI_OK);
        kb = make(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
        mouse = make(GUID_SysMouse, c_dfDIMouse, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
        stick = make(found, c_dfDIJoystick, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
        ASSERT_EQ(kb->Acquire(), DI_OK);
        ASSERT_EQ(mouse->Acquire(), DI_OK);
        ASSERT_EQ(stick->Acquire(), DI_OK);
    }
    // The devices go before the base releases the input object and quits SDL. The null checks are
    // for devices that set-up never got to make.
    void TearDown() override {
        for (IDirectInputDevice8* d : {kb, mouse, stick})
            if (d)
                d->Release();
        if (pad)
            SDL_JoystickClose(pad);
        SDL_JoystickDetachVirtual(padIndex);
        Devices::TearDown();
    }
    // The code is in DirectInput's terms for every source, so that a Case can use the same number
    // to send an event and to look it up in a Snapshot.
    void send(const Event& e) {
        switch (e.from) {
        case From::Key:
            key(static_cast<SDL_Scancode>(sdlScancodeFromDik(e.code)), e.bDown);
            break;
        case From::Mouse: {
            // Indexed in DirectInput's order, so code must be 0 to 2; 1 gives the right button,
            // which SDL numbers 3.
            static constexpr Uint8 BUTTONS[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
            SDL_Event b{};
            b.type = e.bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            b.button.button = BUTTONS[e.code];
            b.button.state = e.bDown ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&b);
            break;
        }
        case From::Pad:
            // The controller's driver turns the change into its event on the update.
            SDL_JoystickSetVirtualButton(pad, e.code, e.bDown ? SDL_PRESSED : SDL_RELEASED);
            // Updating after every change keeps a press and its release apart; with both set
            // before one update, only the final state would be seen and the press lost.
            SDL_JoystickUpdate();
            break;
        case From::Focus:
            focus(e.bDown);
            break;
        }
    }
    // Every device read once; what the looked-at control reads.
    struct Snapshot {
        BYTE keys[256] = {};
        DIMOUSESTATE mouse{};
        DIJOYSTATE pad{};
        // Only exactly 0x80 counts as down. The code must lie within the array that from selects.
        bool down(From from, int code) const {
            return (from == From::Key ? keys[code] : from == From::Mouse ? mouse.rgbButtons[code] : pad.rgbButtons[code]) == 0x80;
        }
    };
    // A read is not passive: it takes up what happened since the one before, so two calls in a row
    // give different answers after a short press. All three reads must succeed, so the focus has
    // to be back by then.
    Snapshot readAll() {
        Snapshot s;
        EXPECT_EQ(kb->GetDeviceState(256, s.keys), DI_OK);
        EXPECT_EQ(mouse->GetDeviceState(sizeof s.mouse, &s.mouse), DI_OK);
        stick->Poll();
        EXPECT_EQ(stick->GetDeviceState(sizeof s.pad, &s.pad), DI_OK);
        return s;
    }

    int padIndex = -1;
    SDL_Joystick* pad = nullptr;
    IDirectInputDevice8* kb = nullptr;
    IDirectInputDevice8* mouse = nullptr;
    IDirectInputDevice8* stick = nullptr;
};

// A press that starts and ends between two reads is held over: down in the first, up in the
// second. For a held key that goes up and down again both reads say down, so the short release
// does not show. A held key that is just released is up in both, as no new press is waiting.
TEST_F(BetweenReads, APressShowsInTheNextReadAndItsReleaseInTheOneAfter) {
    using F = From;
    const Case cases[] = {
        {"down-up", {}, {{F::Key, DIK_SPACE, true}, {F::Key, DIK_SPACE, false}}, {{F::Key, DIK_SPACE, true, false}}},
        {"down-up-down",
         {},
         {{F::Key, DIK_SPACE, true}, {F::Key, DIK_SPACE, false}, {F::Key, DIK_SPACE, true}},
         {{F::Key, DIK_SPACE, true, true}}},
        {"up-down of a held key",
         {{F::Key, DIK_SPACE, true}},
         {{F::Key, DIK_SPACE, false}, {F::Key, DIK_SPACE, true}},
         {{F::Key, DIK_SPACE, true, true}}},
        {"released after being held", {{F::Key, DIK_SPACE, true}}, {{F::Key, DIK_SPACE, false}}, {{F::Key, DIK_SPACE, false, false}}},
        {"held", {{F::Key, DIK_SPACE, true}}, {}, {{F::Key, DIK_SPACE, true, true}}},
        {"two keys down-up together",
         {},
         {{F::Key, DIK_A, true}, {F::Key, DIK_S, true}, {F::Key, DIK_A, false}, {F::Key, DIK_S, false}},
         {{F::Key, DIK_A, true, false}, {F::Key, DIK_S, true, false}, {F::Key, DIK_D, false, false}}},
        {"Shift with a letter",
         {},
         {{F::Key, DIK_LSHIFT, true}, {F::Key, DIK_Z, true}, {F::Key, DIK_Z, false}, {F::Key, DIK_LSHIFT, false}},
         {{F::Key, DIK_LSHIFT, true, false}, {F::Key, DIK_Z, true, false}}},
        {"mouse button down-up",
         {},
         {{F::Mouse, 0, true}, {F::Mouse, 0, false}},
         {{F::Mouse, 0, true, false}, {F::Mouse, 1, false, false}}},
        {"controller button down-up",
         {},
         {{F::Pad, 1, true}, {F::Pad, 1, false}},
         {{F::Pad, 1, true, false}, {F::Pad, 0, false, false}}},
        {"focus lost with presses pending",
         {},
         {{F::Key, DIK_SPACE, true},
          {F::Key, DIK_SPACE, false},
          {F::Mouse, 0, true},
          {F::Mouse, 0, false},
          {F::Pad, 1, true},
          {F::Pad, 1, false},
          {F::Focus, 0, false},
          {F::Focus, 0, true}},
         {{F::Key, DIK_SPACE, false, false}, {F::Mouse, 0, false, false}, {F::Pad, 1, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Event& e : c.before)
            send(e);
        // Uses up the earlier events, so a key pressed there counts as held and not as a new
        // press.
        readAll();
        for (const Event& e : c.between)
            send(e);
        // In the focus case the focus is lost and regained before this read, which must succeed
        // without another Acquire but show none of the pending presses.
        Snapshot first = readAll();
        Snapshot second = readAll();
        for (const Read& r : c.reads) {
            EXPECT_EQ(first.down(r.from, r.code), r.bFirst) << "first read of " << r.code;
            EXPECT_EQ(second.down(r.from, r.code), r.bSecond) << "second read of " << r.code;
        }
        // Everything let go for the next case, and its releases read.
        for (int k = 1; k < 256; ++k)
            if (sdlScancodeFromDik(k) != SDL_SCANCODE_UNKNOWN)
                key(static_cast<SDL_Scancode>(sdlScancodeFromDik(k)), false);
        for (int b = 0; b < 3; ++b)
            send({F::Mouse, b, false});
        for (int b = 0; b < 4; ++b)
            send({F::Pad, b, false});
        readAll();
        DIKEYPRESS drop[64];
        DWORD n = 64;
        // The keyboard also queues key downs apart from its state. They are taken out so none pass
        // to the next case; a case makes two at most, well within 64.
        kb->GetKeyPresses(drop, &n);
    }
}

TEST_F(BetweenReads, KeyDownsQueueInOrderWithTheirShiftUntilTaken) {
    // "Zo", typed fast: Shift goes down in the same instant as Z; an
    // auto-repeat of o adds nothing.
    send({From::Key, DIK_LSHIFT, true});
    send({From::Key, DIK_Z, true});
    send({From::Key, DIK_Z, false});
    send({From::Key, DIK_LSHIFT, false});
    send({From::Key, DIK_O, true});
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.scancode = SDL_SCANCODE_O;
    repeat.key.state = SDL_PRESSED;
    repeat.key.repeat = 1;
    SDL_PushEvent(&repeat);
    send({From::Key, DIK_O, false});

    DIKEYPRESS got[8] = {};
    // Goes in as the room to fill and comes back as the number filled: 2 in and 2 out here, later
    // 8 in and 1 out.
    DWORD n = 2;
    ASSERT_EQ(kb->GetKeyPresses(got, &n), DI_OK);
    ASSERT_EQ(n, 2u) << "as many as asked for";
    EXPECT_EQ(got[0].key, DIK_LSHIFT);
    // Shift's own press is queued without the flag and Z's with it. Both keys are up again by the
    // time of the call, so the flag must come from the moment of each press.
    EXPECT_FALSE(got[0].bShift);
    EXPECT_EQ(got[1].key, DIK_Z);
    EXPECT_TRUE(got[1].bShift);
    n = 8;
    ASSERT_EQ(kb->GetKeyPresses(got, &n), DI_OK);
    ASSERT_EQ(n, 1u) << "the rest wait for the next call";
    EXPECT_EQ(got[0].key, DIK_O);
    EXPECT_FALSE(got[0].bShift);

    send({From::Key, DIK_A, true});
    // The press of A has not been read yet, so flushing must also drop events that were pushed but
    // not taken up.
    EXPECT_EQ(kb->FlushKeyPresses(), DI_OK);
    n = 8;
    EXPECT_EQ(kb->GetKeyPresses(got, &n), DI_OK);
    EXPECT_EQ(n, 0u) << "flushed";
    send({From::Key, DIK_A, false});

    // Only the keyboard has them, and only while acquired.
    n = 8;
    EXPECT_EQ(mouse->GetKeyPresses(got, &n), DIERR_UNSUPPORTED);
    send({From::Key, DIK_B, true});
    kb->Unacquire();
    n = 8;
    EXPECT_EQ(kb->GetKeyPresses(got, &n), DIERR_NOTACQUIRED);
    // The count is cleared on failure although B's press was sent, so a caller that loops up to n
    // finds nothing to handle.
    EXPECT_EQ(n, 0u);
}

// Every code with an SDL scancode must map back to itself, so no two codes may share one. The loop
// starts at 1 because 0 is the answer for no key.
TEST(ScanCodes, TableRoundTripsEveryNamedKey) {
    for (int dik = 1; dik < 256; ++dik) {
        int sdl = sdlScancodeFromDik(dik);
        if (sdl != SDL_SCANCODE_UNKNOWN) {
            EXPECT_EQ(dikFromSdlScancode(sdl), dik) << dik;
        }
    }
    // Fixed values anchor the table: a round trip alone would also pass with two keys swapped in
    // both directions.
    EXPECT_EQ(dikFromSdlScancode(SDL_SCANCODE_ESCAPE), 1);
    EXPECT_EQ(dikFromSdlScancode(SDL_SCANCODE_LGUI), 0xDB);
    EXPECT_EQ(dikFromSdlScancode(SDL_SCANCODE_UNKNOWN), 0);
}

// The first argument is the key's unshifted character, not a virtual key code. The result is the
// number of characters written to c, 1 or 0.
TEST(KeyCharacters, ShiftGivesTheShiftedCharacter) {
    BYTE state[256] = {};
    WORD c = 0;
    ASSERT_EQ(ToAscii('a', 0, state, &c, 0), 1);
    EXPECT_EQ(c, 'a');
    // Windows takes the high bit of an entry as down, and 0xFF has it set.
    state[VK_SHIFT] = 0xFF;
    ASSERT_EQ(ToAscii('a', 0, state, &c, 0), 1);
    EXPECT_EQ(c, 'A');
    // A digit has no upper case, so this needs the US layout's pairs and not just a change of
    // case.
    ASSERT_EQ(ToAscii('1', 0, state, &c, 0), 1);
    EXPECT_EQ(c, '!');
    ASSERT_EQ(ToAscii(0xE9, 0, state, &c, 0), 1); // e acute, upper-cased
    // The capital lies 0x20 below, 0xE9 - 0x20 = 0xC9, as 'A' does below 'a'.
    EXPECT_EQ(c, 0xC9);
    EXPECT_EQ(ToAscii(0, 0, state, &c, 0), 0);
    EXPECT_EQ(ToAscii(0x4E00, 0, state, &c, 0), 0); // outside cp1252
}

} // namespace
