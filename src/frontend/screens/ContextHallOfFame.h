#pragma once
// The Hall of Fame: the ten rows of the persistent high-score table (name,
// wave, score), with the row the last game marked (the profiles'
// highlightSlot) pulsing between two greens, an OK button and a "More
// options..." button that opens ContextHallOfFameOptions. Over the shared
// menu background; Escape closes it; deleted when popped.
#include "engine/core/engine/Context.h"
#include "engine/core/objects/UColor.h"

class MenuItemButton;

class ContextHallOfFame : public Context {
public:
    ContextHallOfFame();
    ~ContextHallOfFame() override;

    // The children, the highlight's pulse by the screen's clock, and the
    // options button.
    void tickContents(double time, double dt) override;
    // The children, then the ten rows.
    void renderContents() override;

    // The columns of the rows: the name starts at NAME_X, the wave ends at
    // WAVE_X and the score at SCORE_X.
    static constexpr float NAME_X = -250.0f;
    static constexpr float WAVE_X = 100.0f;
    static constexpr float SCORE_X = 250.0f;

    UColor highlightColor{0xffffffffu};
    MenuItemButton* pOptionsButton = nullptr; // child
};
