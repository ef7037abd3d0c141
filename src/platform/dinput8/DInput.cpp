// Input devices over SDL2. Keyboard and mouse records are kept from an
// event watch, so pushed events count like real ones; controllers are read
// from SDL's joystick API on Poll, with their presses from the watch too.
#include "platform/dinput8/DInput.h"

#include "platform/dinput8/DikCodes.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

// Presents SDL2 input as acquirable devices that are read as fixed records. A single event watch
// writes held keys, held buttons and mouse motion into one shared state, and marks new presses in
// a separate record for each living device. Reading a keyboard or mouse merges the shared state
// with the device's own marks and uses those marks up, while a controller's axes, hats and buttons
// are asked of SDL at read time. A device must be given its data format and then acquired before
// it can be read, and losing focus or the controller means acquiring again. The inject functions
// push SDL events, which reach the same watch.
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID IID_IDirectInput8 = {0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};

// The numbers only tell the three formats apart; SetDataFormat compares them with the number it
// expects for the device's kind.
const DIDATAFORMAT c_dfDIKeyboard = {1};
const DIDATAFORMAT c_dfDIMouse = {2};
const DIDATAFORMAT c_dfDIJoystick = {3};

namespace {

// Both lookups walk the table from the top and take the first match, so row order matters where
// two SDL keys share one code.
struct ScanPair {
    SDL_Scancode sdl;
    int dik;
};

// One row per key: SDL's USB-based scancode and the PC set-1 code.
constexpr ScanPair SCAN_TABLE[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},   {SDL_SCANCODE_1, DIK_1},
    {SDL_SCANCODE_2, DIK_2},             {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4},             {SDL_SCANCODE_5, DIK_5},
    {SDL_SCANCODE_6, DIK_6},             {SDL_SCANCODE_7, DIK_7},
    {SDL_SCANCODE_8, DIK_8},             {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},             {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS},   {SDL_SCANCODE_BACKSPACE, DIK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB},         {SDL_SCANCODE_Q, DIK_Q},
    {SDL_SCANCODE_W, DIK_W},             {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_R, DIK_R},             {SDL_SCANCODE_T, DIK_T},
    {SDL_SCANCODE_Y, DIK_Y},             {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_I, DIK_I},             {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P},             {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET}, {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL},  {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_S, DIK_S},             {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_F, DIK_F},             {SDL_SCANCODE_G, DIK_G},
    {SDL_SCANCODE_H, DIK_H},             {SDL_SCANCODE_J, DIK_J},
    {SDL_SCANCODE_K, DIK_K},             {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON}, {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE},     {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH}, {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH},
    {SDL_SCANCODE_Z, DIK_Z},             {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_C, DIK_C},             {SDL_SCANCODE_V, DIK_V},
    {SDL_SCANCODE_B, DIK_B},             {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_M, DIK_M},             {SDL_SCANCODE_COMMA, DIK_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD},   {SDL_SCANCODE_SLASH, DIK_SLASH},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},   {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
    {SDL_SCANCODE_LALT, DIK_LMENU},      {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL}, {SDL_SCANCODE_F1, DIK_F1},
    {SDL_SCANCODE_F2, DIK_F2},           {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4},           {SDL_SCANCODE_F5, DIK_F5},
    {SDL_SCANCODE_F6, DIK_F6},           {SDL_SCANCODE_F7, DIK_F7},
    {SDL_SCANCODE_F8, DIK_F8},           {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10},         {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL}, {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8},    {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT}, {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5},    {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD},     {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2},    {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0},    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102}, {SDL_SCANCODE_F11, DIK_F11},
    {SDL_SCANCODE_F12, DIK_F12},         {SDL_SCANCODE_F13, DIK_F13},
    {SDL_SCANCODE_F14, DIK_F14},         {SDL_SCANCODE_F15, DIK_F15},
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA}, {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT}, {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},
    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN}, {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
    {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK}, {SDL_SCANCODE_STOP, DIK_STOP},
    {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK}, {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL},  {SDL_SCANCODE_AUDIOMUTE, DIK_MUTE},
    {SDL_SCANCODE_MUTE, DIK_MUTE},       {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR},
    {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE}, {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP},
    {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN}, {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP},
    {SDL_SCANCODE_AC_HOME, DIK_WEBHOME}, {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE}, {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
    {SDL_SCANCODE_RALT, DIK_RMENU},      {SDL_SCANCODE_PAUSE, DIK_PAUSE},
    {SDL_SCANCODE_HOME, DIK_HOME},       {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR},    {SDL_SCANCODE_LEFT, DIK_LEFT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT},     {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_DOWN, DIK_DOWN},       {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_INSERT, DIK_INSERT},   {SDL_SCANCODE_DELETE, DIK_DELETE},
    {SDL_SCANCODE_LGUI, DIK_LWIN},       {SDL_SCANCODE_RGUI, DIK_RWIN},
    {SDL_SCANCODE_APPLICATION, DIK_APPS}, {SDL_SCANCODE_POWER, DIK_POWER},
    {SDL_SCANCODE_SLEEP, DIK_SLEEP},     {SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH},
    {SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES}, {SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH},
    {SDL_SCANCODE_AC_STOP, DIK_WEBSTOP}, {SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD},
    {SDL_SCANCODE_AC_BACK, DIK_WEBBACK}, {SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER},
    {SDL_SCANCODE_MAIL, DIK_MAIL},       {SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT},
};

enum class Kind { Keyboard, Mouse, Joystick };

// What a device reports on its next read beyond the state at that moment: a
// key or button that went down since the previous read reads as down once,
// even when it was let go again before, so a tap shorter than a frame is
// not lost. Kept per device, as each device's reads are its own.
struct Pending {
    // Set by the Device constructor, as are the joystick id and the registration in the event
    // state.
    Kind of = Kind::Keyboard;
    // Compared only for joysticks; keyboard and mouse presses go to every device of their kind.
    SDL_JoystickID joystick = -1;
    // Indexed by scan code for a keyboard and by button number otherwise. A mark is 0x80, the same
    // value as a held key, so a read can simply OR the two.
    BYTE pressed[256] = {};
    // Keyboard only: the key-downs in order, each with the Shift state it
    // found, for text taken a key at a time.
    std::deque<DIKEYPRESS> presses;
};

// What the event watch has seen since the devices were made.
struct EventState {
    // Held state by scan code, 0x80 or 0. It is shared by all keyboard devices, and reading does
    // not change it.
    BYTE keys[256] = {};
    BYTE buttons[4] = {};
    // Motion summed since the last mouse read or mouse Acquire, both of which set it back to zero.
    LONG dx = 0, dy = 0, dz = 0;
    bool foreground = true;
    // Number of living Input objects; the watch is installed with the first and removed with the
    // last.
    int watchers = 0;
    // Borrowed pointers to the record inside each living Device, which adds its own on
    // construction and takes it out on destruction.
    std::vector<Pending*> pending;
};
// One instance for the whole program, because the watch callback is a plain function that is given
// no object.
EventState events;

// Enough for a fast typist's burst between two reads; beyond it the oldest
// key-downs go, as a queue nobody reads must not grow without bound.
constexpr std::size_t MAX_KEY_PRESSES = 64;

// Marks the press in every matching device, so one device's read cannot use up a press that
// another has yet to see. The caller must keep index below 256.
void notePress(Kind of, SDL_JoystickID joystick, int index) {
    for (Pending* p : events.pending)
        if (p->of == of && (of != Kind::Joystick || p->joystick == joystick))
            p->pressed[index] = 0x80;
}

// Must run before the key's own state is stored: Shift is then judged as it was before this key.
// Pressing left Shift alone queues it with bShift false, and an A pressed while it is held gets
// bShift true.
void noteKeyPress(int dik) {
    bool bShift = events.keys[DIK_LSHIFT] || events.keys[DIK_RSHIFT];
    for (Pending* p : events.pending)
        if (p->of == Kind::Keyboard) {
            // At 64 waiting entries the oldest makes room for the new one, so the queue never
            // exceeds the limit and keeps its order.
            if (p->presses.size() == MAX_KEY_PRESSES)
                p->presses.pop_front();
            p->presses.push_back(DIKEYPRESS{static_cast<BYTE>(dik), bShift});
        }
}

// Gives the slot in rgbButtons: left 0, right 1, middle 2, first extra button 3. Anything else
// gives -1, which the caller must drop before indexing.
int mouseButtonIndex(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return -1;
    }
}

