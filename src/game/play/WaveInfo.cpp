/*
 * Builds the announcement table by splitting each wave number into a stage and a system and
 * looking the pair up in an ordered list of rules. buildWaveTable() fills in defaults first, then
 * findRule() walks WAVE_TEXTS from the top and the first row whose matches() holds overwrites
 * them. The outcome therefore depends on row order, and qel->pLanguage must be set before the
 * call, because the texts are fetched through it.
 */
#include "game/play/WaveInfo.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "localisation/Language.h"

namespace {

using S = StringId;
constexpr int ANY = WaveTextRule::ANY;
// Zero can serve as the marker because the stages' own speeds run from -1 to -10; a row therefore
// cannot ask for a sky that stands still.
constexpr int KEEP = WaveTextRule::KEEP;

// More specific rows come before the general row of their stage.
constexpr WaveTextRule WAVE_TEXTS[] = {
    // stage, systems, mod 5, parity, title, subtitle, title style, subtitle style, sky
    // The asteroid belt.
    {0, 5, 5, ANY, ANY, S::WAVE50, S::WAVE50B, 0, 2, KEEP},
    {1, 5, 5, ANY, ANY, S::WAVE51, NO_SUBTITLE, 0, 0, KEEP},
    {2, 5, 5, ANY, ANY, S::WAVE52, NO_SUBTITLE, 0, 0, KEEP},
    {3, 5, 5, ANY, ANY, S::WAVE53, NO_SUBTITLE, 0, 0, KEEP},
    {4, 5, 5, ANY, ANY, S::WAVE54, NO_SUBTITLE, 0, 0, KEEP},
    {5, 5, 5, ANY, ANY, S::WAVE55, NO_SUBTITLE, 0, 0, KEEP},
    {6, 5, 5, ANY, ANY, S::WAVE56, NO_SUBTITLE, 0, 0, KEEP},
    {7, 5, 5, ANY, ANY, S::WAVE57, NO_SUBTITLE, 0, 0, KEEP},
    {8, 5, 5, ANY, ANY, S::WAVE58, NO_SUBTITLE, 0, 0, KEEP},
    {9, 5, 5, ANY, ANY, S::WAVE59, S::WAVE59B, 0, 0, KEEP},
    // Every other system.
    {0, 0, 0, ANY, ANY, S::WAVE00, NO_SUBTITLE, 0, 0, KEEP},
    {0, 0, 10, ANY, ANY, S::WAVEX0, NO_SUBTITLE, 0, 0, KEEP},
    {1, 0, 10, ANY, ANY, S::WAVEX1, NO_SUBTITLE, 0, 0, KEEP},
    {2, 0, 10, ANY, ANY, S::WAVEX2, NO_SUBTITLE, 0, 0, KEEP},
    {3, 0, 10, ANY, ANY, S::WAVEX3, S::WAVEX3B, 0, 2, KEEP},
    {4, 0, 10, 0, ANY, S::WAVE04, NO_SUBTITLE, 0, 0, KEEP},
    {4, 0, 10, 1, ANY, S::WAVE14, NO_SUBTITLE, 0, 0, KEEP},
    {4, 0, 5, 2, ANY, S::WAVE24, S::WAVE24B, 0, 0, KEEP},
    {4, 6, 10, 2, ANY, S::WAVE74, S::WAVE74B, 0, 0, KEEP},
    {4, 0, 10, 3, ANY, S::WAVE34, S::WAVE34B, 0, 2, KEEP},
    {4, 0, 10, 4, ANY, S::WAVE44, S::WAVE44B, 2, 0, KEEP},
    {5, 0, 10, 0, ANY, S::WAVE05, NO_SUBTITLE, 0, 0, KEEP},
    {5, 0, 10, 1, ANY, S::WAVE15, S::WAVE15B, 0, 2, KEEP},
    {5, 0, 5, 2, ANY, S::WAVE25, NO_SUBTITLE, 0, 0, KEEP},
    {5, 6, 10, 2, ANY, S::WAVE75, NO_SUBTITLE, 0, 0, KEEP},
    {5, 0, 10, 3, ANY, S::WAVE35, NO_SUBTITLE, 0, 0, KEEP},
    {5, 0, 10, 4, ANY, S::WAVE45, NO_SUBTITLE, 0, 0, KEEP},
    {6, 0, 10, 0, ANY, S::WAVE06, NO_SUBTITLE, 0, 0, KEEP},
    {6, 0, 10, 1, ANY, S::WAVE16, S::WAVE16B, 2, 0, KEEP},
    {6, 0, 5, 2, ANY, S::WAVE26, NO_SUBTITLE, 0, 0, KEEP},
    {6, 6, 10, 2, ANY, S::WAVE76, NO_SUBTITLE, 0, 0, KEEP},
    {6, 0, 10, 3, ANY, S::WAVE36, NO_SUBTITLE, 0, 0, KEEP},
    {6, 0, 10, 4, ANY, S::WAVE46, NO_SUBTITLE, 0, 0, KEEP},
    {7, 0, 10, ANY, ANY, S::WAVEX7, S::WAVEX7B, 0, 0, KEEP},
    {8, 0, 10, ANY, ANY, S::WAVEX8, NO_SUBTITLE, 0, 0, KEEP},
    {9, 3, 3, ANY, ANY, S::WAVE39, S::WAVE39B, 0, 1, -1},
    {9, 6, 6, ANY, ANY, S::WAVE69, S::WAVE39B, 0, 0, -1},
    {9, 10, 10, ANY, ANY, S::WAVE109, S::WAVE109B, 0, 1, -1},
    {9, 0, 10, ANY, 0, S::WAVEX9EVEN, NO_SUBTITLE, 0, 0, -1},
    {9, 0, 10, ANY, 1, S::WAVEX9ODD, NO_SUBTITLE, 0, 0, -1},
};

// Returns null when no row fits, which leaves the caller's defaults in place. Stage 0 of system 0
// fits two rows and gets WAVE00 only because that row stands above the WAVEX0 one.
const WaveTextRule* findRule(int stage, int system) {
    for (const WaveTextRule& rule : WAVE_TEXTS)
        if (rule.matches(stage, system))
            return &rule;
    return nullptr;
}

} // namespace

