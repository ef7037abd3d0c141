/*
 * Builds the Gameplay page from one selector and two toggles, which are bound to global->gameData
 * through pointers to its fields.
 */
#include "frontend/screens/ContextOptionsGameplay.h"

#include "engine/core/engine/Qel.h"
#include "frontend/global/Global.h"
#include "frontend/screens/OptionsFrame.h"
#include "frontend/widgets/EnumSelector.h"
#include "frontend/widgets/ToggleItem.h"
#include "localisation/Language.h"

ContextOptionsGameplay::ContextOptionsGameplay() {
    // Deriving from Context directly, this page has to call setUp itself; pages built on
    // ContextSettingsPage get it from their base constructor.
    OptionsFrame::setUp(*this);
    Language* language = qel->pLanguage;
    GlobalData& data = global->gameData;
    OptionsFrame::addTitle(*this, StringId::GAMEPLAY);
    // Difficulty has two values, 0 and 1, with names from ENUMDIFFICULTY0 on.
    addChild(new EnumSelector(D3DXVECTOR3{75, 40, 0}, language->getString(StringId::DIFFICULTY), "", &data.difficulty,
                              0, 1, toIndex(StringId::ENUMDIFFICULTY0)));
    addChild(new ToggleItem(D3DXVECTOR3{0, 0, 0}, language->getString(StringId::SHAREDLIVES),
                            language->getString(StringId::SHAREDLIVESHINT), &data.bSharedLives));
    addChild(new ToggleItem(D3DXVECTOR3{0, -40, 0}, language->getString(StringId::ALLOWCHEATS),
                            language->getString(StringId::ALLOWCHEATSHINT), &data.bAllowCheats));
    OptionsFrame::addBack(*this);
}

ContextOptionsGameplay::~ContextOptionsGameplay() = default;
