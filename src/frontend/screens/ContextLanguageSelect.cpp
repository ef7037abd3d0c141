/*
 * Stacks one flag per language in a column and moves the mouse pointer beside it.
 */
#include "frontend/screens/ContextLanguageSelect.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/drawing/Camera.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/input/QelInput.h"
#include "frontend/screens/LanguageFlag.h"
#include "localisation/LanguageIndex.h"

ContextLanguageSelect::ContextLanguageSelect() {
    bDeleteWhenPopped = true;
    bEscapeCloses = false;
    clearColor = UColor(0xff001030u);
    for (int i = 0; i < LANGUAGE_MAX; ++i) {
        auto* flag = new LanguageFlag(i);
        // The 2 is the middle index of five, so y runs 150, 75, 0, -75, -150 and the column is
        // centred on the screen.
        flag->setPosition(0, static_cast<float>((i - 2) * -75), 0);
        addChild(flag);
    }
    float width = qel->pQelGraphics ? static_cast<float>(qel->pQelGraphics->logicalWidth) : 640.0f;
    // At a logical width of 640 the world point is x = -160; it is converted because mousePos is
    // set from screen coordinates.
    D3DXVECTOR3 screen = pCamera->worldToScreen(D3DXVECTOR3{-width / 4, 0, 0});
    if (qel->pQelInput)
        qel->pQelInput->mousePos = {screen.x, screen.y, 0};
}
