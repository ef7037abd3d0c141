#include "game/play/Autopilot.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/input/QelInput.h"
#include "frontend/screens/ContextHallOfFame.h"
#include "frontend/stack/ContextManager.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/enemies/Enemy.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/scenes/ContextCutscene.h"
#include "game/scenes/ContextNewGame.h"
#include "game/scenes/Cutscene0.h"
#include "game/ships/PlayerShip.h"
#include "game/ships/Ship.h"
#include "platform/dinput8/DInput.h"

#include <cmath>

namespace {

// Within this many pixels across the fighter counts as under its target.
constexpr double AIM_SLACK = 6;
// Enemies and enemy shots nearer than this crowd a fighter...
constexpr double CROWD_RADIUS = 150;
// ... and this many of them make it bomb, at most once in this many frames.
constexpr int CROWD_SIZE = 8;
constexpr int BOMB_COOLDOWN = 100;
// An enemy or enemy shot this near across and above the fighter is dodged.
constexpr double DODGE_ACROSS = 40;
constexpr double DODGE_ABOVE = 120;
// The end screen is shown this long before fire moves on.
constexpr int END_SCREEN_FRAMES = 125;
// An ordered click lands this near its place: well inside any button, and
// reachable whatever the pointer's scale rounds each motion to.
constexpr double CLICK_SLACK = 2;
// The pointer's place of the screens' centre.
constexpr double CENTRE_X = 320;
constexpr double CENTRE_Y = 240;

int binding(int action, int player) { return global->gameData.keyBindings[action][player]; }

template <class F>
void eachLive(ObjectList* list, F f) {
    if (!list)
        return;
    for (BasicLink* l = list->first; l; l = l->next)
        if (!l->bDead)
            f(static_cast<QelBase*>(l));
}

} // namespace

Autopilot::Autopilot(int playerCount) : players(playerCount < 2 ? 1 : 2) {}

void Autopilot::hold(int key, bool down) {
    if (key <= 0 || key > 255)
        return;
    bool bHeld = held.count(key) > 0;
    if (bHeld == down)
        return;
    if (down)
        held.insert(key);
    else
        held.erase(key);
    injectKeyEvent(key, down);
}

void Autopilot::releaseAll() {
    while (!held.empty())
        hold(*held.begin(), false);
    if (bButtonDown) {
        injectMouseButton(0, false);
        bButtonDown = false;
    }
}

void Autopilot::click(float x, float y) {
    clickX = x;
    clickY = y;
    if (clickStage != CLICK_PRESSED)
        clickStage = CLICK_MOVING;
}

void Autopilot::driveClick() {
    if (clickStage == CLICK_PRESSED) {
        injectMouseButton(0, false);
        bButtonDown = false;
        clickStage = CLICK_NONE;
        return;
    }
    // Keys held from the screen before are let go first, as a hand leaves
    // the keyboard for the mouse.
    while (!held.empty())
        hold(*held.begin(), false);
    if (!pointTo(CENTRE_X + clickX, CENTRE_Y + clickY, CLICK_SLACK))
        return;
    injectMouseButton(0, true);
    bButtonDown = true;
    clickStage = CLICK_PRESSED;
}

bool Autopilot::pointTo(double x, double y, double slack) {
    // The pointer counts up the screen, the device's motion down it.
    QelInput* input = qel->pQelInput;
    double scale = input->sensitivity * qel->hardwareMouseScaling;
    double dx = x - input->mousePos.x;
    double dy = y - input->mousePos.y;
    if (std::fabs(dx) < slack && std::fabs(dy) < slack)
        return true;
    injectMouseMotion(static_cast<int>(std::lround(dx / scale)), static_cast<int>(std::lround(-dy / scale)));
    return false;
}

void Autopilot::drive() {
    ++frame;
    if (clickStage != CLICK_NONE) {
        driveClick();
        return;
    }
    GlobalGame* game = gameGlobal();
    Context* top = game->contextManager ? game->contextManager->getTopContext() : nullptr;
    auto* play = static_cast<ContextGame*>(game->pGame);
    if (dynamic_cast<ContextNewGame*>(top)) {
        releaseAll();
        clickStart(top);
    } else if (dynamic_cast<Cutscene0*>(top)) {
        joinPlayers();
    } else if (play && top == play) {
        framesOnEndScreen = 0;
        for (int i = 0; i < 2; ++i)
            fly(play, i);
    } else if (play && play->state == ContextGame::END_OF_GAME && dynamic_cast<ContextCutscene*>(top)) {
        // The end screen: a moment to show the fighters, then on.
        releaseAll();
        if (++framesOnEndScreen == END_SCREEN_FRAMES)
            hold(binding(Ship::ACTION_FIRE, 0), true);
    } else {
        releaseAll();
    }
}

