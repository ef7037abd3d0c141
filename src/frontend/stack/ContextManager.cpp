/*
 * Runs the screen stack through each frame. tickContents pops finished screens, announces a change
 * of top, ticks the two layers and the top screen, and reads Escape and skip input last. Closing a
 * screen here only sets bFinished; the removal waits for popFinished at the start of the next
 * tick, so the manager deletes no screen in the middle of that screen's own tick. lastTop
 * remembers between ticks which screen was entered, and confirmResult brings back the answer of
 * the Escape box.
 */
#include "frontend/stack/ContextManager.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/focus/FocusRouter.h"
#include "engine/core/objects/Utilities.h"
#include "engine/media/drawing/VertexBuffer.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/screens/ContextMessageBox.h"
#include "frontend/stack/MousePointer.h"
#include "frontend/stack/TransitionOverlay.h"
#include "localisation/Language.h"

QEL_REGISTER_CLASS(ContextManager, Context, nullptr)

namespace {

constexpr int KEY_ESCAPE = 0x01;
constexpr int GRAPH_POINTS = FPS_RING_SIZE;

void clearFocus() {
    if (qel->pFocusRouter)
        qel->pFocusRouter->setFocus(nullptr);
}

// The casts are unchecked, so only Context objects may be added as children of the manager. An
// empty list gives null.
Context* lastChildContext(QelBase* parent) {
    return static_cast<Context*>(static_cast<QelBase*>(parent->last));
}

} // namespace

// The layers are held outside the child list, because the last child counts as the top screen.
ContextManager::ContextManager() {
    pointerLayer = new Context();
    pointer = new MousePointer();
    pointerLayer->addChild(pointer);
    overlayLayer = new Context();
    overlay = new TransitionOverlay();
    overlayLayer->addChild(overlay);
}

ContextManager::~ContextManager() {
    delete pointerLayer;
    pointerLayer = nullptr;
    pointer = nullptr;
    delete overlayLayer;
    overlayLayer = nullptr;
    overlay = nullptr;
    // Screens still stacked: those the stack would have deleted are freed
    // (their destructors see the engine shutting down and only free), the
    // rest belong to their owners and are only unlinked.
    while (Context* screen = lastChildContext(this)) {
        removeChild(screen);
        if (screen->bDeleteWhenPopped)
            delete screen;
    }
}

void ContextManager::pushContext(Context* screen) {
    // A screen that is pushed again after being popped still has the flag set, and would be popped
    // at the next tick before it was entered.
    screen->bFinished = false;
    addChild(screen);
}

Context* ContextManager::getTopContext() { return lastChildContext(this); }

QelBase* ContextManager::pick(int& n) {
    Context* screen = getTopContext();
    return screen ? screen->pick(n) : nullptr;
}

void ContextManager::popFinished() {
    // Stops at the first unfinished screen, so a finished screen below a running one stays until
    // it is uncovered. Several finished screens in a row at the top go in one call.
    while (Context* screen = getTopContext()) {
        if (!screen->bFinished)
            break;
        // Unlinked before onExit, so that getTopContext no longer returns this screen while it
        // handles its exit.
        removeChild(screen);
        screen->onExit(true);
        clearFocus();
        // The screen may be deleted next, so lastTop must not keep pointing at it. The null also
        // makes tickContents enter the uncovered screen without calling onExit(false) on the
        // popped one.
        lastTop = nullptr;
        if (screen->bDeleteWhenPopped)
            delete screen;
    }
}

void ContextManager::tickContents(double t, double step) {
    popFinished();
    top = getTopContext();
    if (!top) {
        bQuit = true;
        return;
    }
    // The old top hears that it is covered before the new one is entered. bFirstEnter is cleared
    // only after onEnter has received it, so a screen that comes back to the top is told that this
    // is not its first time.
    if (top != lastTop) {
        if (lastTop)
            lastTop->onExit(false);
        clearFocus();
        top->onEnter(top->bFirstEnter);
        top->bFirstEnter = false;
        // Each change of top sends the overlay back toward 0, so a cover that is still showing
        // slides off the new screen.
        overlay->target = 0;
        lastTop = top;
    }
    QelInput* input = qel->pQelInput;
    if (input)
        input->bReleaseMouseOnLeave = top->bShowPointer;
    if (top->pPointer)
        top->pPointer->tick(t, step);

    pointerLayer->tickFrame(t, step);
    overlayLayer->tickFrame(t, step);
    top->tickFrame(t, step);

    // Uses top as set at the start of the tick: if that screen has just pushed another, the input
    // still applies to the one that was ticked.
    handleEscapeAndSkip();

    // Yes was chosen. The box is expected to be still the top here, so top->prev is the screen
    // that asked; once the box is popped, popFinished goes on to that screen. Resetting to -1
    // keeps one answer from closing a second screen.
    if (confirmResult == 0) {
        if (top->prev)
            static_cast<Context*>(static_cast<QelBase*>(top->prev))->bFinished = true;
        confirmResult = -1;
    }
}

