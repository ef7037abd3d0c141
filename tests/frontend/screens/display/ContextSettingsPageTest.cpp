// The settings pages driven by pushed clicks and keys: each widget changes
// exactly its field of the game record; a page applies the settings once
// when it is popped and not while it is covered (the volumes reach the
// mixer, a new video mode the back buffer through the engine's freeze); the
// video mode stays at 640 x 480 or above while debugging is locked.
#include "frontend/screens/ContextOptionsControls.h"
#include "frontend/screens/ContextOptionsGameplay.h"
#include "frontend/screens/ContextOptionsGraphics.h"
#include "frontend/screens/ContextOptionsSound.h"
#include "frontend/screens/ContextPlayer2Controls.h"
#include "platform/bass/Bass.h"
#include "platform/dinput8/DikCodes.h"

#include "frontend/widgets/display/SettingsWidgetFixture.h"

#include <functional>

namespace {

using settingstest::SettingsFixture;
using Pages = SettingsFixture;

using Make = std::function<Context*()>;
using Edit = std::function<void(GlobalData&)>;

// The pages come from functions and not as ready objects, because a page has to be created after
// its case has prepared the record.
const Make GAMEPLAY = [] { return new ContextOptionsGameplay(); };
const Make CONTROLS = [] { return new ContextOptionsControls(); };
const Make PLAYER2 = [] { return new ContextPlayer2Controls(); };
const Make GRAPHICS = [] { return new ContextOptionsGraphics(); };
const Make SOUND = [] { return new ContextOptionsSound(); };

// These are the first index into keyBindings. The second index is the player, 0 for player 1 and 1
// for player 2.
constexpr int UP = 2, DOWN = 3, LEFT = 0, RIGHT = 1, FIRE = 4, BOMB = 5;

// Each case prepares the record, opens a page, makes one input and compares the whole record with
// a copy that has only the expected edit. A widget that also touches another field therefore
// fails, and an empty edit states that nothing may change.
TEST_F(Pages, EachWidgetChangesExactlyItsFieldOfTheRecord) {
    const struct {
        const char* name;
        Make page;
        Edit before; // the record's starting values for the case
        // The position of the widget, or of one of its arrows. A key case needs it too, because
        // the key goes to the widget under the pointer.
        float x, y;
        int dik; // 0: a click at (x, y); otherwise that key with the pointer there
        Edit expected;
    } cases[] = {
        {"difficulty up", GAMEPLAY, [](GlobalData& d) { d.difficulty = 0; }, 151, 40, 0,
         [](GlobalData& d) { d.difficulty = 1; }},
        {"difficulty at its top", GAMEPLAY, [](GlobalData& d) { d.difficulty = 1; }, 151, 40, 0, [](GlobalData&) {}},
        {"shared lives", GAMEPLAY, [](GlobalData& d) { d.bSharedLives = false; }, 0, 0, 0,
         [](GlobalData& d) { d.bSharedLives = true; }},
        {"cheats", GAMEPLAY, [](GlobalData& d) { d.bAllowCheats = true; }, 0, -40, 0,
         [](GlobalData& d) { d.bAllowCheats = false; }},
        {"player 1 up", CONTROLS, [](GlobalData&) {}, 0, 120, DIK_I, [](GlobalData& d) { d.keyBindings[UP][0] = DIK_I; }},
        {"player 1 down", CONTROLS, [](GlobalData&) {}, 0, 80, DIK_K, [](GlobalData& d) { d.keyBindings[DOWN][0] = DIK_K; }},
        {"player 1 left", CONTROLS, [](GlobalData&) {}, 0, 40, DIK_J, [](GlobalData& d) { d.keyBindings[LEFT][0] = DIK_J; }},
        {"player 1 right", CONTROLS, [](GlobalData&) {}, 0, 0, DIK_L, [](GlobalData& d) { d.keyBindings[RIGHT][0] = DIK_L; }},
        {"player 1 fire", CONTROLS, [](GlobalData&) {}, 0, -40, DIK_B, [](GlobalData& d) { d.keyBindings[FIRE][0] = DIK_B; }},
        {"player 1 missile", CONTROLS, [](GlobalData&) {}, 0, -80, DIK_N,
         [](GlobalData& d) { d.keyBindings[BOMB][0] = DIK_N; }},
        {"the menu key takes nothing", CONTROLS, [](GlobalData&) {}, 0, -120, DIK_M, [](GlobalData&) {}},
        {"player 2 up", PLAYER2, [](GlobalData&) {}, 0, 120, DIK_I, [](GlobalData& d) { d.keyBindings[UP][1] = DIK_I; }},
        {"player 2 missile", PLAYER2, [](GlobalData&) {}, 0, -80, DIK_N,
         [](GlobalData& d) { d.keyBindings[BOMB][1] = DIK_N; }},
        {"player 2 takes player 1's key", PLAYER2, [](GlobalData& d) { d.keyBindings[FIRE][0] = DIK_B; }, 0, -40, DIK_B,
         [](GlobalData& d) {
             // A key serves one action only. When player 2's fire takes B, player 1's fire, which
             // held it, is set to 0, so this case expects two changes.
             d.keyBindings[FIRE][0] = 0;
             d.keyBindings[FIRE][1] = DIK_B;
         }},
        {"detail down", GRAPHICS, [](GlobalData& d) { d.detailLevel = 1; }, -236, 0, 0,
         [](GlobalData& d) { d.detailLevel = 0; }},
        {"video mode down", GRAPHICS, [](GlobalData& d) { d.videoMode = 2; }, 184, 80, 0,
         [](GlobalData& d) { d.videoMode = 1; }},
        {"video mode not below 640 x 480", GRAPHICS, [](GlobalData& d) { d.videoMode = 1; }, 184, 80, 0,
         [](GlobalData&) {}},
        {"video mode 320 x 240 raised by a click", GRAPHICS, [](GlobalData& d) { d.videoMode = 0; }, 224, 80, 0,
         [](GlobalData& d) { d.videoMode = 1; }},
        // Switched off, so that the window stays as it is when the page closes.
        {"full screen", GRAPHICS, [](GlobalData& d) { d.bFullScreen = true; }, 185, 40, 0,
         [](GlobalData& d) { d.bFullScreen = false; }},
        {"v-sync", GRAPHICS, [](GlobalData& d) { d.bVSync = true; }, 185, 0, 0, [](GlobalData& d) { d.bVSync = false; }},
        {"bilinear filter", GRAPHICS, [](GlobalData& d) { d.bBilinearFilter = true; }, 185, -40, 0,
         [](GlobalData& d) { d.bBilinearFilter = false; }},
        {"show fps", GRAPHICS, [](GlobalData& d) { d.bShowFps = false; }, 185, -80, 0,
         [](GlobalData& d) { d.bShowFps = true; }},
        {"audio quality up", SOUND, [](GlobalData& d) { d.audioQuality = 1; }, 140, 80, 0,
         [](GlobalData& d) { d.audioQuality = 2; }},
        {"sound volume down", SOUND, [](GlobalData& d) { d.soundVolume = 10; }, -12, 40, 0,
         [](GlobalData& d) { d.soundVolume = 9; }},
        {"music volume up", SOUND, [](GlobalData& d) { d.musicVolume = 10; }, 140, 0, 0,
         [](GlobalData& d) { d.musicVolume = 11; }},
        {"music volume at its top", SOUND, [](GlobalData& d) { d.musicVolume = 24; }, 140, 0, 0, [](GlobalData&) {}},
        {"in-game music", SOUND, [](GlobalData& d) { d.bInGameMusic = true; }, -11, -40, 0,
         [](GlobalData& d) { d.bInGameMusic = false; }},
    };
    for (const auto& c : cases) {
        // A reference to the live record, which all the cases share. The fields set below are put
        // back for every case, and before() then changes what its case needs.
        GlobalData& data = global->gameData;
        // Windowed, without v-sync and in mode 1 (640 x 480), so that closing a page gives the
        // window no new mode unless the case itself asks for one.
        data.bFullScreen = false;
        data.bVSync = false;
        data.videoMode = 1;
        // Bindings on keys no case presses (F1 ...).
        for (int a = 0; a < GlobalData::ACTIONS; ++a)
            for (int p = 0; p < GlobalData::PLAYERS; ++p)
                data.keyBindings[a][p] = DIK_F1 + a * GlobalData::PLAYERS + p;
        // The loop above gives every pair of action and player its own key code, the last being
        // DIK_F1 + ACTIONS * PLAYERS - 1. This takes the next one, so no two bindings start out
        // equal.
        data.extraBinding = DIK_F1 + GlobalData::ACTIONS * GlobalData::PLAYERS;
        c.before(data);
        Context* page = push(c.page());
        // Copied after the page has been pushed and before the input, so that the comparison
        // covers only what the click or key does.
        GlobalData expected = data;
        c.expected(expected);
        moveMouseTo(c.x, c.y);
        if (c.dik)
            tapKey(c.dik);
        else
            clickAt(c.x, c.y);
        // The expected record is turned into bytes by toBytes() so that it can be compared with
        // record() as a whole and not field by field.
        EXPECT_EQ(record(), [&] {
            settingstest::Record bytes{};
            expected.toBytes(bytes.data());
            return bytes;
        }()) << c.name;
        // The page is closed from here, whatever its buttons do, and the two frames let it be
        // popped before the next case resets the record.
        page->bFinished = true;
        frames(2);
    }
}

TEST_F(Pages, APageAppliesTheVolumesWhenPoppedAndNotWhileCovered) {
    GlobalData& data = global->gameData;
    // The volumes run from 0 to 24 and BASS takes 0 to 10000, so 24 gives 10000. applySettings()
    // makes this the known starting point of the mixer.
    data.soundVolume = 24;
    data.musicVolume = 24;
    global->applySettings();
    ASSERT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 10000u);

