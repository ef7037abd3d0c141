#pragma once
// The input-device interface the engine's input service is written against:
// a system keyboard, a system mouse and game controllers, each a device that
// is acquired, polled and read as a fixed record once per frame.
//
// Our implementation sits on SDL2. The keyboard and mouse records are kept
// from SDL's events (also those that tests push), so they exist for the
// window that the program pumps; controllers are SDL joysticks. Key codes
// are the PC set-1 scan codes (extended keys plus 0x80), the numbers stored
// in key bindings. Main thread only.
#include "platform/win32/WinTypes.h"

#include <cstddef>

extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID IID_IDirectInput8;

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// Results.
constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_NOEFFECT = 1;
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
constexpr HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x80040209u);
constexpr HRESULT DIERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;

// Enumeration.
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ATTACHEDONLY = 0x1;
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    char tszInstanceName[260];
    char tszProductName[260];
};
using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA*, void*);

// Data formats: which record GetDeviceState fills.
struct DIDATAFORMAT {
    int kind;
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIJoystick;

struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ; // the wheel: 120 per notch
    BYTE rgbButtons[4];
};
static_assert(sizeof(DIMOUSESTATE) == 16);

struct DIJOYSTATE {
    LONG lX, lY, lZ;
    LONG lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4]; // hundredths of a degree clockwise from north; 0xFFFFFFFF centred
    BYTE rgbButtons[32];
};
static_assert(sizeof(DIJOYSTATE) == 80);

constexpr DWORD DIJOFS_X = offsetof(DIJOYSTATE, lX);
constexpr DWORD DIJOFS_Y = offsetof(DIJOYSTATE, lY);

// Properties.
enum class DIPROPID { RANGE = 4, DEADZONE = 5 };
constexpr DIPROPID DIPROP_RANGE = DIPROPID::RANGE;
constexpr DIPROPID DIPROP_DEADZONE = DIPROPID::DEADZONE;
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;

struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};
struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData; // dead zone: 0..10000 of the range
};

// A key that went down on the keyboard, and whether a Shift key was held
// at that moment.
struct DIKEYPRESS {
    BYTE key; // the set-1 scan code
    bool bShift;
};

class IDirectInputDevice8 {
public:
    virtual ~IDirectInputDevice8() = default;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT SetProperty(DIPROPID property, const DIPROPHEADER* header) = 0;
    // Fails with DIERR_OTHERAPPHASPRIO while a foreground device's window is in the background.
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT Poll() = 0;
    // Fills the record of the data format; fails when not acquired, after
    // focus loss or unplugging. A key or button that went down since the
    // previous read reads as down even when it was let go before this one
    // (its release shows in the next read); one held reads as it is.
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
    // Keyboard only: moves up to *count of the oldest key-downs not taken
    // yet into presses, in the order they happened, and sets *count to the
    // number moved. Auto-repeat adds none; a focus loss drops them all.
    virtual HRESULT GetKeyPresses(DIKEYPRESS* presses, DWORD* count) = 0;
    // Keyboard only: drops the key-downs not taken yet.
    virtual HRESULT FlushKeyPresses() = 0;
    virtual DWORD Release() = 0;
};

class IDirectInput8 {
public:
    virtual ~IDirectInput8() = default;
    virtual HRESULT CreateDevice(const GUID& guid, IDirectInputDevice8** device, void* outer) = 0;
    virtual HRESULT EnumDevices(DWORD devClass, LPDIENUMDEVICESCALLBACKA callback, void* ref, DWORD flags) = 0;
    virtual DWORD Release() = 0;
};

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, const GUID& iid, void** out, void* outer);

// PC set-1 scan code of an SDL scancode (0 when the key has none), and back.
int dikFromSdlScancode(int sdlScancode);
int sdlScancodeFromDik(int dik);

// Input made by a program rather than a person (the whole-game run's
// autopilot): each is queued as the window system's own event would be, so
// the devices and the window read it like real input in the next pump. A key
// without a scan code, or a button other than 0 (left) to 2 (middle), is
// ignored. Main thread only.
void injectKeyEvent(int dik, bool down);
void injectMouseMotion(int dx, int dy);
void injectMouseButton(int button, bool down);
