#pragma once
// The base of every object of the game's world. The game runs its objects
// in the render pass: rendering a game object calls update, which moves,
// tests and draws it once per rendered frame. The tick pass stays the
// engine object's: it advances the state machine and ticks the children.
// A game object placed directly under a screen is updated whenever the
// screen renders its contents, also in frames in which it is not ticked.
// Objects die by setting their deletion mark; their parent's next walk
// destroys them. Main thread only.
#include "engine/core/objects/QelBase.h"

class GameObject : public QelBase {
public:
    GameObject();
    ~GameObject() override;
    // Calls update and nothing else (children are not rendered).
    void render() override;
    // One rendered frame of work; nothing here.
    virtual void update();
};
