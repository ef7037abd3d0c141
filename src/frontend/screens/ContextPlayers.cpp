/*
 * Shows the profile list as a dialog and edits it through global->profiles, which holds the names
 * and the current index; no copy is kept here. A tick sets the button limits from the present
 * count, runs the children, acts on Add or Delete, and then tests a mouse click against the rows.
 * renderContents draws the rows from the same ROW constants as the click test, so a change of
 * layout reaches both.
 */
#include "frontend/screens/ContextPlayers.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/screens/ContextEnterName.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/CaptionPanel.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/MenuItemCloseButton.h"
#include "localisation/Language.h"

#include <cstring>
#include <string>

namespace {

// Add is offered below this many profiles, Delete above MIN_PROFILES.
constexpr int MAX_ADDED_PROFILES = 8;
constexpr int MIN_PROFILES = 1;
constexpr int BUTTON_WIDTH = 160;
constexpr float BUTTON_Y = -128.0f;
// Row i covers y in (ROW_BOTTOM - 30 i, ROW_BOTTOM + 30 - 30 i] and x in
// [ROW_LEFT, ROW_RIGHT).
constexpr float ROW_BOTTOM = 120.0f;
constexpr float ROW_HEIGHT = 30.0f;
constexpr float ROW_LEFT = -150.0f;
constexpr float ROW_RIGHT = 150.0f;
constexpr float MARKER_X = -160.0f;
constexpr UColor CURRENT_COLOR = 0xffffffffu;
constexpr UColor OTHER_COLOR = 0xff80c0ffu;
// The font's current-profile marker.
constexpr const char* MARKER = "\x01";

// A disabled button does not take the click, so a row lying under it can still be picked.
bool takesClick(const MenuItemButton* button) { return button->bHover && !button->bDisabled; }

} // namespace

ContextPlayers::ContextPlayers() {
    bDeleteWhenPopped = true;
    Language* language = qel->pLanguage;
    addChild(new CaptionPanel({0, 0, 0}, language->getString(StringId::PLAYERS), 630, 384));
    pAddButton = new MenuItemButton({-160, BUTTON_Y, 0}, language->getString(StringId::ADDPLAYER), "");
    pAddButton->setWidth(BUTTON_WIDTH);
    addChild(pAddButton);
    pDeleteButton = new MenuItemButton({0, BUTTON_Y, 0}, language->getString(StringId::DELETEPLAYER), "");
    pDeleteButton->setWidth(BUTTON_WIDTH);
    pDeleteButton->confirmText = language->getString(StringId::CONFIRM);
    addChild(pDeleteButton);
    pDoneButton = new MenuItemCloseButton({160, BUTTON_Y, 0}, language->getString(StringId::DONE), "");
    pDoneButton->setWidth(BUTTON_WIDTH);
    addChild(pDoneButton);
    static_cast<Sound*>(qel->pResourceManager->find("pop", true))->play();
}

ContextPlayers::~ContextPlayers() = default;

void ContextPlayers::tickContents(double time, double dt) {
    ProfileManager& profiles = global->profiles;
    int count = profiles.countProfiles();
    // Both limits are set before the children tick, so the buttons meet this tick's click with a
    // state that matches the present count.
    pAddButton->bDisabled = count >= MAX_ADDED_PROFILES;
    pDeleteButton->bDisabled = count <= MIN_PROFILES;

    Context::tickContents(time, dt);

    if (pAddButton->takeClicked())
        global->contextManager->pushContext(new ContextEnterName(true));
    else if (pDeleteButton->takeClicked())
        profiles.deleteProfile(profiles.currentProfile);

    QelInput* input = qel->pQelInput;
    if (!input || !input->anyMouseClick())
        return;
    if (takesClick(pAddButton) || takesClick(pDeleteButton) || takesClick(pDoneButton))
        return;
    float x = pointerWorld.x;
    float y = pointerWorld.y;
    // The count is read afresh, because Delete may have shortened the list earlier in this tick.
    for (int i = 0; i < profiles.countProfiles(); ++i) {
        // Row 0 covers 120 < y <= 150 and row 1 covers 90 < y <= 120, so a click at y = 120
        // belongs to row 1. The ranges do not overlap, so at most one row matches although the
        // loop runs on.
        float bottom = ROW_BOTTOM - ROW_HEIGHT * static_cast<float>(i);
        if (y > bottom && y <= bottom + ROW_HEIGHT && x >= ROW_LEFT && x < ROW_RIGHT) {
            profiles.currentProfile = i;
            // The call carries no index, so currentProfile has to be set before it.
            profiles.onCurrentProfileChanged();
        }
    }
}

void ContextPlayers::renderContents() {
    // The screen below is drawn first so that the dialog lands on top of it. The cast gives null
    // when the previous link is no Context, and then nothing is drawn beneath.
    if (auto* below = dynamic_cast<Context*>(static_cast<BasicLink*>(prev)))
        below->renderFrame();
    Context::renderContents();

    const ProfileManager& profiles = global->profiles;
    FontQuad* font = global->fontMedium;
    int count = profiles.countProfiles();
    // The second bound keeps the index inside the profiles array whatever the count is.
    for (int i = 0; i < count && i < ProfileManager::MAXPROFILES; ++i) {
        // Half a row above the row's bottom: 120 + 15 = 135 for row 0 and 105 for row 1, the
        // middle of the range the click test uses.
        float middle = ROW_BOTTOM + ROW_HEIGHT / 2 - ROW_HEIGHT * static_cast<float>(i);
        const char* name = profiles.profiles[i].name;
        // strnlen stops at the end of the array, so a name that fills it without a terminating
        // zero is still read within bounds.
        std::string text(name, strnlen(name, sizeof profiles.profiles[i].name));
        bool bCurrent = i == profiles.currentProfile;
        font->print(ROW_LEFT, middle, 0, bCurrent ? CURRENT_COLOR : OTHER_COLOR, FONT_ALIGN_LEFT | FONT_ALIGN_VCENTER,
                    text);
        if (bCurrent)
            font->print(MARKER_X, middle, 0, CURRENT_COLOR, FONT_ALIGN_CENTER | FONT_ALIGN_VCENTER, MARKER);
    }
}