// SDL calls this as each event is added to its queue, before the program takes the event out. The
// return value is ignored for a watch, so nothing is filtered here.
int watchEvents(void*, SDL_Event* e) {
    switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Keys without a row in the table give 0 and are left out, so slot 0 is never set.
        int dik = dikFromSdlScancode(e->key.keysym.scancode);
        if (dik <= 0)
            break;
        bool bDown = e->type == SDL_KEYDOWN;
        // The window system's auto-repeat is no new press.
        if (bDown && !e->key.repeat) {
            notePress(Kind::Keyboard, -1, dik);
            noteKeyPress(dik);
        }
        // Also runs for auto-repeat. A key still held after a focus loss cleared the table
        // therefore shows as held again once a repeat arrives, without counting as a new press.
        events.keys[dik] = bDown ? 0x80 : 0;
        break;
    }
    case SDL_MOUSEMOTION:
        // Added up rather than stored, as several motion events can arrive between two reads: 3
        // and then 4 to the right read as 7.
        events.dx += e->motion.xrel;
        events.dy += e->motion.yrel;
        break;
    case SDL_MOUSEWHEEL: {
        // SDL negates the wheel values when the direction is flipped, so they are turned back
        // first. A flipped y of -2 becomes 2 notches and adds 240.
        LONG notches = e->wheel.y;
        if (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        events.dz += notches * 120;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = mouseButtonIndex(e->button.button);
        if (b < 0)
            break;
        bool bDown = e->type == SDL_MOUSEBUTTONDOWN;
        if (bDown)
            notePress(Kind::Mouse, -1, b);
        events.buttons[b] = bDown ? 0x80 : 0;
        break;
    }
    // The joystick record has 32 button slots, so a press of a higher button is ignored.
    case SDL_JOYBUTTONDOWN:
        // Controllers are read live on Poll; only the presses come from here.
        if (e->jbutton.button < 32)
            notePress(Kind::Joystick, e->jbutton.which, e->jbutton.button);
        break;
    case SDL_WINDOWEVENT:
        if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Devices set to foreground only cannot be acquired or read from here until focus is
            // gained again.
            events.foreground = false;
            // Keys held while the window loses focus never see their release.
            std::memset(events.keys, 0, sizeof events.keys);
            std::memset(events.buttons, 0, sizeof events.buttons);
            // Nor are presses made before it read: the window had them, not the game.
            for (Pending* p : events.pending) {
                std::memset(p->pressed, 0, sizeof p->pressed);
                p->presses.clear();
            }
        } else if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            events.foreground = true;
        }
        break;
    default:
        break;
    }
    return 0;
}

