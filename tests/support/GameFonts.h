#pragma once
// The four fonts of the front end by name, as the loader stores them in the
// global object, and the ink of white text on black in a back buffer: a
// pixel at least as bright as the faintest coverage a player reads.
#include "frontend/global/Global.h"

#include <cstdint>

class FontQuad;

namespace testsupport {

inline bool isTextInk(std::uint32_t argb) {
    return ((argb >> 8) & 0xFF) >= 0x60;
}

struct NamedFont {
    const char* name;
    FontQuad* Global::*font;
};

inline const NamedFont GAME_FONTS[] = {
    {"tiny", &Global::fontTiny},
    {"small", &Global::fontSmall},
    {"medium", &Global::fontMedium},
    {"large", &Global::fontLarge},
};

} // namespace testsupport
