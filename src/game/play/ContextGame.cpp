/*
 * Runs one game from its first wave to the hall of fame. Each frame script() sets the sway bounds,
 * updates the sky, lists, players and HUDs in a fixed order, and ends a wave once its enemies are
 * gone. onStateChange() holds the sequence: ADVANCE counts the wave, a new system passes through
 * its intro scenes, ANNOUNCE resets the counters, SPAWN fills the enemy list, and CLEARED settles
 * the bonuses. After the last system or a game over, endGame() stacks the closing screens. Other
 * objects reach the game through the global pointer that start() sets and the destructor clears.
 */
#include "game/play/ContextGame.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "engine/core/objects/Utilities.h"
#include "engine/media/audio/QelAudio.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/screens/ContextHallOfFame.h"
#include "frontend/stack/ContextManager.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SpriteObject.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/ScorePopup.h"
#include "game/effects/Sky.h"
#include "game/effects/TimedLabel.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/Atom.h"
#include "game/play/PlayerData.h"
#include "game/play/PlayerHud.h"
#include "game/play/SpawnPlan.h"
#include "game/scenes/ContextCutscene.h"
#include "game/scenes/ContextPause.h"
#include "game/scenes/ContextSolarMap.h"
#include "game/scenes/Cutscene0.h"
#include "game/scenes/Cutscene1.h"
#include "game/scenes/Cutscene10.h"
#include "game/scenes/Cutscene2.h"
#include "game/scenes/Cutscene3.h"
#include "game/scenes/Cutscene4.h"
#include "game/scenes/Cutscene5.h"
#include "game/scenes/Cutscene6.h"
#include "game/scenes/Cutscene7.h"
#include "game/scenes/Cutscene8.h"
#include "game/scenes/Cutscene9.h"
#include "game/ships/FighterGameOver.h"
#include "game/ships/PlayerShip.h"
#include "game/ships/Weapon.h"
#include "localisation/Language.h"
#include "platform/win32/WinMemory.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int KEY_ESCAPE = 0x01;
constexpr int KEY_PAUSE = 0xC5;
constexpr double WARP_SPEED = -32.0;
// Toward the lower right: pi/4.
constexpr double DECOR_HEADING = 0.7853981852531433;

const char* text(StringId id) { return qel->pLanguage->getString(id); }

} // namespace

ContextGame::ContextGame() : sway(0, 0, 0, 0) {
    bDeleteWhenPopped = true;
    bEscapeCloses = false;
    bFadeIn = true;
    GlobalGame* game = gameGlobal();
    for (int i = 0; i < 2; ++i)
        pPlayerData[i] = new PlayerData(i);
    for (int i = 0; i < 2; ++i)
        pHud[i] = new PlayerHud(i);
    pSky = new Sky(false);
    pSky->targetSpeedY = WARP_SPEED;
    pNameLabel = new TimedLabel(game->textMedium, NAME_ROW);
    pTitleLabel = new TimedLabel(game->textLarge, TITLE_ROW);
    pSubtitleLabel = new TimedLabel(game->textMedium, SUBTITLE_ROW);
    pEnemies = new ObjectList();
    pEnemyShots = new ObjectList();
    pPlayerShots = new ObjectList();
    pBackEffects = new ObjectList();
    pMiddleEffects = new ObjectList();
    pFrontEffects = new ObjectList();
    pPickups = new ObjectList();
    sway.init(0, 80, -1, 0);
    waves = buildWaveTable();
}

ContextGame::~ContextGame() {
    GlobalGame* game = gameGlobal();
    // Nothing below may reach the game through the global any more.
    if (game->pGame == this)
        game->pGame = nullptr;
    ObjectList* lists[] = {pEnemies, pEnemyShots, pPlayerShots, pBackEffects, pMiddleEffects, pFrontEffects, pPickups};
    for (ObjectList* list : lists)
        delete list;
    for (PlayerHud*& hud : pHud) {
        delete hud;
        hud = nullptr;
    }
    for (PlayerData*& player : pPlayerData) {
        delete player;
        player = nullptr;
    }
    delete pSky;
    delete pNameLabel;
    delete pTitleLabel;
    delete pSubtitleLabel;
    if (!game->bShuttingDown)
        if (auto* music = dynamic_cast<SoundStream*>(qel->pResourceManager->find("musicMenu", false)))
            qel->pQelAudio->playMusic(music);
}

