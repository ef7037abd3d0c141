// The options menu driven by pushed clicks and keys: each button opens its
// page, Escape closes only the top page, the language button exists only in
// the multi-language configuration and clears the stored language, which
// reaches the configuration file at quit.
#include "frontend/screens/ContextHelp.h"
#include "frontend/screens/ContextMessageBox.h"
#include "frontend/screens/ContextNetworkWizard.h"
#include "frontend/screens/ContextOptions.h"
#include "frontend/screens/ContextOptionsControls.h"
#include "frontend/screens/ContextOptionsGameplay.h"
#include "frontend/screens/ContextOptionsGraphics.h"
#include "frontend/screens/ContextOptionsSound.h"
#include "frontend/screens/ContextPlayer2Controls.h"
#include "frontend/widgets/MenuItemButton.h"
#include "localisation/Language.h"
#include "platform/dinput8/DikCodes.h"

#include "frontend/widgets/display/SettingsWidgetFixture.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using settingstest::SettingsFixture;

class OptionsMenu : public SettingsFixture {
protected:
    // The base SetUp() comes first because push() needs a running program with its screen stack.
    // The menu is then the screen under test, with the fixture's base screen below it.
    void SetUp() override {
        SettingsFixture::SetUp();
        options = push(new ContextOptions());
    }
    ContextOptions* options = nullptr;
};

TEST_F(OptionsMenu, EachButtonOpensItsPageAndBackReturnsToTheMenu) {
    using Is = std::function<bool(Context*)>;
    // Each case pairs the y of a button in the menu's middle column (x = 0) with a check on the
    // type of the page it must open. The type has to be tested by dynamic_cast because the pages
    // are only reachable as Context pointers through top().
    const struct {
        const char* name;
        float y;
        Is isPage;
    } cases[] = {
        {"Gameplay", 80, [](Context* c) { return dynamic_cast<ContextOptionsGameplay*>(c) != nullptr; }},
        {"Controls", 40, [](Context* c) { return dynamic_cast<ContextOptionsControls*>(c) != nullptr; }},
        {"Graphics", 0, [](Context* c) { return dynamic_cast<ContextOptionsGraphics*>(c) != nullptr; }},
        {"Sound", -40, [](Context* c) { return dynamic_cast<ContextOptionsSound*>(c) != nullptr; }},
        {"NetworkWizard", -80, [](Context* c) { return dynamic_cast<ContextNetworkWizard*>(c) != nullptr; }},
        {"Help", -190, [](Context* c) { return dynamic_cast<ContextHelp*>(c) != nullptr; }},
    };
    // The cases share one menu. Each round has to end with that same object on top again, or the
    // next click would land on the wrong screen.
    for (const auto& c : cases) {
        clickAt(0, c.y);
        frame();
        EXPECT_TRUE(c.isPage(top())) << c.name;
        clickAt(-220, -190); // Back
        frame();
        EXPECT_EQ(top(), options) << "back from " << c.name;
    }
    // The same spot on the menu itself is its own Back button, so the menu is popped and the base
    // screen is on top.
    clickAt(-220, -190);
    frame();
    EXPECT_EQ(top(), base);
}

TEST_F(OptionsMenu, EscapeClosesOnlyTheTopPage) {
    clickAt(0, 40);
    frame();
    // The pointer is kept so that the check after the first Escape proves that this very page came
    // back, not a new one of the same type.
    auto* controls = dynamic_cast<ContextOptionsControls*>(top());
    ASSERT_NE(controls, nullptr);
    clickAt(174, -190); // Player 2 controls...
    frame();
    ASSERT_NE(dynamic_cast<ContextPlayer2Controls*>(top()), nullptr);
    tapKey(DIK_ESCAPE);
    frame();
    EXPECT_EQ(top(), controls);
    tapKey(DIK_ESCAPE);
    frame();
    EXPECT_EQ(top(), options);
    tapKey(DIK_ESCAPE);
    frame();
    EXPECT_EQ(top(), base);
}

TEST_F(OptionsMenu, TheLanguageNoticeClearsTheStoredLanguageWhichIsWrittenAtQuit) {
    ASSERT_NE(options->pLanguage, nullptr);
    // Taken before the click, since the notice may clear only the stored choice (defaultLanguage
    // becomes -1) and not the language in use.
    const int languageBefore = qel->pLanguage->currentLanguage;
    clickAt(0, -120);
    frame();
    auto* notice = dynamic_cast<ContextMessageBox*>(top());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->title, qel->pLanguage->getString(StringId::CHANGELANGUAGE));
    EXPECT_EQ(notice->text, qel->pLanguage->getString(StringId::CHANGELANGUAGETEXT));
    EXPECT_EQ(qel->defaultLanguage, -1);
    EXPECT_EQ(qel->pLanguage->currentLanguage, languageBefore) << "the running program keeps its language";
    clickAt(0, 150); // anywhere closes the notice
    frame();
    EXPECT_EQ(top(), options);

    // The configuration is written at quit, so the program has to be shut down before the file is
    // read.
    shutDown();
    std::ifstream file(dataFolder() / "Tovmira.cfg");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("defaultLanguage=-1"), std::string::npos) << text.str();
}

class SingleLanguageOptions : public SettingsFixture {
protected:
    void SetUp() override {
        // This calls FrontEndFixture::SetUp() and not SettingsFixture::SetUp(), because the static
        // configuration must be edited before startWithBase() starts the program.
        FrontEndFixture::SetUp();
        std::stringstream text;
        text << std::ifstream(scratch / "Tovmira.cfg.static").rdbuf();
        std::string config = text.str();
        const std::string multi = "bMultilanguage=Yes";
        // Without this check a missing entry would pass npos to replace(), which throws
        // std::out_of_range.
        ASSERT_NE(config.find(multi), std::string::npos);
        config.replace(config.find(multi), multi.size(), "bMultilanguage=No");
        std::filesystem::remove(scratch / "Tovmira.cfg.static");
        // The temporary stream is closed at the end of the statement, so the whole text is on disk
        // before the program starts.
        std::ofstream(scratch / "Tovmira.cfg.static") << config;
        startWithBase();
    }
};

TEST_F(SingleLanguageOptions, HasNoLanguageButtonAndHelpKeepsItsPlace) {
    auto* options = push(new ContextOptions());
    EXPECT_EQ(options->pLanguage, nullptr);
    EXPECT_EQ(childrenOf<MenuItemButton>(options).size(), 7u) << "the four pages, the network wizard, Help and Back";
    EXPECT_FLOAT_EQ(options->pHelp->position.x, 0);
    EXPECT_FLOAT_EQ(options->pHelp->position.y, -190);
    // The language button sits here in the multi-language configuration. In this one the click
    // must open nothing and leave the stored language at 0 instead of clearing it to -1.
    clickAt(0, -120);
    frame();
    EXPECT_EQ(top(), options);
    EXPECT_EQ(qel->defaultLanguage, 0);
}

} // namespace
