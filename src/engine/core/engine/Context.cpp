/*
 * Steps one screen's clock, camera and contents and draws them, with the optional pre- and
 * post-context run before and after. tick settles dt and time first, because the camera and the
 * contents are stepped with them. Both tick and render make the screen current only for its own
 * part, so the pre- and post-context run under the outer screen.
 */
#include "engine/core/engine/Context.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/media/drawing/Camera.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/input/QelInput.h"
#include "platform/d3d8/D3D8.h"

QEL_REGISTER_CLASS(Context, QelBase, classFactory<Context>)

Context::Context() {
    pCamera = new Camera();
}

Context::~Context() {
    delete pCamera;
    pCamera = nullptr;
}

void Context::tickFrame(double t, double step) { tick(t, step); }
void Context::renderFrame() { render(); }
void Context::onEnter(bool) {}
void Context::onExit(bool) {}
void Context::tickContents(double t, double step) { QelBase::tick(t, step); }
void Context::renderContents() { QelBase::render(); }

void Context::tick(double, double) {
    if (pPreContext)
        pPreContext->tick(time, dt);
    Context* saved = qel->pCurrentContext;
    qel->pCurrentContext = this;

    dt = qel->getFrameDelta();
    // The limit comes before the scale: with a limit of 0.1, a 0.5 s frame at timeScale 2 gives a
    // step of 0.2.
    if (dt > qel->maxFrameDuration)
        dt = qel->maxFrameDuration;
    dt *= timeScale;
    time += dt;
    // A duration of zero means no time limit.
    if (duration != 0 && time > duration)
        bFinished = true;

    // The pointer is mapped after the camera's tick and before the contents run, so they read this
    // frame's position.
    if (pCamera) {
        pCamera->tick(time, dt);
        updateMouseWorld();
    }
    tickContents(time, dt);
    if (pCamera)
        pCamera->update(time, dt);

    qel->pCurrentContext = saved;
    if (pPostContext)
        pPostContext->tick(time, dt);
}

void Context::render() {
    if (pPreContext)
        pPreContext->render();
    Context* saved = qel->pCurrentContext;
    qel->pCurrentContext = this;

    IDirect3DDevice8* device = qel->pQelGraphics ? qel->pQelGraphics->dxDevice : nullptr;
    // A zero clear colour leaves what was drawn earlier in place.
    if (device && static_cast<DWORD>(clearColor) != 0)
        device->Clear(0, nullptr, D3DCLEAR_TARGET, static_cast<DWORD>(clearColor), 1.0f, 0);
    // The view matrix is kept so that the camera's changes do not carry over into the post-context
    // or an outer screen.
    D3DMATRIX view{};
    if (device)
        device->GetTransform(D3DTS_VIEW, &view);
    if (pCamera)
        pCamera->render();
    renderContents();
    if (device)
        device->SetTransform(D3DTS_VIEW, &view);

    qel->pCurrentContext = saved;
    if (pPostContext)
        pPostContext->render();
}

void Context::updateMouseWorld() {
    pointerWorldPrev = pointerWorld;
    D3DXVECTOR3 pointer{0, 0, 0};
    if (qel->pQelInput) {
        pointer.x = qel->pQelInput->mousePos.x;
        pointer.y = qel->pQelInput->mousePos.y;
    }
    pointerWorld = pCamera->screenToWorld(pointer);
    pointerWorldDelta.x = pointerWorld.x - pointerWorldPrev.x;
    pointerWorldDelta.y = pointerWorld.y - pointerWorldPrev.y;
    pointerWorldDelta.z = pointerWorld.z - pointerWorldPrev.z;
}
