#pragma once
// The modal dialog of the front end: a framed panel with an optional title,
// a word-wrapped text ('|' breaks a line, colour markers allowed) and up to
// two buttons, drawn over the screen below it on the stack, which stands
// still while the box is open. The first button answers 0 and the second 1,
// written into an int the caller owns (pResult, may be null); the box then
// finishes. Escape closes it without an answer (-1 stays); a box with at most
// one button is also closed by a fire key or any click.
//
// Calling order: construct; set title, text, button1, button2 and pResult;
// build; push on the screen stack, which deletes the box when it is popped.
// The int must outlive the box. Everything the box shows is its child. Main
// thread only; needs the global object's fonts and the resources the
// buttons and "pop" need.
#include "engine/core/engine/Context.h"
#include "platform/d3d8/D3DXVector.h"

#include <string>

class MenuItemButton;

class ContextMessageBox : public Context {
public:
    // button1 is the current language's "OK".
    ContextMessageBox();
    ~ContextMessageBox() override;

    // Writes -1 into the result and lays out the panel, the title, the text
    // and the buttons.
    void build();

    // On the first entry plays "pop" at its natural frequency.
    void onEnter(bool bFirst) override;
    // The children, then the answer of a clicked button.
    void tickContents(double time, double dt) override;
    // The screen below (when there is one), then the box.
    void renderContents() override;

    D3DXVECTOR3 position{0, 0, 0};
    std::string title;
    std::string text;
    std::string button1;
    std::string button2;
    int* pResult = nullptr;
    MenuItemButton* pButton1 = nullptr; // child
    MenuItemButton* pButton2 = nullptr; // child
};
