#pragma once
// The engine's input service. Once per ticking frame it copies the keyboard,
// the mouse and the first game controller into one array of key slots,
// keeping the previous frame's copy beside it, and moves the pointer in
// logical screen coordinates (y up, z the wheel). A key binding is simply a
// slot number: held is the high bit of keys[k], new this frame is held now
// and not in prevKeys[k]. It also captures and releases the mouse in a window,
// auto-repeats keys and translates them to characters. Main thread only.
#include "platform/d3d8/D3DXVector.h"
#include "platform/dinput8/DInput.h"

#include <cstdint>
#include <string>

struct ClassInfo;

// Key slots: 0 no key, 1-255 keyboard key codes, 256-259 joystick
// directions, 272-303 joystick buttons, 304-311 mouse directions and buttons
// (named, never set).
constexpr int NUMKEYS = 312;
constexpr int DIK_JOYUP = 256;
constexpr int DIK_JOYDOWN = 257;
constexpr int DIK_JOYLEFT = 258;
constexpr int DIK_JOYRIGHT = 259;
constexpr int DIK_JOYBUTTON0 = 272;
constexpr int DIK_MOUSEUP = 304;
constexpr int DIK_MOUSEDOWN = 305;
constexpr int DIK_MOUSELEFT = 306;
constexpr int DIK_MOUSERIGHT = 307;
constexpr int DIK_MOUSEBUTTON0 = 308;

class QelInput {
public:
    // Reads section "QelInput" and opens the devices; a failing set-up call is fatal.
    QelInput();
    virtual ~QelInput();
    virtual const ClassInfo* getClassInfo() const;

    // One frame of input; the first step of every ticking frame.
    void update();
    // The pointer to the middle of the logical screen, the clamp rectangle to all of it.
    void centreMouse();
    // The lowest slot that is down now and was up in the previous frame, else 0.
    int getNewKey();
    // A slot on a new press and again at the auto-repeat times, else 0.
    int getRepeatedKey();
    // The character of a keyboard slot with the current layout (Shift only), else 0.
    int keyToAscii(int slot);
    // The same with the Shift state given rather than the current one.
    static int keyToAscii(int slot, bool bShift);
    // Text typed a key at a time: the character of the oldest key-down not
    // taken yet, with Shift as it was at that key-down, passing over
    // key-downs that give none (Shift, Ctrl, Alt); 0 when none waits. Keys
    // typed faster than the frames come one a call, in their order.
    int takeTypedCharacter();
    // Forgets the key-downs not taken yet, so a screen that reads text
    // starts with what is typed to it.
    void clearTypedCharacters();
    // Captures (with the click's client pixel position, or (0,0,0) to leave
    // the pointer) or releases the mouse; a release clears both frames'
    // button records, so no click is held over while the mouse is free.
    void acquireMouse(bool acquire, D3DXVECTOR3 windowPos);
    bool anyMouseClick();

    // Any int is a valid question: slots come from stored key bindings, and
    // one outside 0..NUMKEYS-1 is never held, never new and has no name.
    static constexpr bool isKeySlot(int k) { return k >= 0 && k < NUMKEYS; }
    bool isKeyDown(int k) const { return isKeySlot(k) && (keys[k] & 0x80) != 0; }
    bool isKeyPressedNow(int k) const { return isKeySlot(k) && (keys[k] & 0x80) && !(prevKeys[k] & 0x80); }
    // The slot's display name; empty outside the slots.
    const std::string& keyName(int k) const;
    bool isMouseButtonDown(int b) const { return (mouseState.rgbButtons[b] & 0x80) != 0; }
    bool isMouseButtonPressedNow(int b) const {
        return (mouseState.rgbButtons[b] & 0x80) && !(prevMouseState.rgbButtons[b] & 0x80);
    }

    static BOOL enumerateCallback(const DIDEVICEINSTANCEA* devInstance, void* context);

    IDirectInput8* dxInput = nullptr;
    IDirectInputDevice8* keyboardDevice = nullptr;
    IDirectInputDevice8* mouseDevice = nullptr;
    IDirectInputDevice8* joystickDevice = nullptr;
    std::int32_t modifiers = 0;
    // Display name of every slot in the current language; empty until
    // Language::setCurrentLanguage writes them (nothing else does).
    std::string keyNames[NUMKEYS];
    float clampRect[4] = {0, 0, 0, 0}; // left, bottom, right, top
    double sensitivity = 1.0;
    D3DXVECTOR3 mousePos{0, 0, 0};
    D3DXVECTOR3 mouseDelta{0, 0, 0};
    double repeatRate = 0;
    double repeatDelay = 0;
    bool bReleaseMouseOnLeave = false;
    bool bSwapMouseButtons = false;
    std::int32_t typedChar = 0;
    DIMOUSESTATE mouseState{};
    DIMOUSESTATE prevMouseState{};
    DIJOYSTATE joystickState{};
    bool bTrackKeyboard = false;
    bool bTrackMouse = false;
    bool bMouseAcquired = true;
    bool bTrackJoystick = false;
    std::uint8_t keys[NUMKEYS] = {};
    std::uint8_t prevKeys[NUMKEYS] = {};
    double repeatTimer = 0;
    std::int32_t repeatKey = 0;
};
