#pragma once
// One wave's announcement: three lines of text with their blink styles and
// the sky's vertical speed while the wave runs. The play context keeps one
// record per wave number (entry 0 unused), filled once from the language
// current when the game is made, so a language change during a game leaves
// the announcements as they were.
#include "common/WaveCount.h"
#include "localisation/StringId.h"

#include <array>
#include <string>

struct WaveInfo {
    std::string name;
    std::string title;
    std::string subtitle;
    int nameStyle = 0;
    int titleStyle = 0;
    int subtitleStyle = 0;
    int skySpeed = -1;
};

constexpr int WAVES_PER_SYSTEM = 10;
constexpr int NUMSYSTEMS = 11;

using WaveTable = std::array<WaveInfo, NUMWAVES + 1>;

// The whole table in the current language: record i for wave i = 1..110.
WaveTable buildWaveTable();

// A rule of the table of titles: the first row whose stage and system test
// both match a wave gives its title, subtitle, styles and sky speed.
struct WaveTextRule {
    static constexpr int ANY = -1;
    static constexpr int KEEP = 0; // skySpeed: the stage's own speed
    int stage;
    int minSystem;
    int maxSystem;
    int systemMod5; // ANY or the system's remainder by 5
    int parity;     // ANY, 0 even systems, 1 odd systems
    StringId title;
    StringId subtitle; // NO_SUBTITLE for none
    int titleStyle;
    int subtitleStyle;
    int skySpeed;

    bool matches(int stage, int system) const;
};

constexpr StringId NO_SUBTITLE = StringId::STRING_NULL;
