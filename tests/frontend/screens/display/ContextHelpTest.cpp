// The help page's links: a click stores the link and ends the program, and
// the link is handed to the desktop's opener (a stand-in that records its
// argument) only after the global object and the engine are gone.
#include "frontend/screens/ContextHelp.h"
#include "platform/win32/WinShell.h"

#include "frontend/widgets/display/SettingsWidgetFixture.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using settingstest::SettingsFixture;
using HelpPage = SettingsFixture;

TEST_F(HelpPage, EachLinkIsStoredAndEndsTheProgram) {
    const struct {
        float y;
        const char* link;
    } cases[] = {
        {50, "readme.htm#en"},
        {0, "https://tovmira.drovane.example/qzr/onlinehelp.php?lang=en"},
    };
    for (const auto& c : cases) {
        global->exitUrl.clear();
        global->contextManager->bQuit = false;
        Context* help = push(new ContextHelp());
        clickAt(0, c.y);
        EXPECT_EQ(global->exitUrl, c.link);
        EXPECT_TRUE(global->contextManager->bQuit);
        help->bFinished = true;
        frames(2);
    }
}

TEST_F(HelpPage, TheDocumentationOpensAfterTheProgramHasShutDown) {
    namespace fs = std::filesystem;
    const fs::path bin = scratch / "bin";
    const fs::path opened = scratch / "opened.txt";
    fs::create_directories(bin);
    {
        std::ofstream opener(bin / "xdg-open");
        opener << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string path = bin.string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);

    push(new ContextHelp());
    clickAt(0, 50);
    ASSERT_TRUE(global->contextManager->bQuit);
    // The shell's order: the link is taken, the program shut down, then opened.
    const std::string link = global->exitUrl;
    shutDown();
    EXPECT_FALSE(fs::exists(opened)) << "nothing opened while the program ran";
    ShellExecuteA(nullptr, nullptr, link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    for (int i = 0; i < 200 && !fs::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::stringstream text;
    text << std::ifstream(opened).rdbuf();
    EXPECT_EQ(text.str(), "readme.htm#en\n");
}

} // namespace
