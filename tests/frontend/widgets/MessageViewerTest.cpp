// The message viewer's lines, log and fade, without a display: the global
// object's medium font has no glyphs, so every character is ten units wide.
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/text/FontQuad.h"
#include "frontend/global/Global.h"
#include "frontend/widgets/MessageViewer.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks how a viewer splits messages into display lines, drops the oldest, logs them and fades.
// The fixture builds the engine and a global object by hand inside a scratch data folder and lends
// the global object its own font; the tests then call addMessage() and tick() directly. Message
// times come from the engine's lastTime, which the tests set themselves, so times and fades can be
// checked exactly. Teardown undoes the setup in reverse and clears the global pointers, which
// would otherwise outlive the objects they point to.
struct TestGlobal : Global {
    void bindResources() override {}
};

const std::string M = "\x1E";

class Viewer : public testing::Test {
protected:
    void SetUp() override {
        setenv("TOV_NO_DIALOGS", "1", 1);
        // The log lies in the data folder, <U3_APP_DATA_PATH>/2.90.
        dir = testsupport::makeScratchDataFolder("viewer");
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        engine = std::make_unique<Qel>(QelWithoutServices{});
        engine->pLogger = new Logger();
        font.spaceWidth = 10;
        font.lineHeight = 14;
        game = std::make_unique<TestGlobal>();
        global = game.get();
        global->fontMedium = &font;
    }
    void TearDown() override {
        // The font belongs to the fixture and is only lent, so the pointer is taken back while the
        // global object still exists.
        global->fontMedium = nullptr;
        game.reset();
        global = nullptr;
        engine.reset();
        qel = nullptr;
        unsetenv("U3_APP_DATA_PATH");
        // The process steps out of the folder before it is removed, as some platforms refuse to
        // delete the working directory.
        std::filesystem::current_path(previous);
        fs::remove_all(dir);
    }
    std::string logText() {
        // Binary mode keeps the \r\n line ends that the tests search for.
        std::ifstream in(engine->pLogger->logPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
    fs::path previous;
    std::unique_ptr<Qel> engine;
    FontQuad font;
    std::unique_ptr<TestGlobal> game;
};

TEST_F(Viewer, Defaults) {
    MessageViewer v;
    EXPECT_EQ(v.maxWidth, 630);
    EXPECT_EQ(v.maxLines, 10);
    EXPECT_FLOAT_EQ(v.lineSpacing, -14.0f);
    EXPECT_EQ(v.pFont, &font);
    EXPECT_EQ(v.color, 0xffffffffu);
    EXPECT_EQ(v.alignment, 4);
    EXPECT_EQ(v.lifetime, 0);
    EXPECT_FALSE(v.bGrowUpward || v.bDimOlder || v.bHidden);
    EXPECT_EQ(v.fade, 0.0f); // invisible until the first tick
    v.tick(0, 0.04);
    EXPECT_EQ(v.fade, 1.0f);
}

TEST_F(Viewer, MessagesBecomeDisplayLines) {
    MessageViewer v;
    v.maxWidth = 100;
    engine->timer.lastTime = 42.5;
    v.addMessage("First|second");
    v.addMessage("");
    v.addMessage(M + "{ff0000}Err:" + M + "{000001} ok");
    v.addMessage("wrapped into several lines here");
    const std::vector<std::string> expected = {
        "First",   "second", "",                      // '|' breaks; an empty message is an empty line
        "Err:",    " ok",                             // each colour run is a line of its own
        "wrapped", "into",   "several", "lines here", // wrapped at 100 units
    };
    // At ten units a character 'wrapped into' would take 120 and 'several lines' 130, so both
    // break, while 'lines here' takes exactly 100 and stays whole.
    EXPECT_EQ(v.lines, expected);
    EXPECT_EQ(v.lastMessageTime, 42.5);
    // The log holds the message as it was passed in, with its bar still inside, not the split
    // lines.
    const std::string log = logText();
    EXPECT_NE(log.find("MessageViewer::addMessage(): > First|second\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("MessageViewer::addMessage(): > \r\n"), std::string::npos) << log;
}

TEST_F(Viewer, OldestLinesMakeRoom) {
    MessageViewer v;
    for (int i = 1; i <= 10; ++i)
        v.addMessage("line" + std::to_string(i));
    EXPECT_EQ(v.lines.size(), 10u);
    v.addMessage("line11");
    ASSERT_EQ(v.lines.size(), 10u);
    EXPECT_EQ(v.lines.front(), "line2");
    EXPECT_EQ(v.lines.back(), "line11");
    // The limit counts display lines, not messages: this one brings three, so line2 to line4 go.
    v.addMessage("a|b|c");
    ASSERT_EQ(v.lines.size(), 10u);
    EXPECT_EQ(v.lines.front(), "line5");
    EXPECT_EQ(v.lines.back(), "c");
    // A message longer than the whole viewer keeps its last lines.
    v.maxLines = 2;
    v.addMessage("x|y|z");
    EXPECT_EQ(v.lines, (std::vector<std::string>{"y", "z"}));
    v.maxLines = 0;
    v.addMessage("gone");
    EXPECT_TRUE(v.lines.empty());
}

TEST_F(Viewer, FadesDuringTheLastSecondOfItsLifetime) {
    MessageViewer v;
    v.lifetime = 5;
    engine->timer.lastTime = 10;
    v.addMessage("hello");
    struct Step {
        double clock;
        float fade;
    } steps[] = {{10, 1.0f}, {13.9, 1.0f}, {14.25, 0.75f}, {14.5, 0.5f}, {15, 0.0f}, {30, 0.0f}};
    // The lines end at 10 + 5 = 15, and the fade is the time left, held between 0 and 1: 13.9
    // leaves 1.1 and gives 1, 14.25 leaves 0.75.
    for (const Step& s : steps) {
        engine->timer.lastTime = s.clock;
        v.tick(s.clock, 0.04);
        EXPECT_NEAR(v.fade, s.fade, 1e-6) << "at " << s.clock;
    }
    // The next message brings the lines back.
    v.addMessage("again");
    v.tick(30, 0.04);
    EXPECT_EQ(v.fade, 1.0f);
}

TEST(ScaleColor, ScalesColourKeepsAlpha) {
    // Products are cut down, not rounded: 0xFF halves to 127.5 and gives 0x7F.
    EXPECT_EQ(scaleColor(0x80FF8040u, 0.5f), 0x807F4020u);
    EXPECT_EQ(scaleColor(0xFF102030u, 0.0f), 0xFF000000u);
    EXPECT_EQ(scaleColor(0x12345678u, 1.0f), 0x12345678u);
    EXPECT_EQ(scaleColor(0x00808080u, 3.0f), 0x00FFFFFFu); // held to 255, never into the next channel
}

} // namespace
