/*
 * Offers the country selector and marks the network wizard as done when Finish is pressed.
 */
#include "frontend/screens/ContextNetworkConfig.h"

#include "engine/core/engine/Qel.h"
#include "frontend/global/Global.h"
#include "frontend/widgets/CountrySelector.h"
#include "frontend/widgets/MenuItemButton.h"
#include "localisation/Language.h"

ContextNetworkConfig::ContextNetworkConfig() : ContextNetworkPage(StringId::NETCONFIGTITLE) {
    Language* language = qel->pLanguage;
    // The selector is handed the address of the record's own field, not a copy. Nothing here saves
    // the earlier value, so leaving by Cancel does not bring it back.
    addChild(new CountrySelector({112, 0, 0}, language->getString(StringId::SELECTYOURCOUNTRY),
                                 language->getString(StringId::SELECTYOURCOUNTRYHINT),
                                 &global->gameData.countryIndex));
    pFinishButton = addCancelAndAction(StringId::FINISH);
}

ContextNetworkConfig::~ContextNetworkConfig() = default;

void ContextNetworkConfig::tickContents(double time, double dt) {
    Context::tickContents(time, dt);
    if (pFinishButton->takeClicked()) {
        bFinished = true;
        // The next wizard reads this mark and then starts with its run-on-desktop choice switched
        // off.
        global->gameData.bNetworkWizardDone = true;
    }
}
