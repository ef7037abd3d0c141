#pragma once
// A fighter of the end screen, one per player who joined. Made, it enters
// its player's score into the hall of fame (player 1 under the profile's
// name cut to 13 characters plus "-2"; signed unless cheats were allowed)
// and points the hall of fame's highlight at the better of the players'
// rows. It then rises from below the field into the middle of its side
// (player 1 later than player 0), puffs smoke on arrival and shows the place
// reached ("first place!" .. "tenth place!", when the score made the table)
// and the score. Needs a running game.
#include "game/ships/Fighter.h"

#include <string>

class FighterGameOver : public Fighter {
public:
    static constexpr int STATE_RISING = 1;
    static constexpr int STATE_SHOWING = 2;

    explicit FighterGameOver(int playerIndex);
    ~FighterGameOver() override;
    void update() override;
    void moverEvent() override;

    int playerIndex;
    // The row of the hall of fame, -1 when the score did not make it.
    int hallOfFameSlot = -1;

private:
    // Follows the row down when a later entry went in above it.
    void followRow();

    std::string enteredName;
    int enteredScore = 0;
    int enteredWave = 0;
};
