/*
 * Sets everything up in the constructor and leaves the running to its children: a backdrop, two
 * fighters and two labels. It adds no script of its own.
 */
#include "game/scenes/Cutscene0.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/text/FontQuad.h"
#include "game/core/GlobalGame.h"
#include "game/core/SurfaceChain.h"
#include "game/effects/TimedLabel.h"
#include "game/ships/FighterIntro.h"
#include "localisation/Language.h"

namespace {

// Long enough to outlast any selection.
constexpr double LABEL_SECONDS = 1000;
constexpr int TITLE_BLINK = 10;

} // namespace

Cutscene0::Cutscene0() {
    showsOnly("bmp_burgerJoint");
    // A skip would leave the selection before anyone had joined.
    bSkippable = false;
    GlobalGame* game = gameGlobal();
    Language* language = qel->pLanguage;
    addChild(new SpriteObject(320, 240, game->bmp_burgerJoint->getSurf(0)));
    addChild(new FighterIntro(0));
    addChild(new FighterIntro(1));
    auto* title = new TimedLabel(game->textLarge, TITLE_ROW);
    title->setText(language->getString(StringId::CHOOSEPLAYERS1), LABEL_SECONDS, TITLE_BLINK);
    addChild(title);
    auto* hint = new TimedLabel(game->textSmall, hintRow(game->fontSmall->lineHeight));
    hint->setText(language->getString(StringId::CHOOSEPLAYERS2), LABEL_SECONDS, 0);
    addChild(hint);
}

Cutscene0::~Cutscene0() = default;

// A line of up to 14 rows stays on row 465; one of 20 rows moves up to 480 - 1 - 20 = 459.
int Cutscene0::hintRow(int lineHeight) { return static_cast<int>(lineTopAboveBottom(HINT_ROW, lineHeight)); }
