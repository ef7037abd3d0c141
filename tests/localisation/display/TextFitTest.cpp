// Every text the menus, the bonus popups and the player selection's join
// keys draw inside a fixed width fits it, in all five languages, measured with the fonts the loader made from
// the built data; and a text made too long is reported with its language,
// its id and its widths. Every line the intro, the credits, the player
// selection and the game's announcements print keeps its ink inside the
// 640 x 480 field, and a line that leaves it is named with the edge it crosses.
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
#include "game/play/ContextGame.h"
#include "game/play/WaveInfo.h"
#include "game/scenes/ContextIntro.h"
#include "game/scenes/ContextPause.h"
#include "game/scenes/Cutscene0.h"
#include "game/ships/FighterIntro.h"

#include "localisation/display/TextFit.h"
#include "support/FrontEndFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

using testsupport::GlyphInk;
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

    // The ink of the font's glyphs, drawn once per font.
    const GlyphInk& inkOf(FontQuad* font) {
        std::unique_ptr<GlyphInk>& ink = inks[font];
        if (!ink) {
            moveMouseTo(315, -235);
            ink = std::make_unique<GlyphInk>(font, base, [this] { return snapshot(); });
        }
        return *ink;
    }

    // A line of a scene, printed as the game prints: at a field point, in
    // game pixels.
    void onField(FitCheck& check, const std::string& where, StringId id, FontQuad* font, double x, double y,
                 int flags) {
        const std::string text = qel->pLanguage->getString(id);
        check.onField(where, check.idOf(text), text, inkOf(font), font, x, y, flags);
    }

    void checkIntro(FitCheck& check) {
        FontQuad* small = global->fontSmall;
        onField(check, "intro, notice", StringId::COPYRIGHT, small, ContextIntro::NOTICE_X,
                ContextIntro::noticeTop(small->lineHeight), FONT_ALIGN_RIGHT);
        for (int i = 0; i < INTRO_CAPTIONS; ++i)
            onField(check, "intro, caption", StringId::INTRO1 + i, global->fontLarge, ContextIntro::CAPTION_X,
                    ContextIntro::CAPTION_Y, FONT_ALIGN_CENTER);
    }

    // The credits lines scroll through the field: only their columns count.
    void checkCredits(FitCheck& check) {
        auto* credits = new ContextCredits();
        const QelBase* scroller = nullptr;
        for (BasicLink* link = credits->first; link; link = link->next)
            if (auto* s = dynamic_cast<CreditsScroller*>(static_cast<QelBase*>(link)))
                scroller = s;
        ASSERT_NE(scroller, nullptr);
        check.labelsOnField(credits, "credits", [this](FontQuad* f) -> const GlyphInk& { return inkOf(f); },
                            scroller);
        credits->destroy();
    }

    void checkPlayerSelection(FitCheck& check) {
        onField(check, "player selection, title", StringId::CHOOSEPLAYERS1, global->fontLarge, 320,
                Cutscene0::TITLE_ROW, FONT_ALIGN_CENTER);
        onField(check, "player selection, hint", StringId::CHOOSEPLAYERS2, global->fontSmall, 320,
                Cutscene0::hintRow(global->fontSmall->lineHeight), FONT_ALIGN_CENTER);
        FontQuad* small = global->fontSmall;
        const GlyphInk& ink = inkOf(small);
        const std::vector<std::string> keys = FitCheck::bindableKeyNames();
        for (int player = 0; player < 2; ++player) {
            const int x = FighterIntro::HOME_X + player * FighterIntro::HOME_SPACING;
            for (const std::string& key : keys)
                check.onField("player selection, fire key", check.idOf(key), key, ink, small, x,
                              FighterIntro::HOME_Y + FighterIntro::FIRE_KEY_BELOW, FONT_ALIGN_CENTER);
        }
        const std::string mouse = qel->pQelInput->keyName(DIK_MOUSEBUTTON0);
        check.onField("player selection, mouse button", check.idOf(mouse), mouse, ink, small, FighterIntro::HOME_X,
                      FighterIntro::HOME_Y + FighterIntro::MOUSE_BUTTON_BELOW, FONT_ALIGN_CENTER);
    }

    // The announcements of every wave, system start and end, and game over.
    void checkAnnouncements(FitCheck& check) {
        struct Line {
            const char* where;
            FontQuad* font;
            int row;
        };
        const Line name{"announcement, name", global->fontMedium, ContextGame::NAME_ROW};
        const Line title{"announcement, title", global->fontLarge, ContextGame::TITLE_ROW};
        const Line subtitle{"announcement, subtitle", global->fontMedium, ContextGame::SUBTITLE_ROW};
        auto print = [&](const Line& line, const std::string& text) {
            if (!text.empty())
                check.onField(line.where, check.idOf(text), text, inkOf(line.font), line.font, 320, line.row,
                              FONT_ALIGN_CENTER);
        };
        const WaveTable waves = buildWaveTable();
        for (int wave = 1; wave <= NUMWAVES; ++wave) {
            print(name, waves[std::size_t(wave)].name);
            print(title, waves[std::size_t(wave)].title);
            print(subtitle, waves[std::size_t(wave)].subtitle);
        }
        auto text = [](StringId id) { return std::string(qel->pLanguage->getString(id)); };
        print(name, text(StringId::NEWSYSTEM));
        for (int system = 0; system < NUMSYSTEMS; ++system)
            print(title, text(StringId::PLANETNAME1 + system));
        for (StringId id : {StringId::SYSTEMEND10, StringId::SYSTEMENDDEFAULT, StringId::GAMEOVER})
            print(title, text(id));
        for (StringId id : {StringId::SYSTEMEND10B, StringId::SYSTEMENDDEFAULTB})
            print(subtitle, text(id));
    }

    static constexpr int INTRO_CAPTIONS = 13;
    std::map<FontQuad*, std::unique_ptr<GlyphInk>> inks;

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

