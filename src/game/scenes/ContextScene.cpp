#include "game/scenes/ContextScene.h"

#include "frontend/stack/ContextManager.h"
#include "frontend/stack/TransitionOverlay.h"
#include "game/core/GlobalGame.h"

#include <algorithm>

namespace {

// The screen's height in game pixels.
constexpr int SCREEN_ROWS = 480;

} // namespace

ContextScene::ContextScene() { bShowPointer = false; }

double ContextScene::lineTopAboveBottom(double top, int lineHeight) {
    // A line's glyphs reach down to its last row: that row stays one above
    // the screen's last.
    return std::min(top, static_cast<double>(SCREEN_ROWS - 1 - lineHeight));
}

ContextScene::~ContextScene() = default;

void ContextScene::onEnter(bool bFirst) {
    Context::onEnter(bFirst);
    restoreCamera();
}

void ContextScene::onExit(bool bPopped) {
    Context::onExit(bPopped);
    saveCamera();
    if (bPopped)
        onClose();
}

void ContextScene::tickContents(double t, double step) {
    Context::tickContents(t, step);
    sceneTime = t;
}

void ContextScene::renderContents() {
    Context::renderContents();
    script();
    scriptedUpTo = sceneTime;
}

void ContextScene::script() {}

void ContextScene::restoreCamera() {
    GlobalGame* g = gameGlobal();
    g->cameraX = savedCameraX;
    g->cameraY = savedCameraY;
    if (g->contextManager && g->contextManager->overlay) {
        TransitionOverlay* overlay = g->contextManager->overlay;
        if (bFadeIn)
            overlay->value = 1;
        overlay->target = 0;
    }
}

void ContextScene::saveCamera() {
    savedCameraX = gameGlobal()->cameraX;
    savedCameraY = gameGlobal()->cameraY;
}

void ContextScene::onClose() {}

bool ContextScene::isTime(double s) const { return scriptedUpTo < s && s <= sceneTime; }
