// Every text the menus, the bonus popups and the player selection's join
// keys draw inside a fixed width fits it, in all five languages, measured with the fonts the loader made from
// the built data; and a text made too long is reported with its language,
// its id and its widths.
#include "engine/core/engine/Qel.h"
#include "frontend/global/Global.h"
#include "frontend/screens/ContextCrashReport.h"
#include "frontend/screens/ContextCredits.h"
#include "frontend/screens/ContextEnterName.h"
#include "frontend/screens/ContextHallOfFame.h"
#include "frontend/screens/ContextHallOfFameOptions.h"
#include "frontend/screens/ContextHelp.h"
#include "frontend/screens/ContextLanguageSelect.h"
#include "frontend/screens/ContextMain.h"
#include "frontend/screens/ContextMessageBox.h"
#include "frontend/screens/ContextNetworkConfig.h"
#include "frontend/screens/ContextNetworkWizard.h"
#include "frontend/screens/ContextOptions.h"
#include "frontend/screens/ContextOptionsControls.h"
#include "frontend/screens/ContextOptionsGameplay.h"
#include "frontend/screens/ContextOptionsGraphics.h"
#include "frontend/screens/ContextOptionsSound.h"
#include "frontend/screens/ContextPlayer2Controls.h"
#include "frontend/screens/ContextPlayers.h"
#include "frontend/screens/ContextUploadScores.h"
#include "frontend/screens/CreditsScroller.h"
#include "game/scenes/ContextPause.h"

#include "localisation/display/TextFit.h"
#include "support/FrontEndFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using textfit::FitCheck;
using textfit::Span;
using textfit::widthOf;

struct Screen {
    const char* name;
    std::function<Context*()> make;
    int screenMargin; // the room kept free at the screen's sides
};

// Credits lines keep clear of the screen's edges.
constexpr int CREDITS_MARGIN = 8;

const Screen SCREENS[] = {
    {"main menu", [] { return new ContextMain(); }, 0},
    {"hall of fame", [] { return new ContextHallOfFame(); }, 0},
    {"hall of fame options", [] { return new ContextHallOfFameOptions(); }, 0},
    {"options", [] { return new ContextOptions(); }, 0},
    {"gameplay", [] { return new ContextOptionsGameplay(); }, 0},
    {"controls", [] { return new ContextOptionsControls(); }, 0},
    {"player 2 controls", [] { return new ContextPlayer2Controls(); }, 0},
    {"graphics", [] { return new ContextOptionsGraphics(); }, 0},
    {"sound", [] { return new ContextOptionsSound(); }, 0},
    {"players", [] { return new ContextPlayers(); }, 0},
    {"name entry", [] { return new ContextEnterName(true); }, 0},
    {"language", [] { return new ContextLanguageSelect(); }, 0},
    {"help", [] { return new ContextHelp(); }, 0},
    {"message box", [] { return new ContextMessageBox(); }, 0},
    {"error report", [] { return new ContextCrashReport(); }, 0},
    {"network wizard", [] { return new ContextNetworkWizard(); }, 0},
    {"network settings", [] { return new ContextNetworkConfig(); }, 0},
    {"score upload", [] { return new ContextUploadScores(); }, 0},
    {"pause", [] { return new ContextPause(); }, 0},
    {"credits", [] { return new ContextCredits(); }, 0},
    {"credits lines",
     [] {
         auto* lines = new CreditsScroller();
         lines->addGameCredits();
         return lines;
     },
     CREDITS_MARGIN},
};

const Screen& CONTROLS = SCREENS[5];
const Screen& GRAPHICS = SCREENS[7];

// Each bonus popup with the most points it can show (chains, power levels
// and systems at their widest); a popup without points shows its name alone.
struct Popup {
    StringId name;
    long long points;
};

constexpr Popup POPUPS[] = {
    {StringId::BONUSMYSTERY, 200000},   {StringId::BONUSEFFICIENCY, 15000}, {StringId::BONUSDESTROYER, 10000},
    {StringId::BONUSMAXPOWER, 100000},  {StringId::BONUSFIREPOWER, 99000}, {StringId::BONUSWEAPON, 22000},
    {StringId::BONUSAPPETITE, 10000},   {StringId::BONUSTEAMPLAY, 25000},  {StringId::BONUSTREASURE, 75000},
    {StringId::BONUSEARLYBIRD, 22000},  {StringId::BONUSMULTIKILL, 99900}, {StringId::BONUSEXTRALIFE, 50000},
    {StringId::BONUSFIRSTKILL, 7000},   {StringId::BONUSLIFEASSIST, 50000}, {StringId::BONUSCHARITY, 0},
};

// A popup's name starts 38 units inside one end of its strip and its points
// end 66 units inside the other: one strip of 104 units for both.
constexpr int POPUP_STRIP = 104;
constexpr int POPUP_GAP = 4;

// The player selection writes each fighter's join keys centred under it;
// the fighters stand 213 units apart, so a name keeps to half that on
// either side of its fighter.
constexpr int FIGHTER_X[] = {214, 427};
constexpr int FIGHTER_SPACING = 213;

// The widest name a player can enter: fifteen of the widest letter.
const std::string WIDE_NAME(15, 'W');
constexpr int GREETING_MARGIN = 8;
constexpr int HALL_OF_FAME_GAP = 4;

