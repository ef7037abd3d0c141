// The main menu on the real program: the forced name entry of a first
// start, the greeting's band and colour, Escape's question, the buttons and
// links, and the crash request.
#include "frontend/global/WebLinks.h"
#include "frontend/screens/ContextCredits.h"
#include "frontend/screens/ContextEnterName.h"
#include "frontend/screens/ContextHallOfFame.h"
#include "frontend/screens/ContextOptions.h"
#include "frontend/screens/ContextMain.h"
#include "frontend/screens/ContextMessageBox.h"
#include "frontend/screens/ContextPlayers.h"
#include "frontend/screens/PlayerGreeting.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/TextLabel.h"

#include "support/FrontEndFixture.h"

#include <cstdlib>
#include <filesystem>

namespace {

using testsupport::FrontEndFixture;

// Every test calls startMenu first; until then menu is null and greeting() has no list to walk.
class MainMenu : public FrontEndFixture {
protected:
    // The menu over the base screen; with a name, a profile of that name
    // is current before the menu first ticks.
    void startMenu(const char* name = "Ann") {
        // The profile is added before the menu is created and pushed, so the menu finds a named
        // player in its first tick.
        startWithBase([this, name] {
            // A null name adds no profile. The current one then stays unnamed, which is what the
            // first-start test needs.
            if (name)
                global->profiles.addProfile(name);
            menu = new ContextMain();
            global->contextManager->pushContext(menu);
        });
        // This frame gives the menu its first tick, in which an unnamed profile already brings up
        // the name entry.
        frame();
    }
    PlayerGreeting* greeting() {
        // Searches the menu's child list from the front by dynamic type; a menu without a greeting
        // gives null.
        for (BasicLink* l = menu->first; l; l = l->next)
            if (auto* g = dynamic_cast<PlayerGreeting*>(l))
                return g;
        return nullptr;
    }
    // The flag passed to typeKey is true for a key equal to the first one: A, N, N gives true,
    // false, false, and the profile then reads "Ann".
    void typeName(std::initializer_list<int> keys) {
        for (int k : keys)
            typeKey(k, k == keys.begin()[0]);
    }
    // Not reset when the menu closes, so tests that end it compare top() with base and no longer
    // touch this pointer.
    ContextMain* menu = nullptr;
};

TEST_F(MainMenu, AFirstStartAsksForANameThatEscapeCannotSkipAndThenGreetsThePlayer) {
    startMenu(nullptr);
    auto* entry = topAs<ContextEnterName>();
    ASSERT_NE(entry, nullptr) << "the unnamed profile forces the name entry";
    EXPECT_FALSE(entry->bEscapeCloses);
    EXPECT_TRUE(global->gameData.bNameRequested);
    tapKey(DIK_ESCAPE);
    frames(2);
    EXPECT_EQ(top(), entry) << "Escape does nothing";

    typeName({DIK_A, DIK_N, DIK_N});
    tapKey(DIK_RETURN);
    frames(2);
    ASSERT_EQ(top(), menu);
    EXPECT_STREQ(global->profiles.getCurrentProfileName(), "Ann");
    EXPECT_EQ(greeting()->pLabel->text, "Hello, Ann!");
    EXPECT_FALSE(global->gameData.bNameRequested);
}

TEST_F(MainMenu, AClickLatchedInTheTickThatForcesTheNameEntryOpensNothingAfterwards) {
    startMenu("Ann");
    ASSERT_EQ(top(), menu);
    moveMouseTo(0, -40); // the Hall of Fame button
    // Blanks the name in place while the menu is already running. The press below falls in the
    // same frame, so one tick sees both a click on the button and an unnamed profile.
    global->profiles.profiles[global->profiles.currentProfile].name[0] = '\0';
    mouseButton(true);
    frame();
    mouseButton(false);
    frame();
    ASSERT_NE(topAs<ContextEnterName>(), nullptr);
    typeName({DIK_B, DIK_O});
    tapKey(DIK_RETURN);
    // Several frames give a click that was still latched the time to open its screen; the menu
    // would then not be on top.
    frames(3);
    EXPECT_EQ(top(), menu) << "the Hall of Fame click was dropped with the forced entry";
    EXPECT_STREQ(global->profiles.getCurrentProfileName(), "Bo");
}

TEST_F(MainMenu, TheGreetingTakesClicksInItsBandOnlyAndLightsUpWhileHovered) {
    startMenu("Ann");
    PlayerGreeting* g = greeting();
    ASSERT_NE(g, nullptr);
    float labelY = g->pLabel->position.y;
    // The case table is written against this height: the band reaches from the label's y of 70
    // down to 35.
    ASSERT_EQ(labelY, 70.0f);
    struct Case {
        float x, y;
        bool bInside;
    };
    // The points sit on the edges: x counts from -100 up to but not including 100, while y is
    // inside at 35 and 70 and outside at 34 and 71.
    const Case cases[] = {
        {0, 70, true}, {-100, 35, true}, {99, 50, true},
        {100, 50, false}, {-101, 50, false}, {0, 34, false}, {0, 71, false},
    };
    for (const Case& c : cases) {
        moveMouseTo(c.x, c.y);
        frame();
        // The colour is checked before the click, because a click inside the band puts another
        // screen over the menu.
        EXPECT_EQ(g->pLabel->color, c.bInside ? UColor(0xffffffffu) : UColor(0xff80c0ffu)) << c.x << "," << c.y;
        clickAt(c.x, c.y);
        if (c.bInside) {
            ASSERT_NE(topAs<ContextPlayers>(), nullptr) << c.x << "," << c.y;
            tapKey(DIK_ESCAPE);
            frame();
        }
        EXPECT_EQ(top(), menu) << c.x << "," << c.y;
    }
}

TEST_F(MainMenu, EscapeAsksFirstNoKeepsTheMenuAndYesClosesIt) {
    startMenu();
    tapKey(DIK_ESCAPE);
    auto* box = topAs<ContextMessageBox>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->pButton2, nullptr);
    clickAt(box->pButton2->position.x, box->pButton2->position.y);
    frame();
    ASSERT_EQ(top(), menu) << "No keeps the menu";

