/*
 * Turns the state of the keyboard, the mouse and one game controller into records that other code
 * polls. The constructor opens the devices; update, run once a frame, keeps the last state as the
 * previous one and reads a new one, and a press is the difference between the two. The press
 * queries therefore answer for the frame of the latest update and use nothing up. Typed text takes
 * another path, a queue of key-downs held by the keyboard device and emptied one character a call.
 * acquireMouse switches the pointer between captured and free, and while it is free update leaves
 * the mouse records alone.
 */
#include "engine/media/input/QelInput.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/graphics/QelGraphics.h"
#include "platform/dinput8/DikCodes.h"
#include "platform/win32/WinCursor.h"
#include "platform/win32/WinKeyboard.h"

#include <algorithm>
#include <cstring>

QEL_REGISTER_ROOT_CLASS(QelInput, nullptr)

namespace {
constexpr const char* SECTION = "QelInput";

// Set-up calls that fail end the program with the call's text as the statement.
void check(HRESULT hr, const char* statement, const char* function, int line) {
    // FAILED is true only for negative codes, so a success code other than S_OK passes.
    if (FAILED(hr))
        ErrorManager::statementFailed(ErrorManager::hresultString(hr), statement, function, __FILE__, line);
}
// The argument is turned into text before its own macros expand, so the message shows the call as
// written, and __LINE__ is the line of the use.
#define QEL_CHECK_DI(call, function) check((call), #call, function, __LINE__)

// Modifier codes by (shift, ctrl, alt) held.
int modifierCode(bool shift, bool ctrl, bool alt) {
    // The pairs are tested before the single keys, or Ctrl+Alt would come out as 2. With all three
    // held the first test wins and the code is 4.
    if (ctrl && alt)
        return 4;
    if (ctrl && shift)
        return 5;
    if (shift && alt)
        return 6;
    if (shift)
        return 1;
    if (ctrl)
        return 2;
    if (alt)
        return 3;
    return 0;
}
} // namespace

// Opens only the devices whose bTrack flag is set; the pointers of the others stay null, and the
// later methods test for that. No device is acquired here: update does so when its first read
// fails.
QelInput::QelInput() {
    logEvent("QelInput::QelInput", "Starting...");

    MemoryIniFile* config = qel->pConfig;
    bTrackKeyboard = config->getBool(SECTION, "bTrackKeyboard", true);
    bTrackMouse = config->getBool(SECTION, "bTrackMouse", true);
    bTrackJoystick = config->getBool(SECTION, "bTrackJoystick", true);
    bSwapMouseButtons = config->getBool(SECTION, "bSwapMouseButtons", false);
    double deadZone = config->getRangedDouble(SECTION, "joystickDeadZone");
    repeatRate = config->getRangedDouble(SECTION, "repeatRate");
    repeatDelay = config->getRangedDouble(SECTION, "repeatDelay");

    QEL_CHECK_DI(DirectInput8Create(qel->hAppInstance, DIRECTINPUT_VERSION, IID_IDirectInput8, (LPVOID*)&dxInput, NULL),
                 "QelInput::QelInput");

    if (bTrackKeyboard) {
        logEvent("QelInput::QelInput", "Grabbing keyboard.");
        QEL_CHECK_DI(dxInput->CreateDevice(GUID_SysKeyboard, &keyboardDevice, NULL), "QelInput::QelInput");
        QEL_CHECK_DI(keyboardDevice->SetCooperativeLevel(qel->hWindowHandle, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE),
                     "QelInput::QelInput");
        QEL_CHECK_DI(keyboardDevice->SetDataFormat(&c_dfDIKeyboard), "QelInput::QelInput");
    }
    if (bTrackMouse) {
        logEvent("QelInput::QelInput", "Grabbing mouse.");
        QEL_CHECK_DI(dxInput->CreateDevice(GUID_SysMouse, &mouseDevice, NULL), "QelInput::QelInput");
        check(mouseDevice->SetCooperativeLevel(qel->hWindowHandle, DISCL_FOREGROUND | DISCL_EXCLUSIVE),
              "mouseDevice->SetCooperativeLevel(qel->hWindowHandle, DISCL_FOREGROUND | DISCL_EXCLUSIVE )",
              "QelInput::QelInput", __LINE__);
        QEL_CHECK_DI(mouseDevice->SetDataFormat(&c_dfDIMouse), "QelInput::QelInput");
    }
    if (bTrackJoystick) {
        // The callback runs inside this call and fills joystickDevice. Finding no controller is no
        // error, so the pointer is tested afterwards.
        check(dxInput->EnumDevices(DI8DEVCLASS_GAMECTRL, QelInput::enumerateCallback, this, DIEDFL_ATTACHEDONLY),
              "dxInput->EnumDevices(DI8DEVCLASS_GAMECTRL, QelInput::enumerateCallback, this, DIEDFL_ATTACHEDONLY)",
              "QelInput::QelInput", __LINE__);
        if (!joystickDevice) {
            logEvent("QelInput::QelInput", "Did not find any joysticks.");
        } else {
            logEvent("QelInput::QelInput", "Grabbing joystick.");
            QEL_CHECK_DI(
                joystickDevice->SetCooperativeLevel(qel->hWindowHandle, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE),
                "QelInput::QelInput");
            QEL_CHECK_DI(joystickDevice->SetDataFormat(&c_dfDIJoystick), "QelInput::QelInput");
            // DirectInput counts the dead zone in ten-thousandths of the axis travel, so a setting
            // of 0.2 becomes 2000.
            DWORD scaledDeadZone = static_cast<DWORD>(deadZone * 10000);
            static constexpr const char* FAILURES[] = {"Error: Can't set range X.", "Error: Can't set range Y.",
                                                       "Error: Can't set deadzone X.", "Error: Can't set deadzone Y."};
            bool failed = false;
            // Steps 0 and 1 set the range of X and Y, steps 2 and 3 their dead zone, in the order
            // of FAILURES. The range of -1000 to 1000 puts the centre at 0, which update relies on
            // when it takes a direction from the sign alone.
            for (int i = 0; i < 4; ++i) {
                DWORD axis = i % 2 == 0 ? DIJOFS_X : DIJOFS_Y;
                HRESULT hr;
                if (i < 2) {
                    DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), axis, DIPH_BYOFFSET}, -1000, 1000};
                    hr = joystickDevice->SetProperty(DIPROP_RANGE, &range.diph);
                } else {
                    DIPROPDWORD zone{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), axis, DIPH_BYOFFSET}, scaledDeadZone};
                    hr = joystickDevice->SetProperty(DIPROP_DEADZONE, &zone.diph);
                }
                if (FAILED(hr)) {
                    logEvent("QelInput::QelInput", FAILURES[i]);
                    failed = true;
                }
            }
            // Without its range and dead zone the signs of the axes would mean nothing, so the
            // controller is given up instead of ending the program. The null pointer makes update
            // skip it.
            if (failed) {
                logEvent("QelInput::QelInput", "Joystick initialization failed. Removing joystick...");
                joystickDevice->Release();
                joystickDevice = nullptr;
            }
        }
    }
    logEvent("QelInput::QelInput", "Started.");
}

