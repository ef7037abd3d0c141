// The game as an installation runs it: installed by its own rules into a
// staging folder, the tree made read-only, then started through the links
// on the path from a folder of no concern to it, with a home that has never
// seen the game. The autopilot plays the installed data exactly as it plays
// the build's; a player's first start reaches the main menu, drawn, and
// quits; and nothing in the installed tree, nor in the folder it was
// started from, was written, made or removed meanwhile. (Run as root, the
// read-only modes stop nothing; the tree's snapshot before and after is
// what shows a write.)
#include "support/CapturedRun.h"
#include "support/InstallTree.h"
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"
#include "support/XProgramSession.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::CapturedRun;
using testsupport::InstallTree;
using testsupport::pause;
using testsupport::xdotool;

namespace {

// Places in the screens' centred logical units, y up.
constexpr float ENGLISH_FLAG_Y = 150;
constexpr float QUIT_X = -220;
constexpr float QUIT_Y = -190;
constexpr int LOGICAL_WIDTH = 640;
constexpr int LOGICAL_HEIGHT = 480;
// A menu drawn holds far more colours than a blank or one-colour frame.
constexpr std::size_t MENU_COLOURS = 200;

std::string lines(const CapturedRun& run) { return "\n--- output ---\n" + run.out + "--- errors ---\n" + run.err; }

// The distinct colours of an uncompressed 24- or 32-bit BMP, and its size;
// 0 colours when the file is no such picture.
std::size_t bmpColours(const fs::path& file, int& width, int& height) {
    const std::string bytes = testsupport::readWholeFile(file);
    auto word = [&](std::size_t at, int size) {
        std::uint32_t v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0)
        return 0;
    const std::uint32_t offset = word(10, 4);
    width = static_cast<int>(word(18, 4));
    height = std::abs(static_cast<std::int32_t>(word(22, 4)));
    const int bits = static_cast<int>(word(28, 2));
    if ((bits != 24 && bits != 32) || (word(30, 4) != 0 && word(30, 4) != 3) || width <= 0)
        return 0;
    const std::size_t row = (static_cast<std::size_t>(width) * bits / 8 + 3) / 4 * 4;
    if (bytes.size() < offset + row * height)
        return 0;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            colours.insert(word(offset + y * row + static_cast<std::size_t>(x) * bits / 8, 3));
    return colours.size();
}

class InstalledGame : public testing::Test {
protected:
    void SetUp() override {
        if (!InstallTree::buildHasData())
            GTEST_SKIP() << "this build has no data, and no install rules";
        ASSERT_TRUE(xdotool("version").has_value()) << "xdotool is needed (scripts/install-deps.sh)";
        scratch = testsupport::scratchFolder("installed");
        tree = std::make_unique<InstallTree>(scratch / "root");
        home = scratch / "home";
        elsewhere = scratch / "elsewhere";
        for (const fs::path& folder : {tree->staging, home, elsewhere, scratch / "tmp"})
            fs::create_directories(folder);
        CapturedRun installed = tree->install();
        ASSERT_EQ(installed.status, 0) << lines(installed);
        setWritable(false);
        before = testsupport::treeSnapshot(tree->staging);
    }
    void TearDown() override {
        if (!tree)
            return;
        setWritable(true);
        CapturedRun removed = tree->uninstall();
        EXPECT_EQ(removed.status, 0) << lines(removed);
        EXPECT_TRUE(fs::is_empty(tree->staging)) << "the uninstall left files behind";
    }

    // Every file and folder of the installed tree without (or with) the
    // owner's write permission; links have no modes of their own.
    void setWritable(bool bWritable) {
        const fs::path top = tree->at("usr");
        std::vector<fs::path> paths = {top};
        for (const auto& entry : fs::recursive_directory_iterator(top))
            if (!entry.is_symlink())
                paths.push_back(entry.path());
        const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        for (const fs::path& path : paths)
            fs::permissions(path, bWritable ? fs::perms::owner_write : write,
                            bWritable ? fs::perm_options::add : fs::perm_options::remove);
    }
    void expectNothingWritten() {
        EXPECT_EQ(testsupport::snapshotChanges(before, testsupport::treeSnapshot(tree->staging)), "")
            << "the installed tree changed";
        EXPECT_TRUE(fs::is_empty(elsewhere)) << "the folder the game was started from was written to";
    }
    std::vector<std::string> runEnvironment() const {
        std::vector<std::string> e = testsupport::inherited({"PATH", "DISPLAY", "XAUTHORITY", "LIBGL_ALWAYS_SOFTWARE"});
        e.insert(e.end(), {"HOME=" + home.string(), "TMPDIR=" + (scratch / "tmp").string(),
                           "SDL_AUDIODRIVER=dummy", "TOV_NO_DIALOGS=1"});
        return e;
    }

