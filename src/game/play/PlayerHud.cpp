/*
 * Draws one player's panel and advances its small animations by one step per update: the popup
 * column, the rolling score and the sliding in and out. Positions are reckoned as distances from
 * the screen's middle at x 320 and mirrored by a sign, so one set of numbers serves both players.
 */
#include "game/play/PlayerHud.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/media/text/FontQuad.h"
#include "game/core/GlobalGame.h"
#include "game/core/ResourceHandle.h"
#include "game/core/SpriteObject.h"
#include "game/core/Surface.h"
#include "game/core/SurfaceChain.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"

#include <cstdint>
#include <cstdlib>

PlayerHud::PlayerHud(int index) : playerIndex(index) {}

PlayerHud::~PlayerHud() = default;

void PlayerHud::addPopup(GameObject* popup) { popups.addChild(popup); }

void PlayerHud::update() {
    GlobalGame* game = gameGlobal();
    auto* context = static_cast<ContextGame*>(game->pGame);
    const PlayerData* player = context->pPlayerData[playerIndex];
    if (!player->hasJoined())
        return;

    if (BasicLink* first = popups.first) {
        popupTimer += qel->timer.period;
        // After a second the column climbs one pixel per update. When the first popup goes, the
        // countdown returns to 20 just as the others move up one 20-pixel row, so they do not
        // jump.
        if (popupTimer > 1.0 && --popupCountdown <= 0) {
            first->destroy();
            popupCountdown = POPUP_SCROLL_FRAMES;
            popupTimer = 0.0;
        }
    }

    // -1 for player 0 and 1 for player 1: with slide 0, across(280) gives 40 and 600.
    int side = 2 * playerIndex - 1;
    auto across = [&](int d) { return side * (d + slide) + 320; };

    int k = 0;
    for (BasicLink* child = popups.first; child && k < SHOWN_POPUPS; child = child->next, ++k) {
        auto* popup = static_cast<GameObject*>(child);
        if (auto* sprite = dynamic_cast<SpriteObject*>(popup)) {
            sprite->x = across(280);
            sprite->y = popupCountdown + 20 + 20 * k;
        }
        popup->update();
    }

    game->bmp_HUD->getSurf(0)->draw(across(270), 0);

    int score = player->score;
    // Halving the gap truncates, so 100 chasing 101 would stay at 100; a gap of 1 is closed
    // directly.
    if (std::abs(static_cast<std::int64_t>(shownScore) - score) == 1)
        shownScore = score;
    else
        shownScore = static_cast<int>((static_cast<std::int64_t>(score) + shownScore) / 2);
    int align = playerIndex == 0 ? FONT_ALIGN_LEFT : FONT_ALIGN_RIGHT;
    ResourceHandle* font = game->textMedium;
    font->print(side * slide + 635 * playerIndex + 2, 2, Global::formatNumber(shownScore), align);

    int lives = player->livesLeft();
    if (lives > 3) {
        game->bmp_heart->draw(across(235), 10);
        font->print(across(223), 2, format("%d", lives), align);
    } else {
        for (int i = 0; i < lives; ++i)
            game->bmp_heart->draw(side * (235 + slide - 12 * i) + 320, 10);
    }

    game->bmp_HUD->getSurf(0)->draw(across(342), 480);

    int bombs = player->bombs;
    if (bombs > 3) {
        game->bmp_iconbomb->draw(across(310), 469);
        font->print(across(295), 461, format("%d", bombs), align);
    } else {
        for (int i = 0; i < bombs; ++i)
            game->bmp_iconbomb->draw(side * (310 + slide - 12 * i) + 320, 469);
    }

    if (bHidden) {
        // Doubling runs 1, 2, 4 up to 128 and then 150; 0 cannot double, hence the start at 1.
        slide = slide * 2 < MAX_SLIDE ? slide * 2 : MAX_SLIDE;
        if (slide == 0)
            slide = 1;
    } else {
        slide /= 2;
    }
}