// Static because DirectInput takes a plain function; the input object comes back through context.
// A device that cannot be created is fatal.
BOOL QelInput::enumerateCallback(const DIDEVICEINSTANCEA* devInstance, void* context) {
    auto* u = static_cast<QelInput*>(context);
    check(u->dxInput->CreateDevice(devInstance->guidInstance, &u->joystickDevice, NULL),
          "u->dxInput->CreateDevice( devInstance->guidInstance, &u->joystickDevice, NULL )",
          "QelInput::enumerateCallback", __LINE__);
    logEvent("QelInput::enumerateCallback",
             format("Using joystick: %s (%s)", devInstance->tszInstanceName, devInstance->tszProductName));
    // Stopping here keeps the first controller; going on would overwrite joystickDevice and leak
    // the earlier device.
    return DIENUM_STOP;
}

// Each device is unacquired before its release, and the devices go before the DirectInput object
// that made them.
QelInput::~QelInput() {
    for (IDirectInputDevice8** device : {&keyboardDevice, &mouseDevice, &joystickDevice})
        if (*device) {
            (*device)->Unacquire();
            (*device)->Release();
            *device = nullptr;
        }
    if (dxInput) {
        dxInput->Release();
        dxInput = nullptr;
    }
}

// update clamps the pointer to clampRect, which starts as all zeros, so until the rectangle is set
// the pointer is held at (0, 0). Without graphics the screen counts as 640 x 480.
void QelInput::centreMouse() {
    QelGraphics* g = qel->pQelGraphics;
    int width = g ? g->logicalWidth : 640;
    int height = g ? g->logicalHeight : 480;
    mousePos = {static_cast<float>(width / 2), static_cast<float>(height / 2), 0};
    clampRect[0] = 0;
    clampRect[1] = 0;
    clampRect[2] = static_cast<float>(width);
    clampRect[3] = static_cast<float>(height);
}

