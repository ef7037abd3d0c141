/*
 * The constructor enters the score and queues the climb; the rest is driven by state. When the
 * mover reports the end of the path, moverEvent() cuts the engines and asks for the showing state,
 * and from then on update() prints the result. Entries of the other player can shift the table
 * meanwhile, so the row is looked up again on each of those frames.
 */
#include "game/ships/FighterGameOver.h"
#include "game/core/Angles.h"

#include "common/HighscoreEntry.h"
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/GlobalData.h"
#include "frontend/stack/ContextManager.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/effects/Smoke.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "localisation/Language.h"

#include <algorithm>
#include <cstring>

namespace {

// The longest name a profile holds.
constexpr std::size_t NAME_LENGTH = HighscoreEntry::NAME_SIZE - 1;
// Player 1's row: the name cut to leave room for its mark.
constexpr std::size_t SECOND_NAME_LENGTH = 13;
constexpr const char* SECOND_PLAYER_MARK = "-2";

} // namespace

FighterGameOver::FighterGameOver(int player) : playerIndex(player) {
    // Player 0 gets column 214, player 1 column 427.
    double column = 213 * player + 214;
    Enemy::setPosition(column, 550);
    ctrl2X = 0;
    ctrl2Y = -250;
    // Player 0 starts after 1 second, player 1 after 3.5.
    addWait(2.5 * player + 1.0);

    GlobalGame* global = gameGlobal();
    auto* game = static_cast<ContextGame*>(global->pGame);
    const PlayerData* data = game->pPlayerData[player];
    const char* profileName = global->profiles.getCurrentProfileName();
    // The length is bounded, so a name without a terminator within NAME_LENGTH is not read past
    // that point.
    enteredName.assign(profileName, strnlen(profileName, NAME_LENGTH));
    if (player == 1)
        enteredName = enteredName.substr(0, SECOND_NAME_LENGTH) + SECOND_PLAYER_MARK;
    // Name, score and wave are kept because followRow() has no other way to recognise the row.
    enteredScore = data->score;
    enteredWave = game->wave;
    hallOfFameSlot =
        global->gameData.insertHighscore(enteredName, enteredScore, enteredWave, data->difficulty, !data->bCheats);
    std::int32_t& highlight = global->profiles.highlightSlot;
    if (player == 0)
        highlight = hallOfFameSlot;
    else if (hallOfFameSlot >= 0 && highlight >= 0)
        highlight = std::min(highlight, hallOfFameSlot);

    moveTo(column, 240, PATH_AUTO, PATH_AUTO, 0, 0, 0);
    for (EngineFlame& flame : flames)
        flame.targetThrust = 5;
    changeState(STATE_RISING, 0.0);
}

FighterGameOver::~FighterGameOver() = default;

void FighterGameOver::followRow() {
    if (hallOfFameSlot < 0)
        return;
    const HighscoreEntry* rows = gameGlobal()->gameData.highscores;
    auto isOurs = [&](int slot) {
        // The search also asks for the slot after ours, which lies past the table when ours is the
        // last one.
        if (slot >= GlobalData::HIGHSCORES)
            return false;
        const HighscoreEntry& row = rows[slot];
        // Both names are compared as stored text, cut to the length a row can hold.
        return row.score == enteredScore && row.wave == enteredWave &&
               std::string(row.name, strnlen(row.name, sizeof row.name)) == enteredName.substr(0, NAME_LENGTH);
    };
    // Example: our row went in at 3, then the other player's at 2. Slot 3 now holds another row
    // and ours is found at 4. A row pushed off the end gives -1, and no place is shown.
    if (isOurs(hallOfFameSlot))
        return;
    // The other player's row went in at or above ours.
    hallOfFameSlot = isOurs(hallOfFameSlot + 1) ? hallOfFameSlot + 1 : -1;
}

void FighterGameOver::moverEvent() {
    // Only the arrival of the climb counts; later mover events must not puff again or restart the
    // state.
    if (state != STATE_RISING)
        return;
    for (EngineFlame& flame : flames)
        flame.targetThrust = 0;
    double px = SpriteObject::x;
    double py = SpriteObject::y;
    Context* top = gameGlobal()->contextManager->getTopContext();
    top->prepend(new Smoke(px - 10, py + 10, 50, 3.0, HALF_PI, PI));
    top->prepend(new Smoke(px + 10, py + 10, 50, 3.0, HALF_PI, PI));
    // The texts wait one second after the arrival.
    changeState(STATE_SHOWING, 1.0);
}

void FighterGameOver::update() {
    // Comes first, so that the score is printed under the position of this frame.
    Fighter::update();
    if (state != STATE_SHOWING)
        return;
    GlobalGame* global = gameGlobal();
    followRow();
    if (hallOfFameSlot >= 0) {
        // Slot 0 is the first place. This relies on the ranking strings having consecutive ids in
        // the order of the places.
        const char* place = qel->pLanguage->getString(StringId::RANKING1 + hallOfFameSlot);
        global->textLarge->print(playerIndex == 0 ? 160 : 480, 100, format("%s!", place), FONT_ALIGN_CENTER);
    }
    global->textMedium->print(SpriteObject::x, SpriteObject::y + 50, Global::formatNumber(enteredScore),
                              FONT_ALIGN_CENTER);
}
