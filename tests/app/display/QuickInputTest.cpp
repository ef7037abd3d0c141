// The real program driven through the X server with the quick input real
// hands give (xdotool's own timing: a key or a click shorter than a frame):
// a first start where a click on a flag chooses the language, a tap of fire
// skips the logo, a name typed at full speed arrives whole, and clicks on
// the menus each act once. Then the three ways the window ends from outside
// the game's own quit: the window destroyed by another client and the X
// connection killed, each of which must still leave the run's changes on
// disk.
#include "frontend/global/GlobalData.h"
#include "frontend/global/ProfileManager.h"

#include "support/XProgramSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace std::chrono_literals;
using testsupport::pause;
using testsupport::xdotool;

namespace {

// Places in centred logical units, y up.
constexpr float ENGLISH_FLAG_Y = 150;
constexpr float MENU_OPTIONS_Y = -80;
constexpr float OPTIONS_GAMEPLAY_Y = 80;
constexpr float GAMEPLAY_SHARED_LIVES_Y = 0;
constexpr float QUIT_X = -220;
constexpr float QUIT_Y = -190;

class QuickInput : public testsupport::XProgramSession {
protected:
    QuickInput() : XProgramSession("quickinput") {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(XProgramSession::SetUp());
        // No language yet: the first start asks for one.
        std::ofstream config(data / "Tovmira.cfg", std::ios::binary);
        config << "[QelGraphics]\r\nbFullScreen=No\r\nscreenWidth=640\r\nscreenHeight=480\r\n";
    }

    // The first start up to a setting changed on the gameplay page, every
    // key and click sent quickly.
    void firstStartAndChangeASetting() {
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(logHas("Loader::loadStuff(): Multilanguage mode (-1).", 30s)) << "no language asked" << logTail();
        pause(500ms);
        quickClickAt(0, ENGLISH_FLAG_Y);
        ASSERT_TRUE(logHas("Global initialization complete", 30s))
            << "a quick click on the flag chose no language" << logTail();
        ASSERT_TRUE(logHas("ContextAutoConfigure::onExit(): bTFACTORSupport", 10s))
            << "the first screen did not close" << logTail();

        // The logo shows for three and a half seconds and the intro over
        // the menu for two minutes, unless fire skips them; the name entry
        // opens with the menu after them and takes only what is typed to it,
        // so the name arrives only when both taps skipped their screens.
        pause(300ms);
        xdotool("key space");
        pause(1000ms);
        xdotool("key space");
        pause(1500ms);
        xdotool("type ZoeMaxwell");
        xdotool("key Return");
        ASSERT_TRUE(logHas("Changing profile to 'ZoeMaxwell'...", 5s))
            << "the name entry did not receive exactly the name typed" << logTail();
        pause(500ms);

        // Each click acts once: the toggle clicked once ends up changed.
        quickClickAt(0, MENU_OPTIONS_Y);
        pause(500ms);
        quickClickAt(0, OPTIONS_GAMEPLAY_Y);
        pause(500ms);
        quickClickAt(0, GAMEPLAY_SHARED_LIVES_Y);
        pause(300ms);
    }

    // What the run left on disk: the language chosen, the name, the setting.
    void expectTheRunSaved() {
        std::string config = testsupport::readWholeFile(data / "Tovmira.cfg");
        EXPECT_NE(config.find("defaultLanguage=0"), std::string::npos) << config;
        ProfileManager profiles{ProfilesWithoutFile{}};
        profiles.load(data.string());
        EXPECT_STREQ(profiles.getCurrentProfileName(), "ZoeMaxwell");
        GlobalData record{GlobalDataWithoutFile{}};
        const bool bDefault = record.bSharedLives;
        record.load(data.string());
        EXPECT_NE(record.bSharedLives, bDefault) << "the setting clicked once";
    }
};

TEST_F(QuickInput, FlagLogoNameAndMenuClicksEachTakeAQuickPressAndTheQuitSavesThem) {
    ASSERT_NO_FATAL_FAILURE(firstStartAndChangeASetting());
    xdotool("key Escape"); // back to the options
    pause(500ms);
    xdotool("key Escape"); // back to the menu
    pause(500ms);
    quickClickAt(QUIT_X, QUIT_Y);
    ASSERT_TRUE(program->waitExit(20s)) << "a quick click on Quit did not end the program" << logTail();
    EXPECT_EQ(program->status, 0);
    EXPECT_NE(logText().find("Done. Clean exit."), std::string::npos) << logTail();
    expectTheRunSaved();
    // The main menu's Website link reads its address, which writes the
    // default; the server's address waits until a screen that uses the
    // server is opened, and none was.
    std::string config = testsupport::readWholeFile(data / "Tovmira.cfg");
    EXPECT_NE(config.find("webSite=https://www.drovane.example/"), std::string::npos) << config;
    EXPECT_EQ(config.find("webServer="), std::string::npos) << config;
}

TEST_F(QuickInput, TheWindowDestroyedFromOutsideClosesAsTheCloseBoxDoes) {
    ASSERT_NO_FATAL_FAILURE(firstStartAndChangeASetting());
    xdotool("windowclose " + window);
    ASSERT_TRUE(program->waitExit(20s)) << "the program went on without its window" << logTail();
    EXPECT_EQ(program->status, 0) << logTail();
    std::string log = logText();
    const std::string last = "Done. Clean exit.";
    ASSERT_GE(log.size(), last.size() + 1);
    EXPECT_EQ(log.substr(log.find_last_not_of("\r\n") + 1 - last.size(), last.size()), last) << logTail();
    expectTheRunSaved();
}

TEST_F(QuickInput, TheConnectionKilledStillSavesTheRunAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(firstStartAndChangeASetting());
    ASSERT_EQ(std::system(("timeout 5 xkill -id " + window + " >/dev/null 2>&1").c_str()), 0) << "xkill failed";
    ASSERT_TRUE(program->waitExit(20s)) << "the program went on without its display" << logTail();
    EXPECT_EQ(program->status, 1) << logTail();
    EXPECT_NE(logText().find("The connection to the display was lost"), std::string::npos) << logTail();
    EXPECT_EQ(logText().find("Done. Clean exit."), std::string::npos);
    expectTheRunSaved();
}

} // namespace