void ContextManager::handleEscapeAndSkip() {
    QelInput* input = qel->pQelInput;
    if (!input || !top->bEscapeCloses)
        return;
    if (input->isKeyPressedNow(KEY_ESCAPE)) {
        if (top->bConfirmEscape) {
            Language* language = qel->pLanguage;
            auto* box = new ContextMessageBox();
            box->text = language->getString(StringId::CONFIRM);
            box->button1 = language->getString(StringId::YES);
            box->button2 = language->getString(StringId::NO);
            box->pResult = &confirmResult;
            box->build();
            pushContext(box);
        } else {
            top->bFinished = true;
        }
    }
    // Reached only when bEscapeCloses is set, because the test above returns otherwise. Skipping
    // finishes the screen at once, even if Escape would ask first.
    if (top->bSkippable) {
        const GlobalData& data = global->gameData;
        int fire0 = data.keyBindings[GlobalData::ACTION_FIRE][0];
        int fire1 = data.keyBindings[GlobalData::ACTION_FIRE][1];
        if (input->isKeyPressedNow(fire0) || input->isKeyPressedNow(fire1) || input->anyMouseClick())
            top->bFinished = true;
    }
}

void ContextManager::renderContents() {
    // Asks the stack again instead of using top, since a screen may have been pushed during the
    // tick.
    Context* screen = getTopContext();
    if (!screen)
        return;
    screen->renderFrame();
    if (screen->bShowPointer) {
        if (screen->pPointer)
            screen->pPointer->render();
        else
            pointerLayer->render();
    }
    // Drawn after the pointer, so the transition covers it too; the frame-rate text and graph come
    // later and stay visible.
    overlayLayer->render();

    QelGraphics* graphics = qel->pQelGraphics;
    if (!graphics)
        return;
    int halfWidth = graphics->logicalWidth / 2;
    int halfHeight = graphics->logicalHeight / 2;
    if (!screen->bHideFps && global->gameData.bShowFps && global->fontSmall) {
        double now = qel->getGameTime();
        if (now > nextFpsRefresh) {
            // The number is held for 0.125 s, so it changes at most eight times a second.
            nextFpsRefresh = now + 0.125;
            shownFps = static_cast<float>(qel->forcedFps);
        }
        global->fontSmall->print(static_cast<float>(halfWidth - 2), static_cast<float>(halfHeight - 2), 0,
                                 0xffffffffu, 8 | 0x80, format("%.1lf", static_cast<double>(shownFps)));
    }
    if (qel->debugLevel & FRAME_DEBUG_GRAPH)
        drawFpsGraph();
}

// Draws one point per ring entry, the newest at the right edge and older ones leftward. The caller
// has already checked that graphics exists.
void ContextManager::drawFpsGraph() {
    QelGraphics* graphics = qel->pQelGraphics;
    int halfWidth = graphics->logicalWidth / 2;
    int halfHeight = graphics->logicalHeight / 2;
    // The vertices are in centred logical units, so the transform left by the last drawn object
    // must not apply.
    graphics->resetWorldTransform();

    VertexBuffer strip(GRAPH_POINTS);
    for (int i = 0; i < GRAPH_POINTS; ++i) {
        // Unsigned modulo: the frame counter may be below i early on.
        unsigned index = (static_cast<unsigned>(qel->frameCount) - static_cast<unsigned>(i)) % FPS_RING_SIZE;
        // Four frames per second make one unit of height: on a 480 high screen an entry of 60 lies
        // at 15 - 240 = -225. Above 60 is green, 31 to 60 yellow, 30 and below red.
        int entry = qel->fpsRing[index];
        UColor colour = entry > 60 ? 0xff008000u : entry > 30 ? 0xffc0c000u : 0xff800000u;
        strip.pVertexData[i].set(static_cast<float>(halfWidth - i), static_cast<float>(entry / 4 - halfHeight), 0,
                                 colour, 0, 0);
    }
    strip.upload();
    strip.draw(nullptr, PRIMITIVE_LINESTRIP, 0, -1);

    VertexBuffer reference(2);
    // Same scale as the graph, so a curve that touches this line runs at maxFps.
    float y = static_cast<float>(global->gameData.maxFps / 4 - halfHeight);
    reference.pVertexData[0].set(static_cast<float>(halfWidth - GRAPH_POINTS), y, 0, 0xffff0000u, 0, 0);
    reference.pVertexData[1].set(static_cast<float>(halfWidth), y, 0, 0xffff0000u, 0, 0);
    reference.upload();
    reference.draw(nullptr, PRIMITIVE_LINELIST, 0, -1);
}