void ContextGame::start() {
    GlobalGame* game = gameGlobal();
    // Set before the push, so that code run by it can already call runningGame().
    game->pGame = this;
    game->contextManager->pushContext(this);
    bFinished = true;
    changeState(ADVANCE, 0.0);
}

int ContextGame::countActivePlayers() const {
    return static_cast<int>(pPlayerData[0]->isActive()) + static_cast<int>(pPlayerData[1]->isActive());
}

// Gives -1 when nobody is active, so callers must check before indexing. The random draw happens
// only with two active players; drawing in the other cases would shift the random sequence of a
// solo game.
int ContextGame::pickTargetPlayer() const {
    bool b0 = pPlayerData[0]->isActive();
    bool b1 = pPlayerData[1]->isActive();
    if (b0 && b1)
        return qelRand() % 2;
    if (b0)
        return 0;
    return b1 ? 1 : -1;
}

void ContextGame::clearObjects() {
    for (PlayerData* player : pPlayerData)
        if (player->isActive())
            player->changeState(PlayerData::RESPAWNING, 0.0);
    // pEnemies is not among them: a system ends only after script() has found that list empty.
    ObjectList* lists[] = {pEnemyShots, pPlayerShots, pPickups, pBackEffects, pMiddleEffects, pFrontEffects};
    for (ObjectList* list : lists)
        list->deleteChildren();
    pNameLabel->clear();
    pTitleLabel->clear();
    pSubtitleLabel->clear();
    // Bomb use is tracked over three spans: this flag restarts with each system, bBombUsedInWave
    // with each wave, and bBombUsedInGame is reset by neither.
    bBombUsedInSystem = false;
}

void ContextGame::onEnter(bool bFirst) {
    ContextScene::onEnter(bFirst);
    if (bFirst)
        gameGlobal()->menuImages.letGo();
}

void ContextGame::onExit(bool bPopped) {
    // Being covered by another screen is no pop, and the game keeps its images then.
    if (bPopped) {
        gameGlobal()->gameImages.parkAll();
        gameGlobal()->menuImages.hold();
    }
    ContextScene::onExit(bPopped);
}

void ContextGame::startWave() {
    // The game's images are made as they are drawn; one that no draw has
    // used in the last two waves gives its device memory back until it is
    // drawn again, so a game holds the enemies of its recent waves only.
    gameGlobal()->gameImages.parkIdleSince(previousWaveStartFrame);
    // The older mark had to be read before this shift: at the start of wave 5 it was the start of
    // wave 3, and it now becomes that of wave 4.
    previousWaveStartFrame = lastWaveStartFrame;
    lastWaveStartFrame = qel->frameCount;
    // The last wave's objects are gone: their pages go back to the system,
    // so resident memory stays flat over the game.
    releaseFreedHeap();
    if (wave == 60 && !bBombUsedInGame)
        for (int i = 0; i < 2; ++i)
            if (pPlayerData[i]->isActive())
                pHud[i]->addPopup(new ScorePopup(i, text(StringId::BONUSMYSTERY), "", 200000, 4));

    bFirstKillPending = true;
    maxPlayerDistance = 0.0;
    bBombUsedInWave = false;
    waveStartTime = sceneTime;
    for (bool& bDropped : bDroppedThisWave)
        bDropped = false;
    for (PlayerData* player : pPlayerData) {
        player->killsThisWave = 0;
        player->shotsThisWave = 0;
        player->lastPickupTime = 0.0;
    }

    if (pPlayerData[0]->difficulty != 0)
        return;
    // Player 0's difficulty has decided for both players. By integer division systems 0 to 2 want
    // power 0, 3 to 5 want 1, and 9 and 10 want 3.
    int wanted = system / 3;
    for (int i = 0; i < 2; ++i) {
        PlayerData* player = pPlayerData[i];
        if (!player->isActive() || player->pCurrentWeapon->power >= wanted)
            continue;
        pHud[i]->addPopup(new ScorePopup(i, text(StringId::BONUSCHARITY), "", 0, 4));
        // One atom per missing step: wanted 3 at power 1 drops two.
        for (int n = player->pCurrentWeapon->power; n < wanted; ++n) {
            int y = -10 - qelRand() % 100;
            int x = qelRand() % 600 + 20;
            pPickups->addChild(new Atom(x, y, true));
        }
    }
}

