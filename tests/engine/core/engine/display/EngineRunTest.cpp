// Starts the whole engine with its window under the test display, runs paced
// frames over a test screen, loses and recovers the device, applies new
// display settings through a freeze request, and shuts down; then compares
// the engine's own log lines with the texts they must have.
#include "EngineWindowFixture.h"

#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/TimeKeeper.h"
#include "engine/core/objects/QelBase.h"
#include "engine/core/storage/Folders.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "platform/d3d8/D3D8.h"
#include "platform/win32/WinWindow.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A screen that counts its ticks and renders and clears to a known colour.
class TestScreen : public Context {
public:
    TestScreen() { clearColor = UColor(0xFF204060u); }
    void tickContents(double t, double step) override {
        ++ticks;
        Context::tickContents(t, step);
    }
    void renderContents() override {
        ++renders;
        EXPECT_EQ(qel->pCurrentContext, this);
        Context::renderContents();
    }
    int ticks = 0;
    int renders = 0;
};

// An engine object that records the display-mode notices it hears.
class ModeRecorder : public QelBase {
public:
    void onQELmodeChange(int fromMode, int toMode) override {
        steps.emplace_back(fromMode, toMode);
        EXPECT_EQ(qel->qelMode, toMode) << "the new mode is stored before anybody is told";
    }
    std::vector<std::pair<int, int>> steps;
};

// The key=value lines of one section of an ini file.
std::map<std::string, std::string> readSection(const fs::path& path, const std::string& section) {
    std::ifstream in(path);
    std::map<std::string, std::string> keys;
    std::string line;
    bool bIn = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            bIn = line == "[" + section + "]";
        else if (bIn)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

bool isEngineLine(const std::string& l) {
    static const std::regex own("^(Qel::(Qel|~Qel|dumpSystemInfo|frame|changeQELmode)|TimeKeeper::[A-Za-z]+|"
                                "QelProcessEntry::dump|QelTimer::wait)\\(\\): .*|^Version: QelXX .*|"
                                "^Tovmira engine starting\\.$");
    return std::regex_match(l, own);
}

// Matches lines against patterns in order; a pattern ending in "*" (after a
// space) may match one or more consecutive lines.
void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& patterns) {
    std::size_t li = 0;
    for (const std::string& p : patterns) {
        bool bRepeat = p.size() > 2 && p.compare(p.size() - 2, 2, " *") == 0;
        std::regex re(bRepeat ? p.substr(0, p.size() - 2) : p);
        ASSERT_LT(li, lines.size()) << "missing: " << p;
        ASSERT_TRUE(std::regex_match(lines[li], re)) << "line " << li << ": '" << lines[li] << "'\nexpected: " << p;
        ++li;
        while (bRepeat && li < lines.size() && std::regex_match(lines[li], re))
            ++li;
    }
    EXPECT_EQ(li, lines.size()) << "extra line: " << (li < lines.size() ? lines[li] : "");
}

using EngineRun = EngineWindowFixture;

