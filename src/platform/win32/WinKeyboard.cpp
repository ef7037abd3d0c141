/*
 * Turns key codes into cp1252 characters in two steps. MapVirtualKeyA takes a DirectInput scan
 * code to the unshifted SDL keycode of the current layout, and ToAscii takes such a keycode,
 * applies Shift and converts the result through toCodePage1252. The tables are constant and no
 * state is kept between calls.
 */
#include "platform/win32/WinKeyboard.h"

#include "platform/dinput8/DInput.h"

#include <SDL2/SDL.h>


namespace {
// Shifted characters of the unshifted ASCII symbols, as a PC layout gives them.
constexpr struct {
    char plain, shifted;
} SHIFTED[] = {
    {'1', '!'}, {'2', '@'}, {'3', '#'}, {'4', '$'}, {'5', '%'}, {'6', '^'}, {'7', '&'}, {'8', '*'},
    {'9', '('}, {'0', ')'}, {'-', '_'}, {'=', '+'}, {'[', '{'}, {']', '}'}, {'\\', '|'}, {';', ':'},
    {'\'', '"'}, {',', '<'}, {'.', '>'}, {'/', '?'}, {'`', '~'},
};

// cp1252 bytes of the code points above 0xFF that it carries.
constexpr struct {
    unsigned code;
    BYTE byte;
} CP1252[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

// Upper case of the Latin letters cp1252 carries (the C locale knows only ASCII).
unsigned upperLatin(unsigned code) {
    // These letters lie 0x20 above their capitals, so 0xE9 becomes 0xC9; 0xF7 is the division sign
    // and has no capital.
    if (code >= 0xE0 && code <= 0xFE && code != 0xF7)
        return code - 0x20;
    switch (code) {
    case 0xFF:
        return 0x178;
    case 0x153:
        return 0x152;
    case 0x161:
        return 0x160;
    case 0x17E:
        return 0x17D;
    default:
        return code;
    }
}

} // namespace

int toCodePage1252(unsigned codePoint) {
    // ASCII and 0xA0 to 0xFF have the same value in cp1252; 0x80 to 0x9F do not, so they fall
    // through to the table and end as -1.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    for (const auto& c : CP1252)
        if (c.code == codePoint)
            return c.byte;
    return -1;
}

UINT MapVirtualKeyA(UINT code, UINT mapType) {
    if (mapType != MAPVK_VSC_TO_VK)
        return 0;
    int sdl = sdlScancodeFromDik(static_cast<int>(code));
    if (sdl == SDL_SCANCODE_UNKNOWN)
        return 0;
    SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sdl));
    // Keycodes with the mask bit stand for keys without a character, such as the arrows.
    if (key == SDLK_UNKNOWN || (key & SDLK_SCANCODE_MASK))
        return 0;
    return static_cast<UINT>(key);
}

int ToAscii(UINT virtualKey, UINT, const BYTE* keyState, WORD* out, UINT) {
    // Delete is 0x7F and would otherwise pass as an ASCII character.
    if (!out || virtualKey == 0 || virtualKey == SDLK_DELETE)
        return 0;
    bool shift = keyState && (keyState[VK_SHIFT] & 0x80);
    unsigned code = virtualKey;
    if (shift) {
        if (code >= 'a' && code <= 'z') {
            code = code - 'a' + 'A';
        } else if (code < 0x80) {
            // No shifted character is also a plain one in the table, so running on after a hit
            // cannot replace the code twice.
            for (const auto& s : SHIFTED)
                if (static_cast<unsigned>(s.plain) == code)
                    code = static_cast<unsigned char>(s.shifted);
        } else {
            // Capitals are found before the code page conversion: 0x17E becomes 0x17D here and
            // then byte 0x8E.
            code = upperLatin(code);
        }
    }
    int byte = toCodePage1252(code);
    if (byte <= 0)
        return 0;
    *out = static_cast<WORD>(byte);
    return 1;
}