void ContextGame::endWave() {
    // A bomb in the wave forfeits both bonuses for both players, whoever used it.
    if (bBombUsedInWave)
        return;
    for (int i = 0; i < 2; ++i) {
        PlayerData* player = pPlayerData[i];
        // 12 kills with 12 shots or fewer earn it, with 13 they do not. Without the test for a
        // kill, a player who never fired would earn it at 0 >= 0.
        if (player->isActive() && player->killsThisWave > 0 && player->killsThisWave >= player->shotsThisWave)
            pHud[i]->addPopup(new ScorePopup(i, text(StringId::BONUSEFFICIENCY), "", 15000, 1));
    }
    if (countActivePlayers() != 2)
        return;
    int kills0 = pPlayerData[0]->killsThisWave;
    int kills1 = pPlayerData[1]->killsThisWave;
    // The other player must have a kill too, and equal counts pay nobody: 8 to 5 pays, 8 to 0 does
    // not.
    if (kills0 > kills1 && kills1 > 0)
        pHud[0]->addPopup(new ScorePopup(0, text(StringId::BONUSDESTROYER), "", 10000, 5));
    else if (kills1 > kills0 && kills0 > 0)
        pHud[1]->addPopup(new ScorePopup(1, text(StringId::BONUSDESTROYER), "", 10000, 5));
}

// The lists, players and HUDs are held as members and not added as children, so they are ticked
// here by hand, just as the destructor deletes them by hand. script() has the same list for
// update(), and a new member belongs in both.
void ContextGame::tickContents(double t, double step) {
    ContextScene::tickContents(t, step);
    QelBase* members[] = {pSky,           pBackEffects,   pEnemyShots,    pPlayerShots, pPickups,
                          pEnemies,       pMiddleEffects, pPlayerData[0], pPlayerData[1], pFrontEffects,
                          pNameLabel,     pTitleLabel,    pSubtitleLabel, pHud[0],      pHud[1]};
    for (QelBase* member : members)
        member->tick(t, step);
}

