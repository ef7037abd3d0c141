/*
 * Builds a small menu of two buttons and turns their clicks into finish flags. Each tick runs the
 * base class first and then takes the clicks; the screen pops nothing itself, but marks contexts
 * as finished and leaves their removal to the stack.
 */
#include "game/scenes/ContextPause.h"

#include "engine/core/engine/Qel.h"
#include "frontend/screens/ContextBackground.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/CaptionPanel.h"
#include "frontend/widgets/MenuItemButton.h"
#include "game/core/GlobalGame.h"
#include "localisation/Language.h"

ContextPause::ContextPause() {
    // pauseGame keeps no pointer to the screen it makes, so the stack has to delete it.
    bDeleteWhenPopped = true;
    pPreContext = global->menuBackground;
    Language* language = qel->pLanguage;
    addChild(new CaptionPanel(D3DXVECTOR3{0, 0, 0}, language->getString(StringId::PAUSED), 256, 256));
    resumeButton = new MenuItemButton(D3DXVECTOR3{0, 0, 0}, language->getString(StringId::RESUME),
                                      language->getString(StringId::RESUMEHINT));
    addChild(resumeButton);
    quitButton = new MenuItemButton(D3DXVECTOR3{0, -40, 0}, language->getString(StringId::QUITGAME),
                                    language->getString(StringId::QUITGAMEHINT));
    quitButton->confirmText = language->getString(StringId::CONFIRM);
    addChild(quitButton);
}

ContextPause::~ContextPause() = default;

void ContextPause::tickContents(double t, double step) {
    Context::tickContents(t, step);
    if (resumeButton->takeClicked())
        bFinished = true;
    if (quitButton->takeClicked()) {
        bFinished = true;
        // Flagged in the same tick as the pause screen, so quitting does not drop the player back
        // into play.
        if (Context* game = gameGlobal()->pGame)
            game->bFinished = true;
    }
}

void ContextPause::pauseGame(Context* gameScreen) {
    ContextManager* manager = global->contextManager;
    if (manager->getTopContext() != gameScreen)
        return;
    manager->pushContext(new ContextPause());
}
