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

    int players;

private:
    void hold(int key, bool down);
    void releaseAll();
    void clickStart(Context* menu);
    void joinPlayers();
    void fly(ContextGame* game, int player);

    std::set<int> held;
    int frame = 0;
    int joined = 0;
    int framesOnEndScreen = 0;
    int bombCooldown[2] = {};
    bool bButtonDown = false;
};
