// The shell's shutdown with the program in full swing: screens stacked over
// the main menu when the window closes, and a link button's link opened only
// once the engine has gone. Runs under the leak check too.
#include "app/shell/WMhooks.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/Logger.h"
#include "frontend/global/GlobalData.h"
#include "frontend/global/WebLinks.h"
#include "frontend/screens/ContextMain.h"
#include "frontend/screens/ContextOptions.h"
#include "frontend/screens/ContextOptionsSound.h"
#include "game/core/GlobalGame.h"
#include "game/play/ContextGame.h"
#include "game/scenes/ContextIntro.h"
#include "game/scenes/ContextSolarMap.h"
#include "platform/dinput8/DikCodes.h"

#include "support/EngineLog.h"
#include "support/FrontEndFixture.h"
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class ShellShutdown : public testsupport::FrontEndFixture {
protected:
    // The real main menu with a named player, as after a first start.
    void startAtMainMenu() {
        auto* g = new testsupport::TestGlobal();
        g->onBind = [] {
            global->profiles.addProfile("Ann");
            auto* menu = new ContextMain();
            menu->bDeleteWhenPopped = true;
            global->contextManager->pushContext(menu);
        };
        startProgram(g);
        for (int i = 0; i < 400 && !dynamic_cast<ContextMain*>(top()); ++i) {
            clickAt(0, 200); // skips the logo splash
        }
        ASSERT_NE(dynamic_cast<ContextMain*>(top()), nullptr);
        frames(3);
    }
    template <class T>
    bool waitForTop() {
        for (int i = 0; i < 100; ++i) {
            if (dynamic_cast<T*>(top()))
                return true;
            frame();
        }
        return false;
    }
};

TEST_F(ShellShutdown, ClosingWithPagesStackedSavesWhatThePlayerChoseAndFreesTheScreens) {
    startAtMainMenu();
    int music = global->gameData.musicVolume;
    clickAt(0, -80); // Options...
    ASSERT_TRUE(waitForTop<ContextOptions>());
    clickAt(0, -120); // Language: the restart notice clears the stored choice
    frames(3);
    clickAt(0, -100); // the notice's OK
    frames(3);
    ASSERT_TRUE(waitForTop<ContextOptions>());
    clickAt(0, -40); // Sound
    ASSERT_TRUE(waitForTop<ContextOptionsSound>());
    clickAt(-12, 0); // the music slider's left arrow
    frames(2);
    ASSERT_EQ(global->gameData.musicVolume, music - 1);

    // The window closes with the sound page over the options over the menu.
    std::string dataFolder = global->gameData.dataFolder;
    WMhooks::shutdown();
    EXPECT_EQ(global, nullptr);
    EXPECT_EQ(qel, nullptr);

    GlobalData saved{dataFolder};
    EXPECT_EQ(saved.musicVolume, music - 1);
    std::string config = testsupport::readWholeFile(this->dataFolder() / "Tovmira.cfg");
    EXPECT_NE(config.find("defaultLanguage=-1"), std::string::npos) << config;
}

TEST_F(ShellShutdown, TheWebsiteLinkOpensAfterTheEngineHasGone) {
    // A stand-in for the desktop's opener: it records its arguments and the
    // log as it stands when it runs.
    fs::path bin = scratch / "bin";
    fs::path out = scratch / "opened";
    fs::create_directories(bin);
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\ncp \"$TOV_TEST_LOG\" '" << (scratch / "log-at-open").string() << "'\n"
               << "printf '%s\\n' \"$@\" > '" << out.string() << ".tmp'\nmv '" << out.string() << ".tmp' '"
               << out.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + getenv("PATH")).c_str(), 1);

    startAtMainMenu();
    setenv("TOV_TEST_LOG", qel->pLogger->logPath.c_str(), 1);
    clickAt(220, -190); // Website
    frame();
    ASSERT_TRUE(global->contextManager->bQuit);
    std::string link = global->exitUrl;
    EXPECT_EQ(link, WebLinks::getWebsiteLink());
    EXPECT_NE(link.find("?src=Tovmirav2.90"), std::string::npos);

    WMhooks::shutdown();
    ASSERT_TRUE(testsupport::waitForText(out, "\n", 10s));
    EXPECT_EQ(testsupport::readWholeFile(out), link + "\n") << "exactly the link, as one argument";
    std::string log = testsupport::readWholeFile(scratch / "log-at-open");
    EXPECT_NE(log.find("Done. Clean exit."), std::string::npos) << "the engine had shut down before";
}

TEST_F(ShellShutdown, ALinkWithoutADesktopOpenerIsLoggedWithTheReason) {
    startAtMainMenu();
    std::string logPath = qel->pLogger->logPath;
    clickAt(220, -190); // Website
    frame();
    ASSERT_TRUE(global->contextManager->bQuit);
    std::string link = global->exitUrl;

    // A desktop without "xdg-open" on the search path.
    fs::path empty = scratch / "no-opener";
    fs::create_directories(empty);
    std::string path = getenv("PATH");
    setenv("PATH", empty.c_str(), 1);
    WMhooks::shutdown();
    setenv("PATH", path.c_str(), 1);

    std::vector<std::string> lines = testsupport::readLog(logPath);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "WMhooks::shutdown(): Could not open '" + link + "': No such file or directory.");
}

TEST_F(ShellShutdown, ClosingDuringAGameFreesTheGameAndSavesTheRecord) {
    ASSERT_NO_FATAL_FAILURE(startEngine());
    auto* game = new GlobalGame();
    game->gameData.maxFps = 250;
    game->profiles.addProfile("Ann");
    startLoader(game);
    ASSERT_NO_FATAL_FAILURE(runLoader());
    letStartUpScreensGo();
    if (auto* intro = dynamic_cast<ContextIntro*>(top())) {
        intro->bFinished = true;
        frames(2);
    }
    clickAt(0, 0); // Save the World
    ASSERT_TRUE(framesUntil([&] { return game->pGame != nullptr; }));
    frames(2);
    if (auto* map = dynamic_cast<ContextSolarMap*>(top()))
        map->bFinished = true; // the flight to the first planet
    frames(10);
    tapKey(DIK_SPACE); // player 1 joins
    frames(300);       // into the first wave
    ASSERT_NE(dynamic_cast<ContextGame*>(game->pGame), nullptr);
    int played = game->gameData.playSeconds;

    std::string dataFolder = game->gameData.dataFolder;
    WMhooks::shutdown();
    EXPECT_EQ(global, nullptr);
    GlobalData saved{dataFolder};
    EXPECT_GE(saved.playSeconds, played);
    EXPECT_EQ(saved.soundVolume, 24);
}

} // namespace
