#pragma once
// A player that needs no person: it plays the whole game from the main menu
// to the hall of fame through the input layer, pressing the keys of the
// players' bindings and moving and clicking the mouse exactly as the window
// system would report them. On the main menu it clicks the start button; in
// the player selection it presses each playing player's fire key once; in a
// game each active player's fighter steers under the nearest enemy, fires on
// every other frame, and bombs when enemies and their shots crowd it; on the
// end screen it presses fire to go on to the hall of fame. Every other screen
// (logo, intro, maps, cutscenes) it leaves to run its course.
//
// Beyond that it takes orders: click puts the pointer on a place of the
// screen and clicks there, as a hand on the mouse would, for a caller that
// goes through screens after the game; bGiveUp makes the fighters stop
// fighting, so that the game ends as a lost one does, at "game over!".
//
// Its choices depend only on the game's state, so a run with the same seed
// and clock replays exactly. Call drive once before every frame; it keeps
// track of what it holds and sends only the changes. Main thread only.
#include <set>

class Context;
class ContextGame;

class Autopilot {
public:
    // players 1 or 2: how many join the game.
    explicit Autopilot(int players);
    void drive();

    // Moves the pointer to (x, y), in the screens' centred units (y up), on
    // the frames that follow, presses the left button on the frame it gets
    // there and lets it go on the next. While a click is under way drive()
    // does nothing else; a second click before the first ends replaces it.
    void click(float x, float y);
    bool isClicking() const { return clickStage != CLICK_NONE; }

    int players;
    // The fighters steer into the nearest enemy shot or enemy and neither
    // fire nor bomb: every ship is lost and the game ends at game over.
    bool bGiveUp = false;

private:
    void hold(int key, bool down);
    void releaseAll();
    // One motion towards (x, y) on the pointer's own scale (0 to 640 across,
    // 0 to 480 up); true, sending nothing, once it lies within slack of it.
    bool pointTo(double x, double y, double slack);
    void driveClick();
    void giveUp(ContextGame* game, int player);
    void clickStart(Context* menu);
    void joinPlayers();
    void fly(ContextGame* game, int player);

    std::set<int> held;
    int frame = 0;
    int joined = 0;
    int framesOnEndScreen = 0;
    int bombCooldown[2] = {};
    bool bButtonDown = false;

    static constexpr int CLICK_NONE = 0;
    static constexpr int CLICK_MOVING = 1;
    static constexpr int CLICK_PRESSED = 2;
    int clickStage = CLICK_NONE;
    float clickX = 0;
    float clickY = 0;
};
