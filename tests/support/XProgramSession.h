#pragma once
// The real program on the test's X server, driven with X input the way a
// player drives it (xdotool's XTEST events): started under a name of its
// own with a data folder of its own, its window found, clicks placed in
// the screens' centred logical units, keys sent, and the log read back.
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

using namespace std::chrono_literals;

inline const char* const PROGRAM_WINDOW_TITLE = "Vorlack Marozens KPX";

// xdotool with the arguments, never longer than a few seconds; its output,
// or nothing when it failed.
inline std::optional<std::string> xdotool(const std::string& arguments) {
    std::string command = "timeout 5 xdotool " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    if (pclose(pipe) != 0)
        return std::nullopt;
    return output;
}

inline void pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

inline std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

template <typename Condition> bool waitUntil(Condition condition, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        pause(50ms);
    }
    return true;
}

// The program under a name of its own, in its own folder: it keeps one copy
// per user and program name, so a copy started by another test run on the
// same machine neither stops this one nor is turned away by it.
class ProgramLink {
public:
    explicit ProgramLink(const std::string& stem)
        : name(stem + "-" + std::to_string(getpid())), path(std::filesystem::path(TOV_BIN_DIR) / name) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        std::filesystem::path program = std::filesystem::path(TOV_BIN_DIR) / "tovmira";
        std::error_code error;
        std::filesystem::create_hard_link(program, path, error);
        if (error)
            std::filesystem::copy_file(program, path, error);
        bOk = !error;
    }
    ~ProgramLink() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    ProgramLink(const ProgramLink&) = delete;
    ProgramLink& operator=(const ProgramLink&) = delete;

    std::string name;
    std::filesystem::path path;
    bool bOk = false;
};

class XProgramSession : public testing::Test {
protected:
    explicit XProgramSession(const std::string& stem) : link("tovmira-" + stem), stem(stem) {}

    // The data folder made, with the configuration text given (empty: none).
    void SetUp() override {
        ASSERT_TRUE(xdotool("version").has_value()) << "xdotool is needed (scripts/install-deps.sh)";
        ASSERT_TRUE(link.bOk) << "could not place " << link.path;
        std::filesystem::path home = scratchFolder(stem);
        data = home / "Drovane" / "Tovmira" / "2.90";
        std::filesystem::create_directories(data);
        environment = {"XDG_DATA_HOME=" + home.string(), "SDL_AUDIODRIVER=dummy"};
    }

    std::filesystem::path logPath() const { return data / "Tovmira.log"; }
    std::string logText() const { return readWholeFile(logPath()); }
    // The end of the log, for a failure message.
    std::string logTail() const {
        std::string text = logText();
        return "\n--- end of Tovmira.log ---\n" + (text.size() > 1500 ? text.substr(text.size() - 1500) : text);
    }
    // What the X server holds and what xdotool says of it, for a failure
    // message when the program's window cannot be found.
    static std::string windowsOnTheServer() {
        std::string text = "\n--- windows on " + std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "?") + " ---\n";
        FILE* pipe = popen("timeout 5 xwininfo -root -tree 2>&1 | head -40; timeout 5 xdotool search --name . 2>&1 | head -5", "r");
        if (!pipe)
            return text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
        return text;
    }
    bool logHas(const std::string& text, std::chrono::milliseconds limit) const {
        return waitForText(logPath(), text, limit);
    }

    // Starts the program and waits until its window is up with the pointer
    // in it; window then names its X window.
    void launch() {
        std::string found;
        std::string missed;
        // By its title, or else by the process that owns it.
        auto search = [&] {
            auto out = xdotool(std::string("search --name \"") + PROGRAM_WINDOW_TITLE + "\"");
            if (!out || out->empty())
                out = xdotool("search --pid " + std::to_string(program->pid));
            found = out ? *out : "";
            return !found.empty();
        };
        // At the start of a full test run, with a display server starting
        // and stopping for every test, a copy has been seen running with its
        // window on none of this display's windows: that copy is ended and
        // the program started once more.
        for (int attempt = 0; attempt < 2 && found.empty(); ++attempt) {
            program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, environment, link.name, beforeExec);
            if (!waitUntil(search, 30s)) {
                missed += "\nattempt " + std::to_string(attempt + 1) + ": " + windowsOnTheServer() + logTail();
                program->kill9();
            }
        }
        ASSERT_FALSE(found.empty()) << "the program's window did not appear" << missed;
        window = found.substr(0, found.find('\n'));
        auto geometry = xdotool("getwindowgeometry " + window);
        ASSERT_TRUE(geometry.has_value());
        ASSERT_NE(geometry->find("Geometry: 640x480"), std::string::npos) << *geometry;
        // Without a window manager the keyboard follows the pointer, and the
        // engine starts once its window has the focus.
        xdotool("mousemove --window " + window + " 320 240");
    }
    // Launches and waits until loading is done and the first screen closed.
    void start() {
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(logHas("Global initialization complete", 30s)) << "loading did not finish" << logTail();
        ASSERT_TRUE(logHas("ContextAutoConfigure::onExit(): bTFACTORSupport", 10s))
            << "the first screen did not close" << logTail();
        pause(300ms);
    }

    // Puts the pointer at (x, y) in centred logical units. While the game
    // holds the mouse its pointer follows relative motion only, so the
    // pointer is first driven out of the window, which frees the mouse on
    // every screen that shows a pointer; the click at an absolute place then
    // captures it again with the game's pointer there. On a screen without
    // a pointer the pointer stays in a corner and the click still counts.
    void pointAt(float x, float y) {
        xdotool("mousemove_relative -- -2000 -2000");
        pause(200ms);
        xdotool("mousemove --window " + window + " " + std::to_string(static_cast<int>(x + 320)) + " " +
                std::to_string(static_cast<int>(240 - y)));
        pause(150ms);
    }
    // A left click held across a few frames.
    void clickAt(float x, float y) {
        pointAt(x, y);
        xdotool("mousedown 1");
        pause(150ms);
        xdotool("mouseup 1");
        pause(150ms);
    }
    // A left click with xdotool's own quick timing, shorter than a frame.
    void quickClickAt(float x, float y) {
        pointAt(x, y);
        xdotool("click 1");
        pause(150ms);
    }
    // Keys held together across a few frames (the game reads the keyboard
    // once a frame), then let go in reverse order.
    void pressKeys(const std::vector<std::string>& keys) {
        std::string down, up;
        for (const std::string& key : keys) {
            down += " " + key;
            up = " " + key + up;
        }
        xdotool("keydown" + down);
        pause(200ms);
        xdotool("keyup" + up);
        pause(150ms);
    }

    ProgramLink link;
    std::string stem;
    std::filesystem::path data;
    std::vector<std::string> environment;
    // Run in the child before the program replaces it (to catch its
    // standard error, say); empty: nothing.
    std::function<void()> beforeExec;
    std::unique_ptr<ProgramProcess> program;
    std::string window;
};

} // namespace testsupport
