/*
 * Decides each frame which object has the focus and sends it the mouse and keyboard events.
 * dispatch() first finds the object under the pointer, then settles the focus, and only then
 * reports clicks, movement and keys, so a press and the events after it reach the newly focused
 * object.
 */
#include "engine/core/focus/FocusRouter.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/focus/QelEvent.h"
#include "engine/core/net/NetRole.h"
#include "engine/core/net/QelNetwork.h"
#include "engine/core/objects/Utilities.h"
#include "engine/media/input/QelInput.h"
#include "platform/dinput8/DikCodes.h"

namespace {
// An object takes no input when it or one of its ancestors ignores input.
bool ignoresInput(QelBase* object) {
    for (QelBase* o = object; o; o = o->getParent())
        if (o->bIgnoreInput)
            return true;
    return false;
}

void setRole(NetRole* role) {
    if (qel && qel->pQelNetwork)
        qel->pQelNetwork->THEROLE = role;
}
} // namespace

FocusRouter::FocusRouter() = default;

FocusRouter::~FocusRouter() {
    hover.set(nullptr);
    focus.set(nullptr);
    roleLink.set(nullptr);
}

void FocusRouter::sendEvent(int type, QelBase* sender, QelBase* target) {
    Event e;
    e.type = type;
    e.sender = sender;
    // With no target the router receives the event itself, which is where input goes while nothing
    // has the focus.
    e.target = target ? target : this;
    e.router = this;
    deliverEvent(e.target, e);
}

// The old object is told first, while it still holds the focus, and finds its successor in param2;
// the new one is told once the focus is its own.
void FocusRouter::setFocus(QelBase* newFocus) {
    if (newFocus == focus.target)
        return;
    if (QelBase* old = focus.target) {
        Event e;
        e.type = EVENT_FOCUS_LOST;
        e.sender = this;
        e.target = old;
        e.router = this;
        e.param2 = reinterpret_cast<std::intptr_t>(newFocus);
        deliverEvent(old, e);
    }
    focus.set(newFocus);
    if (newFocus)
        sendEvent(EVENT_FOCUS_GAINED, this, newFocus);
}

void FocusRouter::dispatch(QelBase* root) {
    // The role applies only during this dispatch; the last line clears it.
    if (roleLink.target)
        setRole(dynamic_cast<NetRole*>(roleLink.target));
    QelInput* input = qel->pQelInput;

    int n = input->isKeyDown(DIK_TAB) ? 1 : 0;
    hover.set(root ? root->pick(n) : nullptr);

    // Done before any event is sent, so an object that became inactive gets no more input.
    if (QelBase* f = focus.target)
        if (f->bInactive || ignoresInput(f))
            setFocus(nullptr);

    bool down = input->isMouseButtonDown(0);
    bool wasDown = (input->prevMouseState.rgbButtons[0] & 0x80) != 0;
    if (down && !wasDown) {
        pressPos = input->mousePos;
        QelBase* h = hover.target;
        // A press on empty space clears the focus, while a press on an object that ignores input
        // leaves it where it was.
        if (h != focus.target && (!h || !ignoresInput(h)))
            setFocus(h);
    }
    if (!down && wasDown) {
        D3DXVECTOR3 moved{pressPos.x - input->mousePos.x, pressPos.y - input->mousePos.y,
                          pressPos.z - input->mousePos.z};
        // A release counts as a click only near the press: a move of (1, 1, 0) is about 1.41 long
        // and clicks, (2, 0, 0) does not.
        if (vectorLength(moved) < 2.0f)
            sendEvent(EVENT_CLICK, this, focus.target);
    }
    const D3DXVECTOR3& d = input->mouseDelta;
    if (d.x != 0 || d.y != 0 || d.z != 0) {
        sendEvent(EVENT_POINTER_MOVE, this, focus.target);
        if (down)
            sendEvent(EVENT_DRAG, this, focus.target);
    }
    if (input->getRepeatedKey() != 0)
        sendEvent(EVENT_KEY, this, focus.target);
    setRole(nullptr);
}
