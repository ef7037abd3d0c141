#pragma once
// The scripted scene that runs once at start-up, over the main menu: the
// title picture, the game's logo with the notice line, a pan across the
// solar system with captions, a fighter that shoots at a lone vorlack, the
// swarm that pours in behind it, and the fighter racing off while the menu
// music starts again. Its script is a function of the scene time; it ends at
// 126.1 s, or earlier when skipped (fire or a click).
//
// The stage (sky, planets, captions), the laser, the vorlacks and the
// effects are children; the fighter is owned but not a child (the script
// moves and draws it), and so is its embedded flame. All die with the scene,
// which is deleted when popped. Main thread only.
#include "game/effects/EngineFlame.h"
#include "game/scenes/ContextScene.h"

class SpriteObject;
class VorlackIntro;

class ContextIntro : public ContextScene {
public:
    static constexpr int PLANETS = 11;
    // The captions, centred on this point of the screen in game pixels.
    static constexpr double CAPTION_X = 320;
    static constexpr double CAPTION_Y = 400;
    // The notice line under the logo ends at NOTICE_X, with its top on
    // row NOTICE_Y, or higher where a font's line that tall would leave
    // no empty row between its descenders and the screen's bottom edge.
    static constexpr double NOTICE_X = 638;
    static constexpr double NOTICE_Y = 470;
    static double noticeTop(int lineHeight);

    ContextIntro();
    ~ContextIntro() override;
    void script() override;
    // Always fades in, whatever bFadeIn says.
    void restoreCamera() override;
    // Skipped while the music stands stopped: the menu music starts again.
    void onClose() override;

    SpriteObject* fighter = nullptr; // owned
    SpriteObject* laser = nullptr;   // a child while it exists
    EngineFlame flame;
    VorlackIntro* loneVorlack = nullptr; // a child
    // The x of each system's planet, from the outermost to the sun; the
    // solar map places its planets the same way.
    static void fillPlanetTable(int (&table)[PLANETS]);
    int planetX[PLANETS] = {};

private:
    void buildStage();
    // The fighter and the lone vorlack, once; every step that moves the
    // fighter waits for it, so a frame that jumps past its moment still
    // makes it first.
    void makeActors();
    void pourSwarm();
    void chaseScene();
    void raceOff();

    bool bMusicStopped = false;
};
