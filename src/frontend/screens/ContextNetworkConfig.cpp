#include "frontend/screens/ContextNetworkConfig.h"

#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "frontend/global/Global.h"
#include "frontend/screens/ContextBackground.h"
#include "frontend/widgets/CountrySelector.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/MenuItemCloseButton.h"
#include "frontend/widgets/TextLabel.h"
#include "localisation/Language.h"

ContextNetworkConfig::ContextNetworkConfig() {
    bDeleteWhenPopped = true;
    pPreContext = global->menuBackground;

    Language* language = qel->pLanguage;
    float w = static_cast<float>(qel->pQelGraphics ? qel->pQelGraphics->logicalWidth / 2 : 320);
    float h = static_cast<float>(qel->pQelGraphics ? qel->pQelGraphics->logicalHeight / 2 : 240);

    auto* title =
        new TextLabel({0, h - 50, 0}, language->getString(StringId::NETCONFIGTITLE), global->fontLarge, 0xffffffffu);
    title->alignment |= FONT_ALIGN_VCENTER;
    addChild(title);
    addChild(new CountrySelector({112, 0, 0}, language->getString(StringId::SELECTYOURCOUNTRY),
                                 language->getString(StringId::SELECTYOURCOUNTRYHINT),
                                 &global->gameData.countryIndex));
    auto* cancel = new MenuItemCloseButton({100 - w, 50 - h, 0}, language->getString(StringId::CANCEL), "");
    cancel->setWidth(128);
    addChild(cancel);
    pFinishButton = new MenuItemButton({w - 100, 50 - h, 0}, language->getString(StringId::FINISH), "");
    pFinishButton->setWidth(128);
    addChild(pFinishButton);
}

ContextNetworkConfig::~ContextNetworkConfig() = default;

void ContextNetworkConfig::tickContents(double time, double dt) {
    Context::tickContents(time, dt);
    if (pFinishButton->takeClicked()) {
        bFinished = true;
        global->gameData.bNetworkWizardDone = true;
    }
}
