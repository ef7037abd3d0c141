#pragma once
// The base of the scenes between systems (and of the end screen): a game
// screen over the sky, with the player's fighter for the scripts to fly.
// The sky is the scene's pre-context, so it is ticked and drawn first; the
// fighter is not a child: the scripts update it themselves. Both are
// embedded and die with the scene.
//
// A cutscene is deleted when popped, fades in when entered and can be
// skipped (fire or a click). With the in-game music on it plays the
// cutscene music; closing fades whatever music plays out over a second,
// which ends it. Main thread only.
#include "game/effects/Sky.h"
#include "game/scenes/ContextScene.h"
#include "game/ships/Fighter.h"

class ContextCutscene : public ContextScene {
public:
    ContextCutscene();
    ~ContextCutscene() override;
    void onClose() override;

    Sky sky;
    Fighter fighter;
};