// Must run once a frame and before the queries: a second run in the same frame would copy the new
// keys over prevKeys and lose their presses.
void QelInput::update() {
    // The timer stays at or below zero for one frame, the one in which getRepeatedKey may repeat,
    // and is wound up again in the next. With a rate of 0.25 and frames of 0.125 it goes 0.125, 0,
    // 0.125, 0, so every second frame repeats.
    if (repeatTimer <= 0)
        repeatTimer = repeatRate;
    repeatTimer -= qel->getFrameDelta();

    // The previous frame's copy is taken every frame, also without a
    // keyboard, so that a held controller button is not a new press each frame.
    std::memcpy(prevKeys, keys, sizeof keys);

    if (bTrackKeyboard && keyboardDevice) {
        // Only the 256 keyboard slots are read or cleared here; the controller slots above them
        // are written further down. After a failure the device is acquired, and its keys are seen
        // by a later update at the earliest.
        if (FAILED(keyboardDevice->GetDeviceState(256, keys))) {
            // Keys whose release this program will not see read as up.
            std::memset(keys, 0, 256);
            keyboardDevice->Acquire();
        }
        bool shift = isKeyDown(DIK_LSHIFT) || isKeyDown(DIK_RSHIFT);
        bool ctrl = isKeyDown(DIK_LCONTROL) || isKeyDown(DIK_RCONTROL);
        bool alt = isKeyDown(DIK_LMENU) || isKeyDown(DIK_RMENU);
        modifiers = modifierCode(shift, ctrl, alt);
    }

    // bMouseAcquired starts as true, so the first update already tries a read and acquires the
    // device if that fails.
    if (bTrackMouse && mouseDevice && bMouseAcquired) {
        prevMouseState = mouseState;
        if (SUCCEEDED(mouseDevice->GetDeviceState(sizeof(DIMOUSESTATE), &mouseState))) {
            // The swap works on a state just read, so it never undoes the swap of the frame
            // before. All later button tests see the swapped order.
            if (bSwapMouseButtons)
                std::swap(mouseState.rgbButtons[0], mouseState.rgbButtons[1]);
        } else {
            // No movement and no buttons from a read that failed.
            mouseState = DIMOUSESTATE{};
            mouseDevice->Acquire();
        }
        float s = static_cast<float>(sensitivity);
        float m = static_cast<float>(qel->hardwareMouseScaling);
        // The device counts y downwards and the pointer counts it upwards, hence the minus: with
        // both factors 1, an lY of 5 lowers mousePos.y by 5.
        mouseDelta = {static_cast<float>(mouseState.lX) * s * m, -static_cast<float>(mouseState.lY) * s * m,
                      static_cast<float>(mouseState.lZ) * s * m};
        mousePos.x += mouseDelta.x;
        mousePos.y += mouseDelta.y;
        mousePos.z += mouseDelta.z;
        bool fullScreen = qel->pQelGraphics && qel->pQelGraphics->bFullScreen;
        // Tested before the clamp, which would pull the pointer back inside and hide that it had
        // left. The release also needs the unclamped position to place the system cursor.
        if (!fullScreen && bReleaseMouseOnLeave &&
            (mousePos.x < clampRect[0] || mousePos.x > clampRect[2] || mousePos.y < clampRect[1] ||
             mousePos.y > clampRect[3]))
            acquireMouse(false, D3DXVECTOR3{0, 0, 0});
        // Only x and y are clamped; z, the wheel, goes on adding up.
        mousePos.x = std::min(std::max(mousePos.x, clampRect[0]), clampRect[2]);
        mousePos.y = std::min(std::max(mousePos.y, clampRect[1]), clampRect[3]);
    }

    if (bTrackJoystick && joystickDevice) {
        joystickDevice->Poll();
        if (FAILED(joystickDevice->GetDeviceState(sizeof(DIJOYSTATE), &joystickState))) {
            // An unplugged or unfocused controller holds nothing down.
            joystickState = DIJOYSTATE{};
            joystickDevice->Acquire();
        }
        // Inside the dead zone an axis reads 0, so neither of its two slots is set. A push to lX =
        // 400 sets only DIK_JOYRIGHT, a diagonal sets one slot of each axis.
        keys[DIK_JOYUP] = joystickState.lY < 0 ? 0x80 : 0;
        keys[DIK_JOYDOWN] = joystickState.lY > 0 ? 0x80 : 0;
        keys[DIK_JOYLEFT] = joystickState.lX < 0 ? 0x80 : 0;
        keys[DIK_JOYRIGHT] = joystickState.lX > 0 ? 0x80 : 0;
        // The 32 buttons already use the high bit for held, as the keys do, so they are copied
        // unchanged into slots 272 to 303.
        std::memcpy(keys + DIK_JOYBUTTON0, joystickState.rgbButtons, 32);
    }
}

// When several slots go down in one frame only the lowest is reported: 30 and 272 together give
// 30.
int QelInput::getNewKey() {
    for (int k = 0; k < NUMKEYS; ++k)
        if (isKeyPressedNow(k))
            return k;
    return 0;
}

// A new press takes over the repeat and waits repeatDelay; after that update's timer sets the
// pace. Ask every frame, since a repeat falls due for one frame only. If a second key is pressed
// and let go while the first is held, the first does not start repeating again.
int QelInput::getRepeatedKey() {
    int k = getNewKey();
    if (k != 0) {
        repeatKey = k;
        repeatTimer = repeatDelay;
        return k;
    }
    if (repeatKey != 0 && isKeyDown(repeatKey) && repeatTimer <= 0)
        return repeatKey;
    return 0;
}