// One keyboard, mouse or controller. It holds its settings, whether it is acquired and its unread
// presses; held keys and mouse motion live in the shared event state.
class Device : public IDirectInputDevice8 {
public:
    // The event state keeps the address of the pending member, so a Device must stay at one place
    // in memory for its whole life. The id has no effect for a keyboard or mouse.
    Device(Kind k, SDL_JoystickID id) : kind(k) {
        if (kind == Kind::Joystick)
            joystick = SDL_JoystickFromInstanceID(id);
        pending.of = kind;
        pending.joystick = id;
        events.pending.push_back(&pending);
    }
    // Taking the record off the list is essential, as the watch would otherwise write through a
    // dangling pointer at the next event. An exclusive mouse that is still acquired also gives the
    // system cursor back.
    ~Device() override {
        if (acquired && kind == Kind::Mouse && exclusive)
            SDL_SetRelativeMouseMode(SDL_FALSE);
        std::erase(events.pending, &pending);
    }
    // False for a joystick whose id SDL has not opened; CreateDevice then discards the object.
    bool ok() const { return kind != Kind::Joystick || joystick != nullptr; }

    // Asking for both exclusive and non-exclusive is refused, while neither counts as
    // non-exclusive. Without the foreground flag the device also works in the background. The
    // window is not used, since focus is followed through SDL's window events.
    HRESULT SetCooperativeLevel(HWND, DWORD flags) override {
        if ((flags & DISCL_EXCLUSIVE) && (flags & DISCL_NONEXCLUSIVE))
            return DIERR_INVALIDPARAM;
        foregroundOnly = (flags & DISCL_FOREGROUND) != 0;
        exclusive = (flags & DISCL_EXCLUSIVE) != 0;
        return DI_OK;
    }
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
        if (!format)
            return DIERR_INVALIDPARAM;
        // These numbers must agree with the c_dfDI constants above.
        int wanted = kind == Kind::Keyboard ? 1 : kind == Kind::Mouse ? 2 : 3;
        if (format->kind != wanted)
            return DIERR_INVALIDPARAM;
        formatSet = true;
        return DI_OK;
    }
    // Only the X and Y axes of a joystick, addressed by their offset in the record, have
    // properties. The header is the first member of both property structs, which is why it can be
    // cast to the one the property calls for.
    HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) override {
        if (!header || kind != Kind::Joystick || header->dwHow != DIPH_BYOFFSET ||
            (header->dwObj != DIJOFS_X && header->dwObj != DIJOFS_Y))
            return DIERR_UNSUPPORTED;
        int axis = header->dwObj == DIJOFS_X ? 0 : 1;
        if (property == DIPROP_RANGE) {
            auto* r = reinterpret_cast<const DIPROPRANGE*>(header);
            // An empty or reversed range is refused, so the scaling can count on the minimum lying
            // below the maximum.
            if (r->lMin >= r->lMax)
                return DIERR_INVALIDPARAM;
            rangeMin[axis] = r->lMin;
            rangeMax[axis] = r->lMax;
            return DI_OK;
        }
        auto* d = reinterpret_cast<const DIPROPDWORD*>(header);
        // The dead zone is in ten-thousandths: 2500 ignores the inner quarter of the travel on
        // each side, and 10000 the whole of it.
        if (d->dwData > 10000)
            return DIERR_INVALIDPARAM;
        deadZone[axis] = d->dwData;
        return DI_OK;
    }
    // The failure checks come before the one for an already acquired device, so a repeated call
    // still reports lost focus or a missing controller.
    HRESULT Acquire() override {
        if (!formatSet)
            return DIERR_INVALIDPARAM;
        if (foregroundOnly && !events.foreground)
            return DIERR_OTHERAPPHASPRIO;
        if (kind == Kind::Joystick && (!joystick || !SDL_JoystickGetAttached(joystick)))
            return DIERR_UNPLUGGED;
        // Returning here keeps a second Acquire from discarding mouse motion that has not been
        // read yet.
        if (acquired)
            return DI_NOEFFECT;
        acquired = true;
        // Motion summed while the mouse was not acquired is dropped, or the first read would jump
        // by all of it.
        if (kind == Kind::Mouse) {
            // Presses made meanwhile stay: the click that captures the
            // mouse again is a click.
            events.dx = events.dy = events.dz = 0;
            if (exclusive)
                SDL_SetRelativeMouseMode(SDL_TRUE); // hides the system cursor
        }
        return DI_OK;
    }
    // Unread presses stay in the device's record and show in the first read after it is acquired
    // again, unless a focus loss clears them.
    HRESULT Unacquire() override {
        if (!acquired)
            return DI_NOEFFECT;
        acquired = false;
        if (kind == Kind::Mouse && exclusive)
            SDL_SetRelativeMouseMode(SDL_FALSE);
        return DI_OK;
    }
    // Keyboard and mouse need no work here, as the watch keeps them current. For a joystick this
    // makes SDL refresh the values that GetDeviceState then reads.
    HRESULT Poll() override {
        if (!acquired)
            return DIERR_NOTACQUIRED;
        if (kind == Kind::Joystick)
            SDL_JoystickUpdate();
        return DI_OK;
    }
    // The size must match the record of the device's kind exactly. A wrong size fails before any
    // press or motion is used up, so nothing is lost by it.
    HRESULT GetDeviceState(DWORD size, void* data) override {
        if (!data)
            return DIERR_INVALIDPARAM;
        if (!acquired)
            return DIERR_NOTACQUIRED;
        if (foregroundOnly && !events.foreground) {
            // Going through Unacquire also releases the captured mouse. The caller has to Acquire
            // again once the window has focus.
            Unacquire();
            return DIERR_INPUTLOST;
        }
        switch (kind) {
        case Kind::Keyboard:
            if (size != 256)
                return DIERR_INVALIDPARAM;
            // A key pressed and released since the last read has state 0 but mark 0x80, so it
            // reads 0x80 now and 0 next time. A key still held reads 0x80 both times.
            for (int k = 0; k < 256; ++k)
                static_cast<BYTE*>(data)[k] = events.keys[k] | takePressed(k);
            return DI_OK;
        case Kind::Mouse: {
            if (size != sizeof(DIMOUSESTATE))
                return DIERR_INVALIDPARAM;
            DIMOUSESTATE m{};
            m.lX = events.dx;
            m.lY = events.dy;
            m.lZ = events.dz;
            for (int b = 0; b < 4; ++b)
                m.rgbButtons[b] = events.buttons[b] | takePressed(b);
            // Motion is reported as the change since the previous read, so it starts again from
            // zero once it has been copied out.
            events.dx = events.dy = events.dz = 0;
            std::memcpy(data, &m, sizeof m);
            return DI_OK;
        }
        case Kind::Joystick:
            return readJoystick(size, data);
        }
        return DIERR_INVALIDPARAM;
    }
    // With *count at 10 and three key-downs waiting, three are moved and *count becomes 3. Null
    // presses are accepted when *count is 0. This queue is separate from the marks used by
    // GetDeviceState, so taking from one leaves the other alone.
    HRESULT GetKeyPresses(DIKEYPRESS* presses, DWORD* count) override {
        if (!count || (*count > 0 && !presses))
            return DIERR_INVALIDPARAM;
        // *count is set to 0 on this and the next failure, so a caller that loops over it finds no
        // entries.
        if (kind != Kind::Keyboard) {
            *count = 0;
            return DIERR_UNSUPPORTED;
        }
        if (!acquired) {
            *count = 0;
            return DIERR_NOTACQUIRED;
        }
        DWORD taken = 0;
        for (; taken < *count && !pending.presses.empty(); ++taken) {
            presses[taken] = pending.presses.front();
            pending.presses.pop_front();
        }
        *count = taken;
        return DI_OK;
    }
    // Works without the device being acquired, and leaves the pressed marks for GetDeviceState in
    // place.
    HRESULT FlushKeyPresses() override {
        if (kind != Kind::Keyboard)
            return DIERR_UNSUPPORTED;
        pending.presses.clear();
        return DI_OK;
    }
    // There is no reference count: the first call destroys the device, and the pointer must not be
    // used afterwards.
    DWORD Release() override {
        delete this;
        return 0;
    }

