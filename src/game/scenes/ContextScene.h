#pragma once
// The base of every screen of the game itself (intro, solar map, cutscenes,
// the play context). Its game objects run in the rendering pass: the
// children draw and update, then the script runs, once per rendered frame.
// The tick pass only moves the screen's clock, its state machine and its
// objects' state timers.
//
// The scene time is the screen's clock as of its last tick; timelines test
// it with isTime. Leaving the screen saves the game camera and entering it
// restores it, so a covering screen may move the camera freely; entering
// also sends the transition overlay clearing (from fully covering when
// bFadeIn is set). The pointer is hidden. Main thread only.
#include "engine/core/engine/Context.h"
#include "engine/media/drawing/TextureHold.h"

class ContextScene : public Context {
public:
    ContextScene();
    ~ContextScene() override;

    void onEnter(bool bFirst) override;
    // When popped, onClose follows the camera's save.
    void onExit(bool bPopped) override;
    void tickContents(double time, double dt) override;
    void renderContents() override;

    // The scene's timeline and game logic; nothing here.
    virtual void script();
    virtual void restoreCamera();
    virtual void saveCamera();
    // Runs when the screen leaves the stack; nothing here.
    virtual void onClose();

    // True in the one rendered frame whose tick carried the scene time past
    // s (s itself included): from the time up to which the script has
    // already run to the scene time. An event at 0 or before never fires,
    // nor one that a frame rendered again without a tick would repeat.
    bool isTime(double s) const;

    // The top row for a line of text wanted at row `top` (game pixels) in a
    // font whose glyphs are lineHeight rows tall: that row, or higher where
    // the line's lowest row would leave no empty row above the screen's
    // bottom edge.
    static double lineTopAboveBottom(double top, int lineHeight);

    // Names an image that this scene alone shows (registered under the name;
    // nothing when it is not an image): its device textures are held from
    // the scene's first entry until it leaves the stack.
    void showsOnly(const char* textureName);

    double sceneTime = 0;
    bool bFadeIn = false;
    double savedCameraX = 0;
    double savedCameraY = 0;

private:
    // The scene time the script has already seen.
    double scriptedUpTo = 0;
    TextureHold sceneImages;
};