void ContextGame::script() {
    // The extremes were gathered from the formation's slots during the last frame's updates. Slots
    // from 100 to 500 give a sway of -60 to 100, which keeps them between 40 and 600.
    sway.minValue = 40 - formationMinX;
    sway.maxValue = 600 - formationMaxX;
    sway.step();
    // Reset to reversed extremes before the updates below, so that the first slot reported
    // replaces both. If none reports, the next bounds are -600 and 600.
    formationMinX = 640;
    formationMaxX = 0;

    if (countActivePlayers() == 2) {
        const PlayerShip* a = pPlayerData[0]->pShip;
        const PlayerShip* b = pPlayerData[1]->pShip;
        double distance = std::hypot(a->x - b->x, a->y - b->y);
        if (distance > maxPlayerDistance)
            maxPlayerDistance = distance;
    }

    GameObject* members[] = {pSky,           pBackEffects,   pEnemyShots,    pPlayerShots, pPickups,
                             pEnemies,       pMiddleEffects, pPlayerData[0], pPlayerData[1], pFrontEffects,
                             pNameLabel,     pTitleLabel,    pSubtitleLabel, pHud[0],      pHud[1]};
    for (GameObject* member : members)
        member->update();

    // Decorative rocks of the inner systems drift in from the upper left in
    // front of the play, out of the shots' reach.
    if (system > 7 && qelRand() % (100 / (system - 6)) == 0) {
        // A rock comes about one frame in 50 in system 8 and one in 25 in system 10. Its size is 4
        // or 8.
        int size = 4 * (qelRand() % 2) + 4;
        int y = qelRand() % 480 - 640;
        int x = -(qelRand() % 640);
        pFrontEffects->append(new Asteroid(x, y, 1, size, DECOR_HEADING, 4.0, 10.0));
    }

    // The state test matters because the enemy list is also empty while a wave is announced;
    // without it the wave would count as cleared before it spawned.
    if (state == SPAWN && !pEnemies->first)
        changeState(CLEARED, 1.0);

    QelInput* input = qel->pQelInput;
    if (input->isKeyPressedNow(KEY_PAUSE) || input->isKeyPressedNow(KEY_ESCAPE) || !qel->bWindowActive)
        ContextPause::pauseGame(this);

    if (qel->debugLevel > 0)
        gameGlobal()->textSmall->print(240, 20, format("wave=%d stage=%d system=%d", wave, stage, system), 0);
}

// Each case does the work of the state just entered and schedules the next with a delay in
// seconds. SPAWN and END_OF_GAME schedule none: SPAWN waits for script() to find the enemies gone.
void ContextGame::onStateChange() {
    GlobalGame* game = gameGlobal();
    switch (state) {
    case ADVANCE:
        wave += 1;
        // wave counts from 1, hence the - 1: wave 1 is stage 0 of system 0, and wave
        // WAVES_PER_SYSTEM + 1 is stage 0 of system 1.
        stage = (wave - 1) % WAVES_PER_SYSTEM;
        system = (wave - 1) / WAVES_PER_SYSTEM;
        if (stage == 0)
            changeState(SYSTEM_INTRO, 0.0);
        else
            changeState(ANNOUNCE, 1.0);
        break;
    case ANNOUNCE: {
        const WaveInfo& info = waves[wave];
        pSky->targetSpeedY = info.skySpeed;
        for (PlayerData* player : pPlayerData)
            if (player->isActive())
                player->pShip->setWarp(false);
        pNameLabel->setText(info.name, 2.0, info.nameStyle);
        pTitleLabel->setText(info.title, 2.0, info.titleStyle);
        pSubtitleLabel->setText(info.subtitle, 2.0, info.subtitleStyle);
        // Must come before SPAWN, or the new wave's kills and shots would be added to the old
        // counts.
        startWave();
        changeState(SPAWN, 1.0);
        break;
    }
    case SPAWN:
        spawnWave();
        break;
    case CLEARED:
        // Comes before ADVANCE, which leads on to startWave(), where the counts the bonuses need
        // are cleared.
        endWave();
        changeState(stage == WAVES_PER_SYSTEM - 1 ? SYSTEM_END : ADVANCE, 0.0);
        break;
    case SYSTEM_INTRO:
        // The system's cutscene and, above it, the solar map come with the
        // scenes; the player selection of the first system joins the players.
        pushSystemScenes();
        clearObjects();
        changeState(SYSTEM_START, 3.0);
        break;
    case SYSTEM_START:
        pNameLabel->setText(text(StringId::NEWSYSTEM), 2.0, 0);
        // The planet name ids must be consecutive and in system order: system 2 takes the id two
        // after PLANETNAME1.
        pTitleLabel->setText(text(StringId::PLANETNAME1 + system), 2.0, 0);
        pHud[0]->bHidden = false;
        pHud[1]->bHidden = false;
        game->wav_engineStop->play();
        changeState(ANNOUNCE, 3.0);
        break;
    case SYSTEM_END:
        game->wav_engineStart->play();
        if (system == NUMSYSTEMS - 1) {
            pTitleLabel->setText(text(StringId::SYSTEMEND10), 4.0, 1);
            pSubtitleLabel->setText(text(StringId::SYSTEMEND10B), 3.0, 1);
            game->wav_victory->play();
        } else {
            pTitleLabel->setText(text(StringId::SYSTEMENDDEFAULT), 2.5, 0);
            pSubtitleLabel->setText(text(StringId::SYSTEMENDDEFAULTB), 2.5, 2);
        }
        pSky->targetSpeedY = WARP_SPEED;
        pHud[0]->bHidden = true;
        pHud[1]->bHidden = true;
        for (PlayerData* player : pPlayerData)
            if (player->isActive())
                player->pShip->setWarp(true);
        if (system < NUMSYSTEMS - 1)
            changeState(ADVANCE, 3.0);
        else
            changeState(END_OF_GAME, 10.0);
        break;
    case GAME_OVER:
        pTitleLabel->setText(text(StringId::GAMEOVER), 4.0, 1);
        game->wav_bonewah->play();
        changeState(END_OF_GAME, 5.0);
        break;
    case END_OF_GAME:
        endGame();
        break;
    default:
        break;
    }
}