private:
    // Reads and clears the mark in one step, which is what makes each press show in one read only.
    BYTE takePressed(int index) {
        BYTE p = pending.pressed[index];
        pending.pressed[index] = 0;
        return p;
    }
    // Turns a raw value into the caller's range, with the travel outside the dead zone stretched
    // to fill it. For a range of -1000..1000 and a dead zone of 1000, raw 16384 is about 0.5,
    // becomes (0.5 - 0.1) / 0.9 = 0.444 and returns 444. Full deflection still reaches either end.
    LONG scaleAxis(int axis, Sint16 raw) const {
        // SDL gives -32768..32767; the dead zone is a share of the half range.
        double v = raw < 0 ? raw / 32768.0 : raw / 32767.0;
        // A dead zone of 10000 gives 1.0 here; every value then falls inside it, so the division
        // by 1.0 - dz is never reached with zero.
        double dz = deadZone[axis] / 10000.0;
        if (std::fabs(v) <= dz)
            v = 0;
        else
            v = (v < 0 ? v + dz : v - dz) / (1.0 - dz);
        double mid = (rangeMin[axis] + rangeMax[axis]) / 2.0;
        double half = (rangeMax[axis] - rangeMin[axis]) / 2.0;
        return static_cast<LONG>(std::lround(mid + v * half));
    }
    HRESULT readJoystick(DWORD size, void* data) {
        if (size != sizeof(DIJOYSTATE))
            return DIERR_INVALIDPARAM;
        // An unplugged controller loses its acquired state and data is left untouched. The flag
        // can be cleared directly, since only a mouse has a cursor to give back.
        if (!SDL_JoystickGetAttached(joystick)) {
            acquired = false;
            return DIERR_INPUTLOST;
        }
        DIJOYSTATE j{};
        // An axis the controller does not have keeps the 0 from the initialised record, whatever
        // range is set.
        int axes = SDL_JoystickNumAxes(joystick);
        if (axes > 0)
            j.lX = scaleAxis(0, SDL_JoystickGetAxis(joystick, 0));
        if (axes > 1)
            j.lY = scaleAxis(1, SDL_JoystickGetAxis(joystick, 1));
        // All four hats start as centred. A centred hat matches no row of the table below and a
        // missing one is not visited, so both keep this value.
        for (int c = 0; c < 4; ++c)
            j.rgdwPOV[c] = 0xFFFFFFFFu;
        int hats = std::min(SDL_JoystickNumHats(joystick), 4);
        for (int h = 0; h < hats; ++h) {
            Uint8 v = SDL_JoystickGetHat(joystick, h);
            static constexpr struct {
                Uint8 hat;
                DWORD pov;
            } POVS[] = {{SDL_HAT_UP, 0},          {SDL_HAT_RIGHTUP, 4500},  {SDL_HAT_RIGHT, 9000},
                        {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},   {SDL_HAT_LEFTDOWN, 22500},
                        {SDL_HAT_LEFT, 27000},    {SDL_HAT_LEFTUP, 31500}};
            for (const auto& p : POVS)
                if (p.hat == v)
                    j.rgdwPOV[h] = p.pov;
        }
        // Limited to the 32 slots of the record. A button tapped between two reads is no longer
        // down for SDL, but its mark still reports it once.
        int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
        for (int b = 0; b < buttons; ++b)
            j.rgbButtons[b] = (SDL_JoystickGetButton(joystick, b) ? 0x80 : 0) | takePressed(b);
        std::memcpy(data, &j, sizeof j);
        return DI_OK;
    }

    Kind kind;
    Pending pending;
    // Borrowed: the Input that opened the joystick closes it, so the device must not be used after
    // that Input is released.
    SDL_Joystick* joystick = nullptr;
    bool foregroundOnly = false;
    bool exclusive = false;
    bool formatSet = false;
    bool acquired = false;
    // Until SetProperty changes it, the range is that of SDL's raw values.
    LONG rangeMin[2] = {-32768, -32768};
    LONG rangeMax[2] = {32767, 32767};
    DWORD deadZone[2] = {0, 0};
};

