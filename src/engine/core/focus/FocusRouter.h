#pragma once
// Turns the pointer and the keyboard into events for engine objects. Once
// per ticking frame dispatch() finds the object under the pointer (hover),
// keeps the focus on the object last pressed, and sends the focus object
// click, drag, pointer-move and key events. Focus and hover are weak: an
// object that dies simply leaves them, with no focus-lost event. Owned by
// the engine object (Qel::pFocusRouter). Main thread only.
#include "engine/core/objects/QelBase.h"
#include "engine/core/objects/WeakLink.h"
#include "platform/d3d8/D3DXVector.h"

class FocusRouter : public QelBase {
public:
    FocusRouter();
    ~FocusRouter() override;

    // One frame of routing over the tree below root.
    void dispatch(QelBase* root);
    // Moves the focus: focus lost to the old object (param2 the new one),
    // then focus gained to the new one; nothing when it does not change.
    void setFocus(QelBase* newFocus);
    // Delivers an event with both parameters 0 to target (the router itself when null).
    void sendEvent(int type, QelBase* sender, QelBase* target);

    QelBase* getFocus() const { return focus.target; }
    QelBase* getHover() const { return hover.target; }

    WeakLink roleLink{this};
    D3DXVECTOR3 pressPos{0, 0, 0};
    WeakLink focus{this};
    WeakLink hover{this};
};