void ContextGame::spawnWave() { SpawnPlan::spawn(*this); }

void ContextGame::pushSystemScenes() {
    // The system's cutscene, and above it the solar map, which is shown first.
    using Make = ContextCutscene* (*)();
    // Functions rather than objects, so that only the scene needed is built. Raising NUMSYSTEMS
    // without adding an entry would leave a null pointer that is then called.
    static constexpr Make CUTSCENES[NUMSYSTEMS] = {
        []() -> ContextCutscene* { return new Cutscene0(); }, []() -> ContextCutscene* { return new Cutscene1(); },
        []() -> ContextCutscene* { return new Cutscene2(); }, []() -> ContextCutscene* { return new Cutscene3(); },
        []() -> ContextCutscene* { return new Cutscene4(); }, []() -> ContextCutscene* { return new Cutscene5(); },
        []() -> ContextCutscene* { return new Cutscene6(); }, []() -> ContextCutscene* { return new Cutscene7(); },
        []() -> ContextCutscene* { return new Cutscene8(); }, []() -> ContextCutscene* { return new Cutscene9(); },
        []() -> ContextCutscene* { return new Cutscene10(); },
    };
    ContextManager* screens = gameGlobal()->contextManager;
    screens->pushContext(CUTSCENES[std::clamp(system, 0, NUMSYSTEMS - 1)]());
    screens->pushContext(new ContextSolarMap());
}

void ContextGame::endGame() {
    GlobalGame* game = gameGlobal();
    bFinished = true;
    auto* hallOfFame = new ContextHallOfFame();
    // Pushed first so that it lies under the end screen and shows when that one is done.
    game->contextManager->pushContext(hallOfFame);
    game->profiles.highlightSlot = -1;
    auto* endScreen = new ContextCutscene();
    endScreen->bSkippable = true;
    endScreen->showsOnly("bmp_burgerJoint");
    endScreen->addChild(new SpriteObject(320, 240, game->bmp_burgerJoint->getSurf(0)));
    // Asks who joined, not who is active, since after a lost game nobody need be active.
    for (int i = 0; i < 2; ++i)
        if (pPlayerData[i]->hasJoined())
            endScreen->addChild(new FighterGameOver(i));
    game->contextManager->pushContext(endScreen);
    if (game->gameData.bInGameMusic)
        if (auto* music = dynamic_cast<SoundStream*>(qel->pResourceManager->find("musicCutscene", false)))
            qel->pQelAudio->playMusic(music);
}

// Usable only between start() and the destructor, as pGame is null once the game is gone.
ContextGame& runningGame() { return *static_cast<ContextGame*>(gameGlobal()->pGame); }