// A controller's instance GUID carries its SDL instance id.
GUID joystickGuid(SDL_JoystickID id) {
    GUID g{0x4A4F5900u, 0, 0, {}};
    std::memcpy(g.Data4, &id, sizeof id);
    return g;
}

// Creates and lists devices, and keeps SDL's subsystems, the event watch and the opened joysticks
// alive for as long as it exists.
class Input : public IDirectInput8 {
public:
    Input() {
        SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
        // Only the first Input resets the state and installs the watch; a second one must not, or
        // every event would be counted twice. Records of devices that outlived an earlier Input
        // are carried over the reset, so they go on receiving presses.
        if (events.watchers++ == 0) {
            std::vector<Pending*> alive = std::move(events.pending);
            events = EventState{};
            events.watchers = 1;
            events.pending = std::move(alive);
            SDL_AddEventWatch(watchEvents, nullptr);
        }
    }
    // Joysticks are closed before the subsystem they belong to is shut down.
    ~Input() override {
        for (SDL_Joystick* j : opened)
            SDL_JoystickClose(j);
        if (--events.watchers == 0)
            SDL_DelEventWatch(watchEvents, nullptr);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
    }
    HRESULT CreateDevice(const GUID& guid, IDirectInputDevice8** device, void*) override {
        if (!device)
            return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (guid == GUID_SysKeyboard) {
            *device = new Device(Kind::Keyboard, 0);
            return DI_OK;
        }
        if (guid == GUID_SysMouse) {
            *device = new Device(Kind::Mouse, 0);
            return DI_OK;
        }
        // Both loops' conditions matter: SDL opens by index, which shifts as controllers come and
        // go, so the index is looked up anew from the lasting instance id. A joystick that is
        // already open is not opened a second time.
        if (guid.Data1 == 0x4A4F5900u) {
            SDL_JoystickID id;
            std::memcpy(&id, guid.Data4, sizeof id);
            if (!SDL_JoystickFromInstanceID(id))
                for (int i = 0; i < SDL_NumJoysticks(); ++i)
                    if (SDL_JoystickGetDeviceInstanceID(i) == id)
                        if (SDL_Joystick* j = SDL_JoystickOpen(i))
                            opened.push_back(j);
            // The object finds its joystick by id, so opening comes first. If it found none,
            // deleting it also takes its record off the watch's list.
            auto* d = new Device(Kind::Joystick, id);
            if (!d->ok()) {
                delete d;
                return DIERR_DEVICENOTREG;
            }
            *device = d;
            return DI_OK;
        }
        return DIERR_DEVICENOTREG;
    }
    // Only game controllers are listed; another class succeeds without calling back. The flags are
    // not looked at.
    HRESULT EnumDevices(DWORD devClass, LPDIENUMDEVICESCALLBACKA callback, void* ref, DWORD) override {
        if (!callback)
            return DIERR_INVALIDPARAM;
        if (devClass != DI8DEVCLASS_GAMECTRL)
            return DI_OK;
        SDL_JoystickUpdate();
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            // Lives for one round of the loop, so a callback that wants the GUID or the names
            // later must copy them.
            DIDEVICEINSTANCEA inst{};
            inst.dwSize = sizeof inst;
            inst.guidInstance = joystickGuid(SDL_JoystickGetDeviceInstanceID(i));
            inst.guidProduct = inst.guidInstance;
            // SDL may have no name for a controller, in which case a general one is used. Longer
            // names are cut to fit with their terminating zero.
            const char* name = SDL_JoystickNameForIndex(i);
            std::snprintf(inst.tszInstanceName, sizeof inst.tszInstanceName, "%s", name ? name : "Joystick");
            std::snprintf(inst.tszProductName, sizeof inst.tszProductName, "%s", name ? name : "Joystick");
            if (callback(&inst, ref) == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }
    DWORD Release() override {
        delete this;
        return 0;
    }

private:
    // The joysticks this object opened and must close; those found already open are not added.
    std::vector<SDL_Joystick*> opened;
};

} // namespace