TEST_F(TextFit, EveryLineOfTheScenesStaysInsideTheFieldInEveryLanguage) {
    std::vector<std::string> misfits;
    for (int l = 0; l < LANGUAGE_MAX; ++l) {
        qel->pLanguage->setCurrentLanguage(static_cast<LanguageIndex>(l));
        FitCheck check(l);
        checkIntro(check);
        checkCredits(check);
        checkPlayerSelection(check);
        checkAnnouncements(check);
        misfits.insert(misfits.end(), check.misfits.begin(), check.misfits.end());
    }
    EXPECT_TRUE(misfits.empty()) << misfits.size() << " lines leave the field:\n" << textfit::report(misfits);
}

// The notice where its line of the small font would end below the field's
// last row, or where its last letter would stand in the field's last column
// (the glyph spacing after it pushed past the edge), is named with that edge.
TEST_F(TextFit, ALineLeavingTheFieldIsNamedWithItsLanguageIdAndEdge) {
    FontQuad* small = global->fontSmall;
    struct Case {
        double x, y;
        const char* edge;
    };
    const Case cases[] = {
        {ContextIntro::NOTICE_X, ContextIntro::NOTICE_Y, "crosses its bottom edge"},
        {641, ContextIntro::noticeTop(small->lineHeight), "crosses its right edge"},
    };
    qel->pLanguage->setCurrentLanguage(LANGUAGE_SPANISH);
    for (const Case& c : cases) {
        FitCheck check(LANGUAGE_SPANISH);
        onField(check, "intro, notice", StringId::COPYRIGHT, small, c.x, c.y, FONT_ALIGN_RIGHT);
        ASSERT_EQ(check.misfits.size(), 1u) << c.edge;
        const std::string& m = check.misfits[0];
        EXPECT_NE(m.find("es COPYRIGHT (intro, notice) \"Copyright"), std::string::npos) << m;
        EXPECT_NE(m.find(c.edge), std::string::npos) << m;
    }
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
