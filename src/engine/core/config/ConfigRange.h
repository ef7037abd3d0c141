#pragma once
// The numbers the program reads from the user's configuration file, each with
// the range in which the program works with it. The file is the user's to
// edit, so any text may stand there: a value that is not a number, not
// finite, or outside its range is replaced by the default (logged, and
// written back so the next save repairs the file). Every range holds every
// value the options pages and the auto-configuration store.
#include <string_view>

struct ConfigRange {
    enum Kind { INT, DOUBLE };

    const char* section;
    const char* key;
    Kind kind;
    double defaultValue;
    double lowest;
    double highest;
    // One value outside the range that keeps a meaning of its own, when
    // bHasExtra: -1 for a screen size, which stands for the desktop's.
    bool bHasExtra = false;
    double extra = 0;

    // True when value is inside the range (or the extra value).
    constexpr bool holds(double value) const {
        return (value >= lowest && value <= highest) || (bHasExtra && value == extra);
    }
};

// One row a key, in the order the services read them.
inline constexpr ConfigRange CONFIG_RANGES[] = {
    // A bit mask of the debugging aids (FRAME_DEBUG_*, RENDER_DEBUG_*).
    {"Qel", "debugLevel", ConfigRange::INT, 0, 0, 255},
    {"Qel", "debugCode", ConfigRange::INT, 1, 0, 99999},
    // Seconds; at 0 no screen would ever move, and long steps skip through walls.
    {"Qel", "maxFrameDuration", ConfigRange::DOUBLE, 0.05, 0.001, 1.0},
    // -1: not chosen yet; otherwise a language index.
    {"Qel", "defaultLanguage", ConfigRange::INT, -1, -1, 4},
    {"QelInput", "joystickDeadZone", ConfigRange::DOUBLE, 0.2, 0.0, 1.0},
    // Seconds.
    {"QelInput", "repeatRate", ConfigRange::DOUBLE, 0.1, 0.01, 10.0},
    {"QelInput", "repeatDelay", ConfigRange::DOUBLE, 0.25, 0.01, 10.0},
    // Pixels; the window and its back buffer are made at this size.
    {"QelGraphics", "screenWidth", ConfigRange::INT, 640, 64, 8192, true, -1},
    {"QelGraphics", "screenHeight", ConfigRange::INT, 480, 64, 8192, true, -1},
    // Fractions of a pixel; the auto-configuration finds values in -1..1.
    {"QelGraphics", "texelAlignment.x", ConfigRange::DOUBLE, 0.5, -1.0, 1.0},
    {"QelGraphics", "texelAlignment.y", ConfigRange::DOUBLE, -0.5, -1.0, 1.0},
    {"QelGraphics", "texelAlignment.z", ConfigRange::DOUBLE, 0.0, -1.0, 1.0},
    // Hz; the sound-quality setting stores 11025, 22050 or 44100.
    {"QelAudio", "frequency", ConfigRange::INT, 22050, 8000, 192000},
    {"QelAudio", "channels", ConfigRange::INT, 32, 1, 256},
    // Frames; added to a frame number, so it stays far from the int limit.
    {"FontQuad", "cacheTTLframes", ConfigRange::INT, 2, 0, 10000},
};

// The row of a key; null when the key has none.
constexpr const ConfigRange* findConfigRange(std::string_view section, std::string_view key) {
    for (const ConfigRange& row : CONFIG_RANGES)
        if (section == row.section && key == row.key)
            return &row;
    return nullptr;
}
