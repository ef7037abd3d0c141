#include "game/scenes/ContextScene.h"

#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/media/drawing/Texture.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/stack/TransitionOverlay.h"
#include "game/core/GlobalGame.h"
#include "platform/win32/WinMemory.h"

#include <algorithm>

namespace {

// The screen's height in game pixels.
constexpr int SCREEN_ROWS = 480;

} // namespace

QEL_DECLARE_CLASS_INFO(Texture);

ContextScene::ContextScene() { bShowPointer = false; }

double ContextScene::lineTopAboveBottom(double top, int lineHeight) {
    // A line's glyphs reach down to its last row: that row stays one above
    // the screen's last.
    return std::min(top, static_cast<double>(SCREEN_ROWS - 1 - lineHeight));
}

ContextScene::~ContextScene() = default;

void ContextScene::onEnter(bool bFirst) {
    Context::onEnter(bFirst);
    // What the screen before freed (a wave's objects, a scene's pixels)
    // goes back to the system before this scene's images are made.
    if (bFirst)
        releaseFreedHeap();
    sceneImages.hold();
    restoreCamera();
}

void ContextScene::onExit(bool bPopped) {
    Context::onExit(bPopped);
    saveCamera();
    if (bPopped) {
        onClose();
        sceneImages.letGo();
    }
}

void ContextScene::showsOnly(const char* textureName) {
    QelBase* found = qel->pResourceManager->find(textureName, false);
    if (found && found->getClassInfo()->isKindOf(&QEL_CLASS_INFO(Texture)))
        sceneImages.add(static_cast<Texture*>(found));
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