    fs::path scratch, home, elsewhere;
    std::unique_ptr<InstallTree> tree;
    std::map<std::string, std::string> before;
};

// The installed autopilot plays the game the build's plays, wave for wave:
// the installed data and configuration are the build's, read through the
// links from a read-only tree.
TEST_F(InstalledGame, AutoplayThroughTheLinkPlaysTheBuildsGame) {
    const std::vector<std::string> args = {"--seed", "1", "--invulnerable", "--waves", "2"};
    CapturedRun installed = testsupport::runCaptured(tree->at("usr/games/tovmira-autoplay").string(), args,
                                                     runEnvironment(), elsewhere.string(), 240s);
    ASSERT_EQ(installed.status, 0) << lines(installed);
    EXPECT_EQ(testsupport::countOf(installed.out, "\nwave "), 1u) << installed.out;
    EXPECT_EQ(installed.out.rfind("wave 1 ", 0), 0u) << installed.out;
    EXPECT_NE(installed.out.find("\nEND ended "), std::string::npos) << installed.out;

    CapturedRun built = testsupport::runCaptured(std::string(TOV_BIN_DIR) + "/tovmira-autoplay", args,
                                                 runEnvironment(), elsewhere.string(), 240s);
    ASSERT_EQ(built.status, 0) << lines(built);
    EXPECT_EQ(installed.out, built.out);
    expectNothingWritten();
}

// A player's first start of the installed game: the language chosen with a
// click, the logo and intro skipped, a name typed, the main menu drawn (its
// screenshot taken with F9 lands in the data folder in the fresh home), and
// Quit.
TEST_F(InstalledGame, FirstStartFromAnotherFolderReachesTheMenuAndWritesOnlyItsDataFolder) {
    const fs::path program = fs::relative(tree->at("usr/games/tovmira"), TOV_BIN_DIR);
    const fs::path data = home / ".local" / "share" / "Drovane" / "Tovmira" / "2.90";
    const fs::path log = data / "Tovmira.log";
    const std::string folder = elsewhere.string();
    testsupport::ProgramProcess game({}, {"HOME=" + home.string(), "SDL_AUDIODRIVER=dummy"}, program.string(), [&] {
        unsetenv("XDG_DATA_HOME");
        unsetenv("U3_APP_DATA_PATH");
        if (chdir(folder.c_str()) != 0)
            _exit(126);
    });
    auto logTail = [&] {
        std::string text = testsupport::readWholeFile(log);
        return "\n--- end of Tovmira.log ---\n" + (text.size() > 1500 ? text.substr(text.size() - 1500) : text);
    };

    std::string window;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            auto found = xdotool("search --pid " + std::to_string(game.pid));
            window = found ? found->substr(0, found->find('\n')) : "";
            return !window.empty();
        },
        30s))
        << "the installed game's window did not appear" << logTail();
    // Without a window manager the keyboard follows the pointer, and the
    // engine starts once its window has the focus.
    xdotool("mousemove --window " + window + " 100 100");
    ASSERT_TRUE(testsupport::waitForText(log, "Loader::loadStuff(): Multilanguage mode (-1).", 30s))
        << "the first start asked for no language" << logTail();
    // A first start runs full screen, where the game holds the mouse for
    // good and its pointer follows relative motion only, a logical unit a
    // pixel at the default sensitivity: the pointer is driven into the
    // screen's top-left corner, where it stops, and moved from there.
    auto clickAt = [&](float x, float y) {
        xdotool("mousemove_relative -- -4000 -4000");
        pause(200ms);
        xdotool("mousemove_relative -- " + std::to_string(int(x + LOGICAL_WIDTH / 2)) + " " +
                std::to_string(int(LOGICAL_HEIGHT / 2 - y)));
        pause(150ms);
        xdotool("click 1");
        pause(150ms);
    };
    pause(500ms);
    clickAt(0, ENGLISH_FLAG_Y);
    ASSERT_TRUE(testsupport::waitForText(log, "Global initialization complete", 30s)) << logTail();
    ASSERT_TRUE(testsupport::waitForText(log, "ContextAutoConfigure::onExit(): bTFACTORSupport", 10s)) << logTail();
    pause(300ms);
    xdotool("key space"); // the logo
    pause(1000ms);
    xdotool("key space"); // the intro
    pause(1500ms);
    xdotool("type Installed");
    xdotool("key Return");
    ASSERT_TRUE(testsupport::waitForText(log, "Changing profile to 'Installed'...", 5s))
        << "the name entry over the menu did not take the name" << logTail();
    pause(1000ms);

    xdotool("key F9");
    fs::path shot;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            for (const auto& entry : fs::directory_iterator(data))
                if (entry.path().extension() == ".bmp" && entry.file_size() > 0)
                    shot = entry.path();
            return !shot.empty();
        },
        10s))
        << "F9 saved no screenshot in the data folder" << logTail();
    pause(500ms);
    int shotWidth = 0, shotHeight = 0;
    EXPECT_GT(bmpColours(shot, shotWidth, shotHeight), MENU_COLOURS) << shot << " shows no menu";
    EXPECT_GE(shotWidth, LOGICAL_WIDTH);
    EXPECT_GE(shotHeight, LOGICAL_HEIGHT);

    clickAt(QUIT_X, QUIT_Y);
    ASSERT_TRUE(game.waitExit(20s)) << "Quit did not end the installed game" << logTail();
    EXPECT_EQ(game.status, 0) << logTail();
    EXPECT_NE(testsupport::readWholeFile(log).find("Done. Clean exit."), std::string::npos) << logTail();
    EXPECT_TRUE(fs::exists(data / "Tovmira.cfg"));
    expectNothingWritten();
}

} // namespace
