#pragma once
// The pause menu over the menu background (the game is not drawn while
// paused): a "Paused" panel with Resume, and Quit game, which asks "Are you
// sure?" first. Resume or Escape returns to the game; Quit with Yes ends the
// running game as well, and the screen stack takes both off in one tick.
// Deleted when it leaves the stack. Main thread only.
#include "engine/core/engine/Context.h"

class MenuItemButton;

class ContextPause : public Context {
public:
    ContextPause();
    ~ContextPause() override;
    void tickContents(double time, double dt) override;

    // Pushes a pause screen over the game screen while that screen is the
    // top one; a pause already pushed is the top, so a second press, or a
    // focus loss on top of a key, never stacks a second one.
    static void pauseGame(Context* gameScreen);

    MenuItemButton* resumeButton = nullptr; // child
    MenuItemButton* quitButton = nullptr;   // child
};