int QelInput::keyToAscii(int slot) { return keyToAscii(slot, isKeyDown(DIK_LSHIFT) || isKeyDown(DIK_RSHIFT)); }

// Controller slots have no character, so 256 and above give 0. The key state handed to ToAscii is
// blank but for Shift, so Ctrl, Alt and Caps Lock have no effect.
int QelInput::keyToAscii(int slot, bool bShift) {
    if (slot <= 0 || slot >= 256)
        return 0;
    UINT vk = MapVirtualKeyA(static_cast<UINT>(slot), MAPVK_VSC_TO_VK);
    BYTE state[256] = {};
    if (bShift)
        state[VK_SHIFT] = 0xFF;
    WORD out = 0;
    // A negative result is a dead key, which gives no character alone; with a result of 2 the low
    // byte is the first of the two characters.
    if (ToAscii(vk, 0, state, &out, 0) >= 1)
        return out & 0xFF;
    return 0;
}

int QelInput::takeTypedCharacter() {
    if (!bTrackKeyboard || !keyboardDevice)
        return 0;
    // Each pass takes one key-down off the queue. One without a character is dropped and the next
    // is tried, so 0 means that the queue is empty or could not be read.
    for (;;) {
        DIKEYPRESS press{};
        DWORD count = 1;
        if (FAILED(keyboardDevice->GetKeyPresses(&press, &count)) || count == 0)
            return 0;
        if (int c = keyToAscii(press.key, press.bShift))
            return c;
    }
}

void QelInput::clearTypedCharacters() {
    if (keyboardDevice)
        keyboardDevice->FlushKeyPresses();
}

// Does nothing when the mouse is already in the wanted state. windowPos is used only when
// capturing.
void QelInput::acquireMouse(bool acquire, D3DXVECTOR3 windowPos) {
    if (!mouseDevice)
        return;
    QelGraphics* g = qel->pQelGraphics;
    float logicalW = g ? static_cast<float>(g->logicalWidth) : 640.0f;
    float logicalH = g ? static_cast<float>(g->logicalHeight) : 480.0f;
    // With no known screen size the logical size stands in, which makes the scale 1 and avoids a
    // division by zero.
    float screenW = g && g->screenWidth > 0 ? static_cast<float>(g->screenWidth) : logicalW;
    float screenH = g && g->screenHeight > 0 ? static_cast<float>(g->screenHeight) : logicalH;
    if (acquire) {
        if (bMouseAcquired)
            return;
        mouseDevice->Acquire();
        bMouseAcquired = true;
        mouseDelta = {0, 0, 0};
        if (windowPos.x != 0 || windowPos.y != 0 || windowPos.z != 0) {
            // From client pixels, y down, to logical units, y up: on a 1280 x 960 screen with a
            // 640 x 480 logical size, a click at (320, 240) gives x = 160 and y = (960 - 240) *
            // 0.5 = 360.
            mousePos.x = static_cast<float>(static_cast<int>(windowPos.x * (logicalW / screenW)));
            mousePos.y = static_cast<float>(static_cast<int>((screenH - windowPos.y) * (logicalH / screenH)));
            mousePos.z = 0;
        }
        return;
    }
    if (!bMouseAcquired)
        return;
    mouseDevice->Unacquire();
    bMouseAcquired = false;
    // update no longer writes the delta while the mouse is free, so the last movement would
    // otherwise stay in it.
    mouseDelta = {0, 0, 0};
    // Nothing is read while the mouse is free, so button records left here
    // would stand still: a click in the frame of the release would read as a
    // new click in every later frame.
    mouseState = DIMOUSESTATE{};
    prevMouseState = DIMOUSESTATE{};
    // The system cursor appears where the pointer left the screen, in client
    // pixels (the window frame lies outside the client area).
    float cx = mousePos.x * (screenW / logicalW);
    // The reverse of the capture: logical (160, 360) on the same screen gives (320, 960 - 720 =
    // 240).
    float cy = screenH - mousePos.y * (screenH / logicalH);
    setCursorClientPos(qel->hWindowHandle, cx, cy);
}

// The result is a reference, so a slot out of range needs a string that outlives the call.
const std::string& QelInput::keyName(int k) const {
    static const std::string none;
    return isKeySlot(k) ? keyNames[k] : none;
}

// DIMOUSESTATE holds four buttons, numbered 0 to 3; isMouseButtonPressedNow does not check the
// number.
bool QelInput::anyMouseClick() {
    for (int b = 0; b < 4; ++b)
        if (isMouseButtonPressedNow(b))
            return true;
    return false;
}