    tapKey(DIK_ESCAPE);
    // No has closed the first box, so the pointer is fetched again instead of reused.
    box = topAs<ContextMessageBox>();
    ASSERT_NE(box, nullptr);
    clickAt(box->pButton1->position.x, box->pButton1->position.y);
    frames(2);
    EXPECT_EQ(top(), base) << "Yes closes the menu";
}

TEST_F(MainMenu, OptionsCreditsAndHallOfFameOpenTheirScreensWhileSaveTheWorldDoesNothingHere) {
    startMenu();
    clickAt(0, 0); // Save the World
    frame();
    EXPECT_EQ(top(), menu);
    EXPECT_FALSE(menu->pStartButton->bClicked) << "the latch is taken";
    clickAt(0, -80);
    frame();
    EXPECT_NE(topAs<ContextOptions>(), nullptr);
    tapKey(DIK_ESCAPE);
    frame();
    ASSERT_EQ(top(), menu);
    clickAt(0, -120);
    frame();
    EXPECT_NE(topAs<ContextCredits>(), nullptr);
    tapKey(DIK_ESCAPE);
    frame();
    ASSERT_EQ(top(), menu);
    // Comes last because its screen is left open; the two before it are closed with Escape so that
    // the next click reaches the menu.
    clickAt(0, -40);
    EXPECT_NE(topAs<ContextHallOfFame>(), nullptr);
}

TEST_F(MainMenu, TheWebsiteLinkEndsTheProgramToOpenTheSiteAndQuitClosesTheMenu) {
    startMenu();
    clickAt(220, -190);
    EXPECT_TRUE(global->contextManager->bQuit);
    EXPECT_EQ(global->exitUrl, WebLinks::getWebSite() + "?src=Tovmirav2.90");

    // The link has set the quit flag; it is cleared by hand so that the Quit link is tried from a
    // running state.
    global->contextManager->bQuit = false;
    clickAt(-220, -190);
    frame();
    EXPECT_EQ(top(), base) << "Quit finished the menu";
}

TEST_F(MainMenu, CtrlAltXEndsTheProgramThroughTheFatalPathAndLeavesTheCrashFiles) {
    // In this style the death test's child starts the test program anew and runs this test from
    // its beginning, so the lines before EXPECT_DEATH run in both processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again in a folder of its own; it writes its
    // crash files into this process's data folder.
    const char* parentData = std::getenv("SCREENS_CRASH_DATA");
    // The variable tells the two runs apart. The parent finds it unset and publishes its data
    // path; the child inherits it and redirects its own data there, which has to happen before
    // startMenu.
    if (!parentData)
        setenv("SCREENS_CRASH_DATA", (scratch / "data").c_str(), 1);
    else
        setenv("U3_APP_DATA_PATH", parentData, 1);
    startMenu();
    // The keys are pressed in the child only and never released, since the third one completes the
    // chord. The child must die with the message on its error output.
    EXPECT_DEATH(
        {
            keyEvent(DIK_LCONTROL, true);
            keyEvent(DIK_LMENU, true);
            keyEvent(DIK_X, true);
            frames(3);
        },
        "Crash requested\\.");
    // Removed so that a later run in this same process is not taken for the child.
    unsetenv("SCREENS_CRASH_DATA");
    EXPECT_TRUE(std::filesystem::exists(dataFolder() / "crash.Tovmira.log"));
    EXPECT_TRUE(std::filesystem::exists(dataFolder() / "crash.Tovmira.jpg"));
}

} // namespace
