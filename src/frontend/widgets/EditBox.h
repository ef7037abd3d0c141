#pragma once
// A one-line text field bound to a character buffer: while the pointer is
// over the enabled box, typed keys (new presses and their auto-repeat) add
// their character when the text is shorter than maxLength and the character
// is one of allowedCharacters, Backspace removes the last one, and the text
// is copied into the buffer as a C string every such tick. A blinking
// cursor shows while the box takes input. onTextChanged runs after every
// typed key other than Backspace, also when the character was refused.
//
// The buffer belongs to the caller, must outlive the box and must hold at
// least maxLength + 1 bytes and at least as many as its initial contents.
// Main thread only.
#include "common/NameCharacters.h"
#include "frontend/widgets/MenuItem.h"

// Typed characters are taken from allowedCharacters, by default
// EDIT_CHARACTERS, the set the name entry types from too: every printable
// ASCII character and the space except '`' and '~'.
class EditBox : public MenuItem {
public:
    EditBox(D3DXVECTOR3 position, const std::string& caption, const std::string& hint, char* buffer, int maxLength);
    ~EditBox() override;

    void tick(double time, double dt) override;
    // The text (and the cursor while shown) centred on the position by the
    // width of the text with its cursor, so it stands still as it blinks.
    void renderValue(D3DXVECTOR3 position) override;
    // Nothing here; subclasses react to typing.
    virtual void onTextChanged();

    std::string allowedCharacters;
    std::string text;
    int maxLength;
    char* pBuffer;
    bool bCursorVisible = false;
};