// On success the caller owns the object and ends it with Release. On failure *out is null,
// provided out itself is not.
HRESULT DirectInput8Create(HINSTANCE, DWORD version, const GUID& iid, void** out, void*) {
    if (!out)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (version != DIRECTINPUT_VERSION || !(iid == IID_IDirectInput8))
        return DIERR_INVALIDPARAM;
    *out = static_cast<IDirectInput8*>(new Input());
    return DI_OK;
}

// A plain search through the table, ending in 0 for a key without a row.
int dikFromSdlScancode(int sdlScancode) {
    for (const ScanPair& p : SCAN_TABLE)
        if (p.sdl == sdlScancode)
            return p.dik;
    return 0;
}

// Codes shared by two SDL keys give the upper row: DIK_BACKSLASH returns SDL_SCANCODE_BACKSLASH,
// not SDL_SCANCODE_NONUSHASH. Going back through dikFromSdlScancode yields the same code again.
int sdlScancodeFromDik(int dik) {
    for (const ScanPair& p : SCAN_TABLE)
        if (p.dik == dik)
            return p.sdl;
    return SDL_SCANCODE_UNKNOWN;
}

// The repeat field stays 0, so every injected key-down counts as a new press, even when the key is
// already held. Each needs a matching call with down false, or the key stays held.
void injectKeyEvent(int dik, bool down) {
    int scancode = sdlScancodeFromDik(dik);
    if (scancode == SDL_SCANCODE_UNKNOWN)
        return;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    // The devices go by the scancode alone; the key symbol, taken from the current layout, is for
    // other readers of the event.
    e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

// The distances are relative and add to motion not yet read. The absolute position in the event
// stays 0.
void injectMouseMotion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
}

// The order of the table matches mouseButtonIndex, so button 1 comes back as slot 1, the right
// button. The range check guards the array access.
void injectMouseButton(int button, bool down) {
    static constexpr Uint8 BUTTONS[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (button < 0 || button > 2)
        return;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = BUTTONS[button];
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}