    auto* controls = push(new ContextOptionsControls());
    // Written straight into the record while the page is open. From here on record and mixer
    // differ, which shows at which moment a page passes the values on.
    data.soundVolume = 15;
    data.musicVolume = 15;
    clickAt(174, -190); // Player 2 controls...
    frame();
    ASSERT_NE(dynamic_cast<ContextPlayer2Controls*>(top()), nullptr);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 10000u) << "covering applies nothing";
    tapKey(DIK_ESCAPE);
    frame();
    ASSERT_EQ(top(), controls);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 10000u) << "the second player's page applies nothing";
    tapKey(DIK_ESCAPE);
    frame();
    // Popping the controls page applies the settings: 15 / 24 of 10000 is 6250.
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 6250u);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_MUSIC), 6250u);
    // The music volume sets two BASS channels, the one for music modules and the one for streams.
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), 6250u);

    // The record now says 24, but closing this page must leave the mixer at 6250. The difference
    // is left standing on purpose, so that the sound page has something to apply when it is popped
    // below.
    push(new ContextOptionsGameplay());
    data.soundVolume = 24;
    tapKey(DIK_ESCAPE);
    frame();
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 6250u) << "the gameplay page applies nothing";

    push(new ContextOptionsSound());
    tapKey(DIK_ESCAPE);
    frame();
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_SAMPLE), 10000u);
}

TEST_F(Pages, ANewVideoModeReachesTheBackBufferThroughTheFreezeWhenTheGraphicsPageCloses) {
    GlobalData& data = global->gameData;
    data.bFullScreen = false;
    data.videoMode = 1;
    push(new ContextOptionsGraphics());
    // The arrow takes the mode from 1 (640 x 480) to 2 (800 x 600) in the record only. The back
    // buffer has to keep its width of 640 until the page is closed.
    clickAt(264, 80); // the video mode's right arrow
    ASSERT_EQ(data.videoMode, 2);
    EXPECT_EQ(snapshot()->width, 640) << "nothing applied while the page is open";
    tapKey(DIK_ESCAPE);
    int width = 0, height = 0;
    // The change comes through the engine's freeze and so not necessarily in the next frame. The
    // loop waits up to 100 frames for the new width. If it never comes, the last size read stays
    // in width and height and the checks below fail with it.
    for (int i = 0; i < 100 && width != 800; ++i) {
        frame();
        // Width and height are taken from the same image, so they cannot mix the sizes before and
        // after the change.
        auto image = snapshot();
        width = image->width;
        height = image->height;
    }
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
}

} // namespace
