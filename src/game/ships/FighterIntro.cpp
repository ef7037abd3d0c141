/*
 * A small state machine: waiting, joining, leaving. update() watches the input while waiting, and
 * onStateChange() does the work of each transition. Joining registers the player at once and
 * schedules leaving, which starts the flight. The mover's event at the end of that flight finishes
 * the top screen.
 */
#include "game/ships/FighterIntro.h"
#include "game/core/Angles.h"

#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/stack/ContextManager.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/effects/Smoke.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/ships/Ship.h"

namespace {

constexpr int MOUSE_FIRE = 0;
constexpr double TAKE_OFF_DELAY = 1.0;

} // namespace

FighterIntro::FighterIntro(int player) : playerIndex(player) {
    PathMover::speed = 7.0;
    for (EngineFlame& flame : flames)
        flame.bEnabled = false;
    // Player 0 waits at x 214, player 1 at 427.
    Enemy::setPosition(HOME_SPACING * player + HOME_X, HOME_Y);
    changeState(STATE_WAITING, 0.0);
}

FighterIntro::~FighterIntro() = default;

void FighterIntro::update() {
    Fighter::update();
    GlobalGame* global = gameGlobal();
    double px = SpriteObject::x;
    double py = SpriteObject::y;
    if (state == STATE_WAITING) {
        const QelInput* input = qel->pQelInput;
        // Read again on each frame, so the name shown and the key tested are the same binding.
        int fireKey = global->gameData.keyBindings[Ship::ACTION_FIRE][playerIndex];
        global->textSmall->print(px, py + FIRE_KEY_BELOW, input->keyName(fireKey), FONT_ALIGN_CENTER);
        if (playerIndex == 0)
            global->textSmall->print(px, py + MOUSE_BUTTON_BELOW, input->keyName(DIK_MOUSEBUTTON0), FONT_ALIGN_CENTER);
        // Only presses made while the selection is the screen: the click on
        // the menu that opened it is drawn here in the same frame, before the
        // selection was ever entered, and must not join anybody.
        bool bEntered = !static_cast<Context*>(findContext())->bFirstEnter;
        // Leaving the waiting state here also ends the key test, so a player can join only once.
        if (bEntered &&
            (input->isKeyPressedNow(fireKey) || (playerIndex == 0 && input->isMouseButtonPressedNow(MOUSE_FIRE))))
            changeState(STATE_JOINING, 0.0);
    } else if (state == STATE_LEAVING && PathMover::t < 0.5) {
        // Smoke comes only during the first half of the path, while the fighter is still near the
        // ground.
        Context* top = global->contextManager->getTopContext();
        top->prepend(new Smoke(px - 10, py + 10, 5, 3.0, HALF_PI, PI));
        top->prepend(new Smoke(px + 10, py + 10, 5, 3.0, HALF_PI, PI));
    }
}

void FighterIntro::onStateChange() {
    if (state == STATE_JOINING) {
        for (EngineFlame& flame : flames) {
            // The flames were switched off for the wait. They start at zero thrust and get full
            // thrust only at take-off.
            flame.bEnabled = true;
            flame.targetThrust = 0;
        }
        GlobalGame* global = gameGlobal();
        global->wav_engineStart->play();
        // Without a running game the fighter still takes off, but no player is joined.
        if (auto* game = static_cast<ContextGame*>(global->pGame)) {
            game->pPlayerData[playerIndex]->changeState(1, 0.0);
            // Clearing the flag keeps the game going now that it has a player.
            game->bFinished = false;
        }
        // The state stays at joining for one second, the time the engine start is heard before the
        // climb.
        changeState(STATE_LEAVING, TAKE_OFF_DELAY);
    } else if (state == STATE_LEAVING) {
        for (EngineFlame& flame : flames)
            flame.targetThrust = 5;
        // The target keeps the current x, so the fighter ends above its own column.
        moveTo(SpriteObject::x, -100, PATH_AUTO, PATH_AUTO, 0, -250, 0);
    }
}

void FighterIntro::moverEvent() {
    // The first arrival is enough; the other fighter need not have left, or even joined.
    if (Context* top = gameGlobal()->contextManager->getTopContext())
        top->bFinished = true;
}
