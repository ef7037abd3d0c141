/*
 * Credits a bonus to a player when constructed, then draws the notice on each update as a plate
 * with the name on one side and the value on the other. The two players get mirrored layouts,
 * built from a single sign. The slide is added to whatever x the owner has set, so x must be set
 * again before each update or the offsets pile up.
 */
#include "game/effects/ScorePopup.h"

#include "engine/core/storage/ErrorManager.h"
#include "engine/media/text/FontQuad.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SurfaceChain.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"

ScorePopup::ScorePopup(int player, const std::string& bonusName, const std::string& value, int bonusPoints,
                       int frame)
    : SpriteObject(0, 0, nullptr), playerIndex(player), hudFrame(frame), title(bonusName), valueText(value),
      points(bonusPoints) {
    GlobalGame* game = gameGlobal();
    QEL_ASSERT(game->pGame != nullptr && playerIndex >= 0 && playerIndex <= 1, "ScorePopup::ScorePopup");
    pSurface = game->bmp_HUD->getSurf(hudFrame);
    bScreenFixed = true;
    // The points go to the player's record of the running game, which
    // belongs to the play context.
    if (auto* play = dynamic_cast<ContextGame*>(game->pGame))
        play->pPlayerData[playerIndex]->addScore(points);
    if (valueText.empty() && points > 0)
        valueText = Global::formatNumber(points);
    game->wav_shortBleep->play();
}

ScorePopup::~ScorePopup() = default;

void ScorePopup::update() {
    // -1 for player 0 and +1 for player 1: with x at 200 on the first update, player 0's plate is
    // drawn at 100 and player 1's at 300.
    int side = 2 * playerIndex - 1;
    x += slideSpeed * side;
    SpriteObject::update();
    ResourceHandle* font = gameGlobal()->textSmall;
    bool bLeft = playerIndex == 0;
    font->print(x + 38 * side, y - 5, title, bLeft ? FONT_ALIGN_LEFT : FONT_ALIGN_RIGHT);
    font->print(x - 66 * side, y - 4, valueText, bLeft ? FONT_ALIGN_RIGHT : FONT_ALIGN_LEFT);
    slideSpeed /= 2;
}