void Autopilot::clickStart(Context* menu) {
    auto* main = static_cast<ContextNewGame*>(menu);
    if (!main->pStartButton)
        return;
    // The start button sits at the screen's centre.
    if (!pointTo(CENTRE_X, CENTRE_Y, 0.5))
        return;
    // A press on one frame, the release on the next.
    bButtonDown = !bButtonDown;
    injectMouseButton(0, bButtonDown);
}

void Autopilot::joinPlayers() {
    // One press each, player 1 a little after player 0.
    int fire0 = binding(Ship::ACTION_FIRE, 0);
    int fire1 = binding(Ship::ACTION_FIRE, 1);
    if (joined == 0) {
        hold(fire0, true);
        joined = 1;
    } else if (joined == 1) {
        hold(fire0, false);
        if (players == 2)
            hold(fire1, true);
        joined = 2;
    } else {
        hold(fire1, false);
    }
}

void Autopilot::fly(ContextGame* play, int player) {
    PlayerData* data = play->pPlayerData[player];
    int left = binding(Ship::ACTION_LEFT, player);
    int right = binding(Ship::ACTION_RIGHT, player);
    int fire = binding(Ship::ACTION_FIRE, player);
    int bomb = binding(Ship::ACTION_BOMB, player);
    if (!data || !data->isActive() || !data->pShip) {
        hold(left, false);
        hold(right, false);
        hold(fire, false);
        hold(bomb, false);
        return;
    }
    if (bGiveUp) {
        hold(fire, false);
        hold(bomb, false);
        giveUp(play, player);
        return;
    }
    const SpriteObject& ship = *data->pShip;

    // The nearest enemy, the crowd and the nearest shot from above.
    const SpriteObject* nearest = nullptr;
    double nearestDistance = 0;
    int crowd = 0;
    double dodge = 0;
    eachLive(play->pEnemies, [&](QelBase* object) {
        const SpriteObject& enemy = *static_cast<Enemy*>(object);
        double across = enemy.x - ship.x;
        double above = ship.y - enemy.y;
        double d = std::hypot(across, above);
        if (!nearest || d < nearestDistance) {
            nearest = &enemy;
            nearestDistance = d;
        }
        if (d < CROWD_RADIUS)
            ++crowd;
        // One coming down on the fighter is dodged like a shot.
        if (above > -DODGE_ACROSS && above < DODGE_ABOVE && std::fabs(across) < DODGE_ACROSS && dodge == 0)
            dodge = across > 0 ? -1 : 1;
    });
    eachLive(play->pEnemyShots, [&](QelBase* object) {
        const auto& shot = *static_cast<SpriteObject*>(object);
        double across = shot.x - ship.x;
        double above = ship.y - shot.y;
        if (std::hypot(across, above) < CROWD_RADIUS)
            ++crowd;
        if (above > 0 && above < DODGE_ABOVE && std::fabs(across) < DODGE_ACROSS && dodge == 0)
            dodge = across > 0 ? -1 : 1;
    });

    double goal = nearest ? nearest->x : 320.0;
    bool bLeft = false;
    bool bRight = false;
    if (dodge < 0)
        bLeft = true;
    else if (dodge > 0)
        bRight = true;
    else if (goal < ship.x - AIM_SLACK)
        bLeft = true;
    else if (goal > ship.x + AIM_SLACK)
        bRight = true;
    hold(left, bLeft);
    hold(right, bRight);

    // A new press on every other frame.
    hold(fire, nearest && frame % 2 == 0);

    if (bombCooldown[player] > 0)
        --bombCooldown[player];
    bool bBomb = crowd >= CROWD_SIZE && data->bombs > 0 && bombCooldown[player] == 0;
    if (bBomb)
        bombCooldown[player] = BOMB_COOLDOWN;
    hold(bomb, bBomb);
}

void Autopilot::giveUp(ContextGame* play, int player) {
    PlayerData* data = play->pPlayerData[player];
    const SpriteObject& ship = *data->pShip;
    // The nearest shot, else the nearest enemy: what can hit the fighter.
    const SpriteObject* nearest = nullptr;
    double nearestDistance = 0;
    auto consider = [&](const SpriteObject& thing) {
        double d = std::hypot(thing.x - ship.x, ship.y - thing.y);
        if (!nearest || d < nearestDistance) {
            nearest = &thing;
            nearestDistance = d;
        }
    };
    eachLive(play->pEnemyShots, [&](QelBase* object) { consider(*static_cast<SpriteObject*>(object)); });
    if (!nearest)
        eachLive(play->pEnemies, [&](QelBase* object) { consider(*static_cast<Enemy*>(object)); });
    double goal = nearest ? nearest->x : ship.x;
    hold(binding(Ship::ACTION_LEFT, player), goal < ship.x - AIM_SLACK);
    hold(binding(Ship::ACTION_RIGHT, player), goal > ship.x + AIM_SLACK);
}