// Systems 2 and 7 both leave remainder 2, so the system range has to tell them apart: wave 75
// (stage 4, system 7) fails the 0 to 5 row and takes WAVE74.
bool WaveTextRule::matches(int waveStage, int waveSystem) const {
    return stage == waveStage && waveSystem >= minSystem && waveSystem <= maxSystem &&
           (systemMod5 == ANY || waveSystem % 5 == systemMod5) && (parity == ANY || waveSystem % 2 == parity);
}

WaveTable buildWaveTable() {
    Language* language = qel->pLanguage;
    WaveTable waves;
    for (int i = 1; i <= NUMWAVES; ++i) {
        // Waves count from 1, so one is taken off before dividing: wave 110 becomes stage 9 of
        // system 10, not stage 0 of system 11.
        int stage = (i - 1) % WAVES_PER_SYSTEM;
        int system = (i - 1) / WAVES_PER_SYSTEM;
        WaveInfo& wave = waves[i];
        wave.name = format("%s %d", language->getString(StringId::WAVEDEFAULT), i);
        wave.title = language->getString(StringId::WAVEDEFAULTB);
        // The default grows with the stage, so stage 4 gets -5; the stage 9 rows replace its -10
        // with -1.
        wave.skySpeed = -(stage + 1);
        if (const WaveTextRule* rule = findRule(stage, system)) {
            wave.title = language->getString(rule->title);
            if (rule->subtitle != NO_SUBTITLE)
                wave.subtitle = language->getString(rule->subtitle);
            wave.titleStyle = rule->titleStyle;
            wave.subtitleStyle = rule->subtitleStyle;
            if (rule->skySpeed != KEEP)
                wave.skySpeed = rule->skySpeed;
        }
    }
    return waves;
}