TEST_F(EngineRun, StartsRecoversFromDeviceLossAppliesSettingsAndShutsDownCleanly) {
    qel = new Qel(nullptr, hWnd, frontEndApplication());
    ASSERT_NE(qel->pQelGraphics, nullptr);
    ASSERT_NE(qel->pTimeKeeper, nullptr);
    EXPECT_EQ(qel->qelMode, MODE_OK);
    EXPECT_TRUE(qel->bDebugLocked);
    EXPECT_EQ(qel->debugLevel, 0);
    EXPECT_EQ(qel->singleLanguage, 0);
    std::string logPath = qel->pLogger->logPath;

    auto* screen = new TestScreen();
    auto* recorder = new ModeRecorder();

    // Paced frames: a 10 ms period keeps ten frames at least 90 ms apart.
    ASSERT_TRUE(qel->timer.setPeriod(0.01));
    double start = qel->getGameTime();
    frames(screen, 10);
    double elapsed = qel->getGameTime() - start;
    EXPECT_EQ(qel->qelMode, MODE_OK);
    EXPECT_EQ(qel->frameCount, 10);
    EXPECT_EQ(screen->ticks, 10);
    EXPECT_EQ(screen->renders, 10);
    EXPECT_GE(elapsed, 0.09);
    // The last frame waited for its period; a loaded machine may add to it.
    EXPECT_GE(qel->getFrameDelta(), 0.008);
    EXPECT_LT(qel->getFrameDelta(), 0.25);
    EXPECT_EQ(qel->pCurrentContext, nullptr);

    // The device is lost for two tests, then can be reset.
    d3d8SimulateDeviceLoss(qel->pQelGraphics->dxDevice, 2);
    frames(screen, 1);
    EXPECT_EQ(qel->qelMode, MODE_FROZEN) << "OK steps through PAUSED to FROZEN in one frame";
    frames(screen, 1);
    EXPECT_EQ(qel->qelMode, MODE_FROZEN) << "still lost";
    frames(screen, 1);
    EXPECT_EQ(qel->qelMode, MODE_PAUSED) << "reset, then PAUSED first";
    frames(screen, 1);
    EXPECT_EQ(qel->qelMode, MODE_OK);
    int ticksBefore = screen->ticks;
    frames(screen, 1);
    EXPECT_EQ(screen->ticks, ticksBefore + 1);
    EXPECT_GT(qel->pTimeKeeper->discardedTime, 0.9) << "the frozen second is not game time";

    // New display settings go through a freeze at the end of the frame.
    qel->pQelGraphics->changePresentationParameters(800, 600, false, false, true);
    EXPECT_TRUE(qel->bFreezeRequest);
    int rendersBefore = screen->renders;
    frames(screen, 1);
    EXPECT_EQ(screen->renders, rendersBefore + 1) << "the requesting frame still completes";
    EXPECT_EQ(qel->qelMode, MODE_FROZEN);
    EXPECT_FALSE(qel->bFreezeRequest);
    frames(screen, 1);
    EXPECT_EQ(qel->qelMode, MODE_PAUSED);
    frames(screen, 1);
    EXPECT_EQ(qel->qelMode, MODE_OK);
    EXPECT_EQ(qel->pQelGraphics->screenWidth, 800);
    EXPECT_EQ(qel->pQelGraphics->screenHeight, 600);
    frames(screen, 2);

    // The screen's clear colour reaches the back buffer (debugging is locked,
    // so the frame's red clear is off).
    IDirect3DDevice8* device = qel->pQelGraphics->dxDevice;
    device->BeginScene();
    screen->renderFrame();
    device->EndScene();
    bool bOk = false;
    MemoryImageFile* image = qel->pQelGraphics->grabBackBuffer(&bOk);
    ASSERT_TRUE(bOk);
    ASSERT_EQ(image->width, 800);
    const auto* centre = reinterpret_cast<const std::uint8_t*>(image->pImageData) + (300 * image->width + 400) * 4;
    EXPECT_EQ(centre[0], 0x60);
    EXPECT_EQ(centre[1], 0x40);
    EXPECT_EQ(centre[2], 0x20);
    EXPECT_EQ(centre[3], 0xFF);
    delete image;

    // The screenshot key's file names: data folder, game name, UTC stamp and
    // the game time with three decimals; TGA with right Shift, else BMP.
    for (bool bTga : {false, true}) {
        std::string path = qel->getScreenshotPath(bTga);
        std::string prefix = getUserDataPath() + "Tovmira ";
        ASSERT_EQ(path.rfind(prefix, 0), 0u) << path << " / " << prefix;
        EXPECT_TRUE(std::regex_match(path.substr(prefix.size()),
                                     std::regex(std::string("\\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d \\d+\\.\\d{3}\\.") +
                                                (bTga ? "tga" : "bmp"))))
            << path;
        qel->pQelGraphics->saveScreenshot(path, screen);
        EXPECT_TRUE(fs::exists(path)) << path;
        EXPECT_GT(fs::file_size(path), 800u * 600u * 3u);
    }

    const std::vector<std::pair<int, int>> expectedSteps = {{3, 2}, {2, 1}, {1, 2}, {2, 3},
                                                            {3, 2}, {2, 1}, {1, 2}, {2, 3}};
    EXPECT_EQ(recorder->steps, expectedSteps);
    int frameCount = qel->frameCount;

    delete recorder;
    delete screen;
    delete qel;
    qel = nullptr;

    std::vector<std::string> all = readLog(logPath);
    std::vector<std::string> own;
    for (const std::string& l : all)
        if (isEngineLine(l))
            own.push_back(l);

    const std::string mode = "Qel::changeQELmode\\(\\): ";
    const std::string tk = "TimeKeeper::onQELmodeChange\\(\\): ";
    auto change = [&](int from, int to, bool bToo) {
        std::vector<std::string> v = {mode + "Changing mode from " + std::to_string(from) + " to " +
                                          std::to_string(to) + "\\.",
                                      mode + "Notifying \\d+ objects\\."};
        if (bToo)
            v.push_back(tk + (to == MODE_FROZEN ? "Starting to discard time at \\d+\\.\\d{3}\\."
                                                : "Discarded time is now \\d+\\.\\d{3}\\."));
        return v;
    };
    std::vector<std::string> patterns = {
        "Tovmira engine starting\\.",
        "Version: QelXX build \\d\\d:\\d\\d:\\d\\d [A-Z][a-z]{2} [ 1-3]\\d \\d{4}",
        "Qel::dumpSystemInfo\\(\\): Operating system version : unknown",
        "Qel::dumpSystemInfo\\(\\): dwMajorVersion: [0-9a-f]{8}",
        "Qel::dumpSystemInfo\\(\\): dwMinorVersion: [0-9a-f]{8}",
        "Qel::dumpSystemInfo\\(\\): dwBuildNumber: [0-9a-f]{8}",
        "Qel::dumpSystemInfo\\(\\): szCSDVersion: .*",
        "Qel::dumpSystemInfo\\(\\): Memory information:",
        "Qel::dumpSystemInfo\\(\\): dwMemoryLoad: \\d+",
        "Qel::dumpSystemInfo\\(\\): dwTotalPhys: \\d+K",
        "Qel::dumpSystemInfo\\(\\): dwAvailPhys: \\d+K",
        "Qel::dumpSystemInfo\\(\\): dwTotalPageFile: \\d+K",
        "Qel::dumpSystemInfo\\(\\): dwAvailPageFile: \\d+K",
        "Qel::dumpSystemInfo\\(\\): dwTotalVirtual: \\d+K",
        "Qel::dumpSystemInfo\\(\\): dwAvailVirtual: \\d+K",
        "Qel::dumpSystemInfo\\(\\): Process tree:",
        "QelProcessEntry::dump\\(\\): \\|_ ",
        "QelProcessEntry::dump\\(\\): ( {2})+\\|_ .+ *",
        "TimeKeeper::TimeKeeper\\(\\): Starting\\.\\.\\.",
        "TimeKeeper::TimeKeeper\\(\\): Multimedia timer granularity: wPeriodMin=1",
        "TimeKeeper::TimeKeeper\\(\\): Multimedia timer granularity: wPeriodMax=1000000",
        "TimeKeeper::TimeKeeper\\(\\): Using a timer granularity of 1 ms\\.",
        "TimeKeeper::TimeKeeper\\(\\): Created high performance counter, 1000000000 Hz\\.",
        "TimeKeeper::TimeKeeper\\(\\): Sleep\\(\\) accuracy: -?\\d+\\.\\d{3} ms\\.",
        "TimeKeeper::TimeKeeper\\(\\): getTickCount\\(\\) origin: \\d+\\.",
        "TimeKeeper::TimeKeeper\\(\\): Started\\.",
        "Qel::Qel\\(\\): Started\\.",
        "Qel::frame\\(\\): OK dxDevice->TestCooperativeLevel\\(\\) returned D3DERR_DEVICELOST.*\\.",
        mode + "Change request from 3 to 1 \\(t=\\d+\\.\\d{3}\\)\\.",
    };
    auto append = [&](const std::vector<std::string>& v) { patterns.insert(patterns.end(), v.begin(), v.end()); };
    append(change(3, 2, false));
    append(change(2, 1, true));
    append({mode + "Mode change complete\\.",
            "Qel::frame\\(\\): FROZEN dxDevice->TestCooperativeLevel\\(\\) returned D3DERR_DEVICELOST.*\\.",
            mode + "Change request from 1 to 2 \\(t=\\d+\\.\\d{3}\\)\\."});
    append(change(1, 2, true));
    append({mode + "Mode change complete\\.", mode + "Change request from 2 to 3 \\(t=\\d+\\.\\d{3}\\)\\."});
    append(change(2, 3, false));
    append({mode + "Mode change complete\\.", mode + "Change request from 3 to 1 \\(t=\\d+\\.\\d{3}\\)\\."});
    append(change(3, 2, false));
    append(change(2, 1, true));
    append({mode + "Mode change complete\\.", mode + "Change request from 1 to 2 \\(t=\\d+\\.\\d{3}\\)\\."});
    append(change(1, 2, true));
    append({mode + "Mode change complete\\.", mode + "Change request from 2 to 3 \\(t=\\d+\\.\\d{3}\\)\\."});
    append(change(2, 3, false));
    append({mode + "Mode change complete\\.",
            "Qel::~Qel\\(\\): Initiating shutdown\\.\\.\\.",
            "Qel::~Qel\\(\\): Rendered " + std::to_string(frameCount) + " frames, avg=\\d+\\.\\dms\\."});
    for (int step = 1; step <= 14; ++step)
        patterns.push_back("Qel::~Qel\\(\\): " + std::to_string(step) + "\\.\\.\\.");
    patterns.push_back("Qel::~Qel\\(\\): Done\\. Clean exit\\.");
    expectLines(own, patterns);

    // The process tree holds this program and its ancestors only: a chain,
    // each one a level deeper, ending with this program.
    std::vector<std::string> tree;
    for (const std::string& l : own)
        if (l.rfind("QelProcessEntry::dump(): ", 0) == 0)
            tree.push_back(l.substr(std::string("QelProcessEntry::dump(): ").size()));
    ASSERT_GE(tree.size(), 2u);
    for (std::size_t i = 1; i < tree.size(); ++i)
        EXPECT_EQ(tree[i].rfind(std::string(2 * i, ' ') + "|_ ", 0), 0u) << tree[i];
    EXPECT_EQ(tree.back(), std::string(2 * (tree.size() - 1), ' ') + "|_ test_engine_core_engine_display");

    // The configuration was written at shutdown with the engine's keys.
    std::map<std::string, std::string> cfg = readSection(getUserDataPath() + "Tovmira.cfg", "Qel");
    const std::map<std::string, std::string> expected = {
        {"warning", "Do NOT modify this file unless you are explicitly instructed to do so!"},
        {"debugLevel", "0"},
        {"debugCode", "1"},
        {"maxFrameDuration", "0.05000000"},
        {"defaultLanguage", "-1"},
        {"bTickWhilePaused", "Yes"}};
    EXPECT_EQ(cfg, expected);
    EXPECT_EQ(readSection(getUserDataPath() + "Tovmira.cfg", "QelGraphics")["screenWidth"], "800");
}

// The screenshot key pressed for real: key events reach the input service as
// the window delivers them; F9 writes a BMP, with right Shift held a TGA.
TEST_F(EngineRun, F9WritesABitmapAndWithRightShiftATarga) {
    qel = new Qel(nullptr, hWnd, frontEndApplication());
    auto* screen = new TestScreen();
    frames(screen, 2); // the keyboard is acquired after its first read
    auto press = [](SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    };
    auto shots = [](const char* extension) {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(getUserDataPath()))
            n += entry.path().extension() == extension;
        return n;
    };
    press(SDL_SCANCODE_F9, true);
    frames(screen, 1);
    frames(screen, 1); // held: no second shot
    press(SDL_SCANCODE_F9, false);
    frames(screen, 1);
    EXPECT_EQ(shots(".bmp"), 1);
    EXPECT_EQ(shots(".tga"), 0);
    press(SDL_SCANCODE_RSHIFT, true);
    press(SDL_SCANCODE_F9, true);
    frames(screen, 1);
    EXPECT_EQ(shots(".tga"), 1);
    EXPECT_EQ(shots(".bmp"), 1);
    delete screen;
    delete qel;
    qel = nullptr;
}

} // namespace
