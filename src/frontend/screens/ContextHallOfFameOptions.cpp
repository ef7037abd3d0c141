/*
 * Offers the actions on the high-score table: viewing the worldwide list, uploading and resetting.
 * The constructor lays out the buttons, and tickContents polls only the upload and reset buttons,
 * because the link button is given its address and the OK button needs no handling here. A reset
 * changes the shared data in global directly, whereas an upload is left to a screen pushed on the
 * stack.
 */
#include "frontend/screens/ContextHallOfFameOptions.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/global/WebLinks.h"
#include "frontend/screens/ContextBackground.h"
#include "frontend/screens/ContextNetworkWizard.h"
#include "frontend/screens/ContextUploadScores.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/MenuItemCloseButton.h"
#include "frontend/widgets/TextLabel.h"
#include "frontend/widgets/UrlButton.h"
#include "localisation/Language.h"

ContextHallOfFameOptions::ContextHallOfFameOptions() {
    bDeleteWhenPopped = true;
    pPreContext = global->menuBackground;

    Language* language = qel->pLanguage;
    // Half the logical height, 240 without a graphics service. That puts the title at y 190 and
    // the OK button at -190, with the other buttons between them.
    int h = qel->pQelGraphics ? qel->pQelGraphics->logicalHeight / 2 : 240;

    auto* title = new TextLabel({0, static_cast<float>(h - 50), 0}, language->getString(StringId::HIGHSCOREOPTIONS),
                                global->fontLarge, 0xffffffffu);
    title->alignment |= FONT_ALIGN_VCENTER;
    addChild(title);
    auto* ok = new MenuItemCloseButton({0, static_cast<float>(50 - h), 0}, language->getString(StringId::OK), "");
    ok->setWidth(128);
    addChild(ok);
    auto* worldWide = new UrlButton({0, 80, 0}, language->getString(StringId::WORLDWIDESCORES),
                                    language->getString(StringId::WORLDWIDESCORESHINT));
    // The address is set after construction because the constructor's arguments are only the
    // position and the two texts.
    worldWide->url = WebLinks::getServerLink("/qzr/highscoretable.php");
    addChild(worldWide);
    pUploadButton = new MenuItemButton({0, 40, 0}, language->getString(StringId::UPLOADSCORES),
                                       language->getString(StringId::UPLOADSCORESHINT));
    addChild(pUploadButton);
    pResetButton = new MenuItemButton({0, -40, 0}, language->getString(StringId::RESETSCORES),
                                      language->getString(StringId::RESETSCORESHINT));
    // The tick resets the table as soon as takeClicked reports a click and asks nothing itself, so
    // any confirmation has to come from the button.
    pResetButton->confirmText = language->getString(StringId::CONFIRM);
    addChild(pResetButton);
}

ContextHallOfFameOptions::~ContextHallOfFameOptions() = default;

void ContextHallOfFameOptions::tickContents(double time, double dt) {
    Context::tickContents(time, dt);
    // Runs after the children's tick, so a click they register in this frame is acted on at once.
    if (pResetButton->takeClicked()) {
        static_cast<Sound*>(qel->pResourceManager->find("pop", true))->play();
        global->gameData.resetHighscores();
        // The slot refers to a row of the table just discarded. Left as it was, the Hall of Fame
        // would go on pulsing a row that no longer holds the last game's score.
        global->profiles.highlightSlot = -1;
    }
    // The upload needs the network wizard to have run once; until then the
    // button opens the wizard.
    if (pUploadButton->takeClicked()) {
        // The flag is read at the click, so once the wizard has set it the next click on the same
        // button opens the upload. The wizard does not lead on to the upload from here; the player
        // has to press the button again.
        if (global->gameData.bNetworkWizardDone)
            global->contextManager->pushContext(new ContextUploadScores());
        else
            global->contextManager->pushContext(new ContextNetworkWizard());
    }
}
