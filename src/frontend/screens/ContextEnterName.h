#pragma once
// The name entry: a dialog over the screen below it that takes a new
// player's name from the keyboard (at most 15 characters of the set below,
// Backspace, Enter; every key typed to it, in order, one a frame), shows it centred with a blinking cursor,
// and on OK or Enter adds it, trimmed, as a new current profile. OK stays disabled while the trimmed name is
// empty. Opened from the player list (Escape closes it) or forced by the main menu's greeting (Escape does
// nothing, only a name closes it). Deleted when popped.
#include "engine/core/engine/Context.h"
#include "frontend/widgets/EditBox.h"

#include <string>

class MenuItemButton;
class TextLabel;

// The text with the cursor "_" after it.
std::string appendCursor(const std::string& text);

class ContextEnterName : public Context {
public:
    static constexpr int MAX_NAME_LENGTH = NameCharacters::MAX_NAME_LENGTH;

    // Plays "pop".
    explicit ContextEnterName(bool bEscapeCloses);
    ~ContextEnterName() override;

    // Typing, the cursor, the label, OK's state, and the confirmation.
    void tickContents(double time, double dt) override;
    // The screen below, then the children.
    void renderContents() override;

    MenuItemButton* pOkButton = nullptr; // child
    TextLabel* pNameLabel = nullptr;     // child, kept alive by the screen
    std::string name;
};
