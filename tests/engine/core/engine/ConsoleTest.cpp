// The console's key handling and command table, driven through the input
// service's key slots frame by frame.
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Console.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/input/QelInput.h"
#include "platform/dinput8/DikCodes.h"
#include "support/ScratchFolder.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Builds an engine with just a logger, a config and an input service, and plays the keyboard by
// writing the input slots directly. A test calls make before it sends keys, and sets bDebugLocked
// before that, because the console takes the lock into account when it is constructed.
class ConsoleKeys : public ::testing::Test {
protected:
    void SetUp() override {
        // Lets SDL start without a display; it must be set before SDL_Init.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        dir = testsupport::scratchFolder("console");
        // The log lies in the data folder, <U3_APP_DATA_PATH>/2.90.
        previous = fs::current_path();
        fs::current_path(dir);
        setenv("U3_APP_DATA_PATH", dir.c_str(), 1);
        engine = new Qel(QelWithoutServices{});
        engine->pLogger = new Logger();
        engine->pConfig = new MemoryIniFile((dir / "test.cfg").string());
        engine->pQelInput = new QelInput();
        engine->bDebugLocked = false;
        engine->timer.period = 0.001;
    }
    void TearDown() override {
        // The console goes first, while the services it works with still exist. The input and
        // config pointers are cleared before the engine is deleted, so its destructor cannot meet
        // a dangling one.
        delete console;
        delete engine->pQelInput;
        engine->pQelInput = nullptr;
        delete engine->pConfig;
        engine->pConfig = nullptr;
        delete engine;
        qel = nullptr;
        SDL_Quit();
        unsetenv("U3_APP_DATA_PATH");
        // The working folder belongs to the whole process, so it is restored before the scratch
        // folder is deleted.
        fs::current_path(previous);
        fs::remove_all(dir);
    }
    Console& make() {
        // A reference from an earlier make is dead after this.
        delete console;
        console = new Console();
        return *console;
    }
    // One ticking frame with exactly these slots held.
    void frame(std::initializer_list<int> held) {
        QelInput* in = engine->pQelInput;
        // The old slots are saved before the new ones are set: a key is newly pressed when it is
        // down in keys but not in prevKeys. In the other order both would be equal and no press
        // would be seen.
        std::memcpy(in->prevKeys, in->keys, sizeof(in->keys));
        std::memset(in->keys, 0, sizeof(in->keys));
        for (int k : held)
            in->keys[k] = 0x80;
        console->tick(0, 0);
    }
    // Press and release each key in turn.
    void type(std::initializer_list<int> keys) {
        for (int k : keys) {
            // The empty frame releases the key, so the same key can count as new again, as the
            // double l in "hello" needs.
            frame({k});
            frame({});
        }
    }
    void chord() {
        // Shift is down one frame ahead, so grave is the one new key in the next frame.
        frame({DIK_LSHIFT});
        frame({DIK_LSHIFT, DIK_GRAVE});
        frame({});
    }
    std::string logText() {
        // The logger still has the file open, so this finds a message only if it has already been
        // written out.
        std::ifstream in(engine->pLogger->logPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
    fs::path previous;
    Qel* engine = nullptr;
    Console* console = nullptr;
};

} // namespace

TEST_F(ConsoleKeys, ChordShowsAndHidesOnlyWhenUnlockedAtConstruction) {
    engine->bDebugLocked = true;
    Console& locked = make();
    EXPECT_FALSE(locked.bEnabled);
    chord();
    EXPECT_FALSE(locked.bVisible);

    // Changing the lock does not reach an existing console, so a second one is built.
    engine->bDebugLocked = false;
    Console& c = make();
    EXPECT_TRUE(c.bEnabled);
    EXPECT_EQ(c.historyIndex, -1);
    EXPECT_EQ(c.maxLines, 40);
    chord();
    EXPECT_TRUE(c.bVisible);
    // The chord's grave press is not typed; a plain grave press is.
    EXPECT_EQ(c.inputLine, "");
    type({DIK_GRAVE});
    EXPECT_EQ(c.inputLine, "`");
    chord();
    EXPECT_FALSE(c.bVisible);
    // Hidden, keys are not taken.
    type({DIK_H});
    EXPECT_EQ(c.inputLine, "`");
    EXPECT_NE(logText().find("Console::Console(): Starting console..."), std::string::npos);
}

TEST_F(ConsoleKeys, TypingEditingAndEnter) {
    Console& c = make();
    chord();
    type({DIK_H, DIK_E, DIK_L, DIK_L, DIK_O, DIK_D});
    EXPECT_EQ(c.inputLine, "hellod");
    type({DIK_BACK});
    EXPECT_EQ(c.inputLine, "hello");
    // Only one new key per frame: the lowest slot wins.
    frame({DIK_O, DIK_H});
    frame({});
    // O has slot 0x18 and H slot 0x23, so "o" is typed and the h is lost; it is not made up for in
    // the next frame.
    EXPECT_EQ(c.inputLine, "helloo");
    type({DIK_BACK, DIK_RETURN});
    EXPECT_EQ(c.inputLine, "");
    ASSERT_EQ(c.history.size(), 1u);
    EXPECT_EQ(c.history[0], "Unknown command: hello");
    EXPECT_EQ(c.historyIndex, 0);
    EXPECT_NE(logText().find("> Unknown command: hello"), std::string::npos);

    // Enter on an empty line prints nothing; backspace on it does nothing.
    type({DIK_BACK, DIK_RETURN});
    EXPECT_EQ(c.history.size(), 1u);
}

TEST_F(ConsoleKeys, CommandTable) {
    Console& c = make();
    struct Case {
        const char* line;
        bool bUnknown;
    } cases[] = {
        {"debug 3", false}, {"debug 5xyz", false}, {"debug", true},     {"debug x", true},
        {"fps 0.02", false}, {"fps 0", true},       {"fps -1", true},     {"fps inf", true},
        {"fps nan", true},   {"fps", true},         {"fontcache 1", false}, {"rel 0", false},
        {"hello", true},     {"", false},           {"100%s%n", true},
    };
    // An accepted command prints nothing, so growth of the history tells the two outcomes apart.
    // "debug 5xyz" passes on its leading number, while fps wants a finite value above zero.
    // "100%s%n" must come back unchanged, which shows that input is not used as a format string.
    for (const Case& k : cases) {
        std::size_t before = c.history.size();
        c.executeCommand(k.line);
        if (k.bUnknown) {
            ASSERT_EQ(c.history.size(), before + 1) << k.line;
            EXPECT_EQ(c.history.back(), std::string("Unknown command: ") + k.line);
        } else {
            EXPECT_EQ(c.history.size(), before) << k.line;
        }
    }
    // The rejected lines after "debug 5xyz" and "fps 0.02" changed nothing. The fps argument is
    // the frame period in seconds, so 0.02 means 50 frames per second.
    EXPECT_EQ(engine->debugLevel, 5);
    EXPECT_DOUBLE_EQ(engine->timer.period, 0.02);
}

TEST_F(ConsoleKeys, RelLocksDebuggingWhileTheConsoleKeepsWorking) {
    Console& c = make();
    c.executeCommand("rel 1");
    EXPECT_TRUE(engine->bDebugLocked);
    // The lock set by "rel 1" applies to the engine; this console was enabled when built and still
    // answers the chord.
    chord();
    EXPECT_TRUE(c.bVisible);
    c.executeCommand("rel 0");
    EXPECT_FALSE(engine->bDebugLocked);
}

TEST_F(ConsoleKeys, FatalCommands) {
    Console& c = make();
    // Each fatal command ends a child process, so the console here lives on for the next check.
    EXPECT_EXIT(c.executeCommand("error"), testing::ExitedWithCode(255), "Error requested.");
    EXPECT_EXIT(c.executeCommand("crash"), testing::ExitedWithCode(255), "Crash requested.");
    // Only the exact words are fatal.
    c.executeCommand("errors");
    EXPECT_EQ(c.history.back(), "Unknown command: errors");
}

TEST_F(ConsoleKeys, ScrolledBackViewStaysWhileNewLinesArrive) {
    Console& c = make();
    chord();
    for (int i = 0; i < 5; ++i)
        c.print("line %d", i);
    EXPECT_EQ(c.historyIndex, 4);
    // Held keys scroll every frame.
    frame({DIK_PRIOR});
    frame({DIK_PRIOR});
    // Two frames without a release move the view two lines, from 4 to 2.
    EXPECT_EQ(c.historyIndex, 2);
    c.print("%s", "new");
    EXPECT_EQ(c.historyIndex, 2);
    for (int i = 0; i < 10; ++i)
        frame({DIK_NEXT});
    // Six lines end at index 5, and further steps down stop there. From the last line the view
    // follows new output, so "newest" moves it to 6.
    EXPECT_EQ(c.historyIndex, 5);
    c.print("%s", "newest");
    EXPECT_EQ(c.historyIndex, 6);
    for (int i = 0; i < 10; ++i)
        frame({DIK_PRIOR});
    EXPECT_EQ(c.historyIndex, 0);
}
