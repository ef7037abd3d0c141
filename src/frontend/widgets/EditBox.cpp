/*
 * Turns typed keys into edits of text and mirrors text into the caller's buffer. tick handles at
 * most one key, runs the onTextChanged hook and then copies, so a change a subclass makes to text
 * in the hook reaches the buffer in the same tick. While the box is disabled or not hovered,
 * nothing is copied.
 */
#include "frontend/widgets/EditBox.h"

#include "engine/core/engine/Qel.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontQuad.h"

#include <cstring>

namespace {

constexpr int BACKSPACE = 8;
constexpr char CURSOR[] = "_";
// The cursor is shown for one eighth of a second, then hidden for one.
constexpr double BLINKS_PER_SECOND = 8.0;

} // namespace

EditBox::EditBox(D3DXVECTOR3 where, const std::string& captionText, const std::string& hintText, char* buffer,
                 int length)
    : MenuItem(where, captionText, hintText), allowedCharacters(EDIT_CHARACTERS), text(buffer), maxLength(length),
      pBuffer(buffer) {}

EditBox::~EditBox() = default;

void EditBox::tick(double t, double dt) {
    MenuItem::tick(t, dt);
    QelInput* input = qel->pQelInput;
    if (bDisabled || !bHover || !input) {
        bCursorVisible = false;
        return;
    }
    const int character = input->keyToAscii(input->getRepeatedKey());
    if (character == BACKSPACE) {
        if (!text.empty())
            text.pop_back();
    } else if (character != 0) {
        if (static_cast<long>(text.size()) < maxLength &&
            allowedCharacters.find(static_cast<char>(character)) != std::string::npos)
            text += static_cast<char>(character);
        onTextChanged();
    }
    // The extra byte is the terminating zero. The length is that of text, not maxLength, so code
    // that sets text directly must keep it within the buffer.
    std::memcpy(pBuffer, text.c_str(), text.size() + 1);
    // At t = 0.1 the product truncates to 0 and the cursor shows; at t = 0.2 it is 1 and the
    // cursor is hidden.
    bCursorVisible = static_cast<long long>(t * BLINKS_PER_SECOND) % 2 == 0;
}

void EditBox::onTextChanged() {}

void EditBox::renderValue(D3DXVECTOR3 at) {
    const int width = pFont->measureText(text + CURSOR, nullptr).width;
    D3DXVECTOR3 anchor{at.x - static_cast<float>(width / 2), at.y, at.z};
    Renderable label;
    label.set(nullptr, &anchor, &rotation, &scale);
    label.color = color;
    pFont->renderString(&label, FONT_ALIGN_LEFT | FONT_ALIGN_VCENTER, bCursorVisible ? text + CURSOR : text);
}