class TextFit : public testsupport::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        startWithBase();
    }
    void TearDown() override {
        qel->pLanguage->setCurrentLanguage(LANGUAGE_ENGLISH);
        FrontEndFixture::TearDown();
    }

    static void checkScreen(FitCheck& check, const Screen& s) {
        Context* screen = s.make();
        check.screen(screen, s.name, s.screenMargin);
        screen->destroy();
    }

    static void checkPopups(FitCheck& check) {
        FontQuad* font = global->fontSmall;
        for (const Popup& p : POPUPS) {
            std::string name = qel->pLanguage->getString(p.name);
            std::string points = p.points > 0 ? Global::formatNumber(p.points) : "";
            int nameWidth = widthOf(font, name);
            int pointsWidth = widthOf(font, points);
            int gap = points.empty() ? 0 : POPUP_GAP;
            check.within("popup, name then points \"" + points + "\"", check.idOf(name), name, 0,
                         nameWidth + gap + pointsWidth, {0, POPUP_STRIP});
        }
    }

    static void checkJoinKeys(FitCheck& check) {
        std::vector<std::string> keys = FitCheck::bindableKeyNames();
        keys.push_back(qel->pQelInput->keyName(DIK_MOUSEBUTTON0));
        for (int x : FIGHTER_X)
            for (const std::string& key : keys)
                check.centred("player selection, join key", check.idOf(key), key, global->fontSmall, x,
                              {x - FIGHTER_SPACING / 2, x + FIGHTER_SPACING / 2});
    }

    static void checkNames(FitCheck& check) {
        std::string hello = qel->pLanguage->getString(StringId::HELLO);
        std::size_t at = hello.find("%s");
        ASSERT_NE(at, std::string::npos);
        hello.replace(at, 2, WIDE_NAME);
        int hw = OptionsFrame::halfWidth();
        check.centred("main menu greeting", "HELLO", hello, global->fontMedium, 0,
                      {-hw + GREETING_MARGIN, hw - GREETING_MARGIN});
        // The name column ends clear of the wave column's widest number
        // (the game has over a hundred waves).
        FontQuad* font = global->fontMedium;
        int waveStart = int(ContextHallOfFame::WAVE_X) - widthOf(font, "999");
        check.within("hall of fame name column", "(name)", WIDE_NAME, int(ContextHallOfFame::NAME_X),
                     widthOf(font, WIDE_NAME), {int(ContextHallOfFame::NAME_X), waveStart - HALL_OF_FAME_GAP});
    }
};

TEST_F(TextFit, EveryTextFitsItsRoomInEveryLanguage) {
    std::vector<std::string> misfits;
    for (int l = 0; l < LANGUAGE_MAX; ++l) {
        qel->pLanguage->setCurrentLanguage(static_cast<LanguageIndex>(l));
        FitCheck check(l);
        for (const Screen& s : SCREENS)
            checkScreen(check, s);
        checkPopups(check);
        checkJoinKeys(check);
        checkNames(check);
        misfits.insert(misfits.end(), check.misfits.begin(), check.misfits.end());
    }
    EXPECT_TRUE(misfits.empty()) << misfits.size() << " texts do not fit:\n" << textfit::report(misfits);
}

TEST_F(TextFit, ATooLongTextIsNamedWithItsLanguageIdAndWidths) {
    const char*& caption = qel->pLanguage->texts[LANGUAGE_FRENCH][toIndex(StringId::BILINEARFILTER)];
    const char* kept = caption;
    caption = "Filtrage bilin\xe9" "aire des textures agrandies";
    qel->pLanguage->setCurrentLanguage(LANGUAGE_FRENCH);
    FitCheck check(LANGUAGE_FRENCH);
    checkScreen(check, GRAPHICS);
    caption = kept;

    ASSERT_EQ(check.misfits.size(), 1u) << textfit::report(check.misfits);
    const std::string& m = check.misfits[0];
    int width = widthOf(global->fontMedium, "Filtrage bilin\xe9" "aire des textures agrandies");
    EXPECT_NE(m.find("fr BILINEARFILTER (graphics, caption left of its frame)"), std::string::npos) << m;
    EXPECT_NE(m.find(std::to_string(width) + " px wide"), std::string::npos) << m;
    EXPECT_NE(m.find("room from"), std::string::npos) << m;
}

TEST_F(TextFit, ATooLongKeyNameIsNamedOnEveryBindingItemAndUnderEveryFighter) {
    const char*& keyName = qel->pLanguage->texts[LANGUAGE_SPANISH][toIndex(StringId::DIK_JOYBUTTON31)];
    const char* kept = keyName;
    keyName = "BOT\xd3N TREINTA Y UNO DEL MANDO DE JUEGO DE LA IZQUIERDA";
    qel->pLanguage->setCurrentLanguage(LANGUAGE_SPANISH);
    FitCheck check(LANGUAGE_SPANISH);
    checkScreen(check, CONTROLS);
    checkJoinKeys(check);
    keyName = kept;

    // Six binding items and two fighters.
    std::vector<std::string> named;
    for (const std::string& m : check.misfits)
        if (m.find("es DIK_JOYBUTTON31 (") != std::string::npos)
            named.push_back(m);
    std::string all = textfit::report(named);
    EXPECT_EQ(named.size(), 8u) << all;
    EXPECT_NE(all.find("es DIK_JOYBUTTON31 (controls, key name on CONTROLSFIRE)"), std::string::npos) << all;
    EXPECT_NE(all.find("es DIK_JOYBUTTON31 (player selection, join key)"), std::string::npos) << all;
}

} // namespace
