/*
 * Shows the high-score table by printing it straight from global->gameData each frame, on top of
 * the child widgets. Nothing is cached, so a table reset in the options screen shows at the next
 * drawing. The tick computes the pulse colour that the rendering then gives to the marked row.
 */
#include "frontend/screens/ContextHallOfFame.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/screens/ContextBackground.h"
#include "frontend/screens/ContextHallOfFameOptions.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/MenuItemCloseButton.h"
#include "frontend/widgets/TextLabel.h"
#include "localisation/Language.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr UColor PULSE_LOW = 0xff80ff00u;
constexpr UColor PULSE_HIGH = 0xffc0ff80u;
constexpr UColor ROW_COLOR = 0xffffffffu;
constexpr float FIRST_ROW_Y = 150.0f;
constexpr float ROW_STEP = 30.0f;

} // namespace

ContextHallOfFame::ContextHallOfFame() {
    bDeleteWhenPopped = true;
    pPreContext = global->menuBackground;

    Language* language = qel->pLanguage;
    // Half the logical size, as positions count from the centre. With 320 and 240 the title sits
    // at y 190, the OK button at (-220, -190) and the options button at (172, -190).
    int w = qel->pQelGraphics ? qel->pQelGraphics->logicalWidth / 2 : 320;
    int h = qel->pQelGraphics ? qel->pQelGraphics->logicalHeight / 2 : 240;

    auto* title = new TextLabel({0, static_cast<float>(h - 50), 0}, language->getString(StringId::HIGHSCORES),
                                global->fontLarge, 0xffffffffu);
    title->alignment |= FONT_ALIGN_VCENTER;
    addChild(title);
    auto* ok = new MenuItemCloseButton({static_cast<float>(100 - w), static_cast<float>(50 - h), 0},
                                       language->getString(StringId::OK), "");
    ok->setWidth(128);
    addChild(ok);
    pOptionsButton = new MenuItemButton({static_cast<float>(w - 148), static_cast<float>(50 - h), 0},
                                        language->getString(StringId::HIGHSCOREOPTIONSDOTS), "");
    addChild(pOptionsButton);
}

ContextHallOfFame::~ContextHallOfFame() = default;

void ContextHallOfFame::tickContents(double t, double step) {
    Context::tickContents(t, step);
    // The sine runs from -1 to 1 and is moved into 0 to 1 for the blend. At 16 radians a second
    // one pulse takes about 0.39 seconds.
    highlightColor = UColor::lerp(PULSE_LOW, PULSE_HIGH, static_cast<float>(std::sin(16.0 * time) * 0.5 + 0.5));
    if (pOptionsButton->takeClicked())
        global->contextManager->pushContext(new ContextHallOfFameOptions());
}

void ContextHallOfFame::renderContents() {
    Context::renderContents();
    FontQuad* font = global->fontMedium;
    const GlobalData& data = global->gameData;
    for (int i = 0; i < GlobalData::HIGHSCORES; ++i) {
        const HighscoreEntry& row = data.highscores[i];
        // Rows go downwards from the top: row 0 is at 150, row 1 at 120 and row 9 at -120.
        float y = FIRST_ROW_Y - ROW_STEP * static_cast<float>(i);
        // A highlightSlot of -1, as the reset in the options screen leaves it, matches no row, so
        // all are drawn white.
        UColor colour = i == global->profiles.highlightSlot ? highlightColor : ROW_COLOR;
        // The name field may come from a file without its terminator.
        std::string name(row.name, strnlen(row.name, sizeof row.name));
        // A row without a name prints "..." in its place, while its wave and score are still
        // printed.
        font->print(NAME_X, y, 0, colour, FONT_ALIGN_LEFT, name.empty() ? "..." : name);
        font->print(WAVE_X, y, 0, colour, FONT_ALIGN_RIGHT, format("%d", row.wave));
        font->print(SCORE_X, y, 0, colour, FONT_ALIGN_RIGHT, Global::formatNumber(row.score));
    }
}
