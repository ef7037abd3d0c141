/*
 * Builds the common parts of the option screens from static helpers that keep no state of their
 * own. A page passes its screen to setUp for the flags and the background, and to the add
 * functions for widgets, which are placed from the screen's edges and added as children. Texts
 * come from qel->pLanguage, fonts and key bindings from global, so both must be ready before a
 * page is built.
 */
#include "frontend/screens/OptionsFrame.h"

#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/screens/ContextBackground.h"
#include "frontend/widgets/KeyBindingItem.h"
#include "frontend/widgets/MenuItemCloseButton.h"
#include "frontend/widgets/TextLabel.h"
#include "localisation/Language.h"

namespace {

constexpr float TITLE_BELOW_TOP = 50.0f;
constexpr float BOTTOM_ROW_ABOVE_BOTTOM = 50.0f;
constexpr float BACK_FROM_LEFT = 100.0f;
constexpr int CORNER_BUTTON_WIDTH = 128;
constexpr int BINDING_WIDTH = 192;

// The actions' indices in GlobalData::keyBindings.
constexpr int ACTION_LEFT = 0;
constexpr int ACTION_RIGHT = 1;
constexpr int ACTION_UP = 2;
constexpr int ACTION_DOWN = 3;
constexpr int ACTION_BOMB = 5;

struct BindingRow {
    StringId caption;
    int action;
    float y;
};

// Rows run from the top of the screen down, y being up; their order here is the order in which the
// items are added.
constexpr BindingRow BINDING_ROWS[] = {
    {StringId::CONTROLSUP, ACTION_UP, 120},
    {StringId::CONTROLSDOWN, ACTION_DOWN, 80},
    {StringId::CONTROLSLEFT, ACTION_LEFT, 40},
    {StringId::CONTROLSRIGHT, ACTION_RIGHT, 0},
    {StringId::CONTROLSFIRE, GlobalData::ACTION_FIRE, -40},
    {StringId::CONTROLSALTFIRE, ACTION_BOMB, -80},
};

} // namespace

// Without graphics the size falls back to 640 by 480, so layout still works and gives half sizes
// of 320 and 240.
int OptionsFrame::halfWidth() { return (qel->pQelGraphics ? qel->pQelGraphics->logicalWidth : 640) / 2; }

int OptionsFrame::halfHeight() { return (qel->pQelGraphics ? qel->pQelGraphics->logicalHeight : 480) / 2; }

void OptionsFrame::setUp(Context& screen) {
    screen.bDeleteWhenPopped = true;
    screen.bEscapeCloses = true;
    screen.pPreContext = global->menuBackground;
}

TextLabel* OptionsFrame::addTitle(Context& screen, StringId title) {
    D3DXVECTOR3 at{0, static_cast<float>(halfHeight()) - TITLE_BELOW_TOP, 0};
    auto* label = new TextLabel(at, qel->pLanguage->getString(title), global->fontLarge, UColor(0xffffffffu));
    // Or-ed in, so that the alignment the label already has is kept.
    label->alignment |= FONT_ALIGN_VCENTER;
    screen.addChild(label);
    return label;
}

D3DXVECTOR3 OptionsFrame::bottomRow(float x) {
    return D3DXVECTOR3{x, BOTTOM_ROW_ABOVE_BOTTOM - static_cast<float>(halfHeight()), 0};
}

MenuItemCloseButton* OptionsFrame::addBack(Context& screen) {
    // On a 640 by 480 screen this is (100 - 320, 50 - 240) = (-220, -190).
    auto* back = new MenuItemCloseButton(bottomRow(BACK_FROM_LEFT - static_cast<float>(halfWidth())),
                                         qel->pLanguage->getString(StringId::BACK), "");
    back->setWidth(CORNER_BUTTON_WIDTH);
    screen.addChild(back);
    return back;
}

void OptionsFrame::addKeyBindings(Context& screen, int player) {
    Language* language = qel->pLanguage;
    for (const BindingRow& row : BINDING_ROWS) {
        // The item gets the address of the player's slot in gameData, not a copy of the key. The
        // player index is not checked here, so the caller must pass 0 or 1.
        auto* item = new KeyBindingItem(D3DXVECTOR3{0, row.y, 0}, language->getString(row.caption),
                                        language->getString(StringId::CONTROLSHINT),
                                        &global->gameData.keyBindings[row.action][player]);
        item->setWidth(BINDING_WIDTH);
        item->captionLocation = 4;
        screen.addChild(item);
    }
}
