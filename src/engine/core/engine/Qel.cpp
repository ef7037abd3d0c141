/*
 * Builds the engine's services, runs the frames and takes the services down again. The constructor
 * publishes the global qel pointer first, then creates the logger, the configuration and the other
 * services in an order the destructor largely reverses. Each call of frame looks at the device and
 * the window, and either moves the mode through changeQELmode or runs fullFrame, which does input,
 * ticking, drawing, statistics, flip and pacing. The time marks and counters set during a frame
 * are shared state that buildStatistics turns into text.
 */
#include "engine/core/engine/Qel.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/config/ResourceManager.h"
#include "engine/core/engine/Console.h"
#include "engine/core/engine/Context.h"
#include "engine/core/engine/QelProcessEntry.h"
#include "engine/core/engine/QelRandom.h"
#include "engine/core/engine/TimeKeeper.h"
#include "engine/core/engine/TimeSource.h"
#include "engine/core/focus/FocusRouter.h"
#include "engine/core/net/QelNetwork.h"
#include "engine/core/objects/ChildIterator.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/Folders.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/audio/QelAudio.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/input/QelInput.h"
#include "engine/media/text/FontGDI.h"
#include "localisation/Language.h"
#include "platform/bass/Bass.h"
#include "platform/d3d8/D3D8.h"
#include "platform/dinput8/DikCodes.h"
#include "platform/win32/WinSystem.h"
#include "platform/win32/WinTime.h"
#include "platform/win32/WinWindow.h"

#include <algorithm>

Qel* qel = nullptr;
QelApplication Qel::application;

QEL_REGISTER_ROOT_CLASS(Qel, nullptr)

namespace {

constexpr const char* SECTION = "Qel";

// Versions by (major, minor[, platform]); platform 0 matches any.
struct OsName {
    DWORD major;
    DWORD minor;
    DWORD platform;
    const char* name;
};
// The first matching row wins. Version 4.0 belongs to both Windows95 and WindowsNT40, so those two
// rows need the platform to tell them apart.
constexpr OsName OS_NAMES[] = {
    {4, 0, VER_PLATFORM_WIN32_WINDOWS, "Windows95"},
    {4, 10, 0, "Windows98"},
    {4, 90, 0, "WindowsMe"},
    {3, 51, 0, "WindowsNT351"},
    {4, 0, VER_PLATFORM_WIN32_NT, "WindowsNT40"},
    {5, 0, 0, "Windows2000"},
    {5, 1, 0, "WindowsXP"},
    {5, 2, 0, "Windows2003"},
    {6, 0, 0, "WindowsVista"},
    {6, 1, 0, "Windows7"},
};

void qelLog(const char* operation, const std::string& message) { logEvent(operation, message); }

} // namespace

// Creates no services, which is why the frame code tests service pointers and the device for null
// before using them.
Qel::Qel(QelWithoutServices, const QelApplication& app) {
    application = app;
    qel = this;
}

Qel::Qel(HINSTANCE hInstance, HWND hWnd, const QelApplication& app) : hAppInstance(hInstance), hWindowHandle(hWnd) {
    application = app;
    // An auto-reset event that starts unsignalled.
    timer.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Must be set before the services are made: the Console constructor, for one, reads
    // bDebugLocked through this pointer.
    qel = this;
    qelSrand(TimeSource::get().timeGetTime());

    // The logger is the first service created and the last one deleted, so it is there for the
    // whole life of the others.
    pLogger = new Logger();
    pLogger->log("%s", "Tovmira engine starting.");
    pLogger->log("Version: QelXX build %s %s", __TIME__, __DATE__);
    dumpSystemInfo();

    pErrorManager = new ErrorManager();
    pTimeKeeper = new TimeKeeper();

    pFileManager = new FileManager();
    // The flag is raised only around the reading of this configuration and of the static one
    // further down; the services created in between run with it off.
    pFileManager->bForceDisk = true;
    pConfig = new MemoryIniFile(getConfigPath(), MemoryIniFile::USER_CONFIGURATION);
    pFileManager->bForceDisk = false;

    // The engine keys: each missing one is written with its default, then read.
    pConfig->getString(SECTION, "warning", "Do NOT modify this file unless you are explicitly instructed to do so!");
    debugLevel = pConfig->getRangedInt(SECTION, "debugLevel");
    int debugCode = pConfig->getRangedInt(SECTION, "debugCode");
    // This has to be settled before the console is created, since the console copies it once.
    // While locked, a debugLevel stored in the configuration is overridden with 0.
    bDebugLocked = debugCode != QEL_DEBUG_CODE;
    if (bDebugLocked)
        debugLevel = 0;
    maxFrameDuration = pConfig->getRangedDouble(SECTION, "maxFrameDuration");
    defaultLanguage = pConfig->getRangedInt(SECTION, "defaultLanguage");
    bTickWhilePaused = pConfig->getBool(SECTION, "bTickWhilePaused", true);

    pResourceManager = new ResourceManager();
    pFocusRouter = new FocusRouter();
    pQelInput = new QelInput();
    pQelGraphics = new QelGraphics();
    pQelInput->centreMouse();
    pQelAudio = new QelAudio();
    pFontGDI = new FontGDI();
    pConsole = new Console();
    pQelNetwork = new QelNetwork();
    pLanguage = new Language();

    // Equal stamps make getFrameDelta return zero until the timer has moved on, so the start-up
    // time does not count as a first step.
    timer.lastTime = timer.previousTime = getGameTime();
    timer.period = 0.001;

    pFileManager->bForceDisk = true;
    std::string staticPath = getStaticConfigPath();
    pFileManager->verifyFile(staticPath);
    pStaticConfig = new MemoryIniFile(staticPath);
    bMultilanguage = pStaticConfig->getBool("Language", "bMultilanguage");
    singleLanguage = pStaticConfig->getInt("Language", "singleLanguage");
    // Only 0 to 4 are accepted; a value such as 7 or -1 falls back to 0.
    if (singleLanguage < 0 || singleLanguage > 4)
        singleLanguage = 0;
    bHoliday = pStaticConfig->getBool("Edition", "bHoliday");
    ditherDepth = pStaticConfig->getInt("Graphics", "ditherDepth");
    hardwareMouseScaling = pStaticConfig->getDouble("Input", "hardwareMouseScaling");
    pFileManager->bForceDisk = false;
    qelLog("Qel::Qel", "Started.");
}

void Qel::logStep(const char* text) { qelLog("Qel::~Qel", text); }

// Graphics settings are written only while a device or the Direct3D object exists; otherwise the
// stored ones are left alone. The destructor calls this after graphics is gone, so that call sets
// just the language.
void Qel::saveConfiguration() {
    if (!pConfig)
        return;
    pConfig->setInt(SECTION, "defaultLanguage", defaultLanguage);
    if (pQelGraphics && (pQelGraphics->dxDevice || pQelGraphics->dxD3D))
        pQelGraphics->writeSettings(*pConfig);
    pConfig->save();
}

Qel::~Qel() {
    qelLog("Qel::~Qel", "Initiating shutdown...");
    // Set before anything is deleted, so that changeQELmode ignores requests made during the
    // teardown and does not notify half-removed services.
    bShuttingDown = true;
    // The test avoids a division by zero and also skips a count that has wrapped to negative. 12.5
    // s of work over 1000 frames is reported as 12.5 ms.
    if (frameCount > 0) {
        float avg = static_cast<float>(totalFrameWork * 1000.0 / frameCount);
        qelLog("Qel::~Qel", format("Rendered %d frames, avg=%.1lfms.", frameCount, static_cast<double>(avg)));
    }

    logStep("1...");
    delete pLanguage;
    // Each pointer is cleared straight after its delete because methods still in use during
    // shutdown test it; getGameTime, for example, returns 0.0 once the time keeper is gone.
    pLanguage = nullptr;
    logStep("2...");
    delete pQelNetwork;
    pQelNetwork = nullptr;
    logStep("3...");
    delete pConsole;
    pConsole = nullptr;
    logStep("4...");
    delete pFontGDI;
    pFontGDI = nullptr;
    logStep("5...");
    delete pQelAudio;
    pQelAudio = nullptr;
    logStep("6...");
    delete pQelGraphics;
    pQelGraphics = nullptr;
    logStep("7...");
    delete pQelInput;
    pQelInput = nullptr;
    logStep("8...");
    delete pFocusRouter;
    pFocusRouter = nullptr;
    logStep("9...");
    delete pResourceManager;
    pResourceManager = nullptr;
    logStep("10...");
    // The configuration outlives the services above and is saved before the file manager is
    // deleted.
    if (pConfig) {
        saveConfiguration();
        delete pConfig;
        pConfig = nullptr;
    }
    delete pStaticConfig;
    pStaticConfig = nullptr;
    logStep("11...");
    delete pFileManager;
    pFileManager = nullptr;
    logStep("12...");
    delete pTimeKeeper;
    pTimeKeeper = nullptr;
    logStep("13...");
    delete pErrorManager;
    pErrorManager = nullptr;
    logStep("14...");
    // By now the services are gone, so what is left in allObjects was not freed by them. A link
    // without a target, or an object without class information, is listed as "?".
    if (!bDebugLocked) {
        qelLog("Qel::~Qel", "Objects still allocated (memory leaks?):");
        ChildIterator it(&allObjects, 0);
        for (it.advance(); !it.bDone; it.advance()) {
            QelBase* object = static_cast<Link*>(it.current)->target;
            const ClassInfo* info = object ? object->getClassInfo() : nullptr;
            qelLog("Qel::~Qel", format("%s", info ? info->getName().c_str() : "?"));
        }
    }
    qelLog("Qel::~Qel", "Done. Clean exit.");
    delete pLogger;
    pLogger = nullptr;
    // allObjects is dropped without touching the objects still in it, and
    // the pacer's event is closed, by the members' destructors.
}

double Qel::getGameTime() { return pTimeKeeper ? pTimeKeeper->getGameTime() : 0.0; }

bool Qel::isKeyDown(int dikCode) {
    // Without the input service (an engine without services) the window's
    // keyboard state stands in.
    return pQelInput ? pQelInput->isKeyDown(dikCode) : isWindowKeyDown(dikCode);
}

// The debug keys scale the step, not the timer: a 0.02 s frame becomes 0.1 with F11 or 0.002 with
// F10, and F11 wins when both are held. Context::tick applies its limit afterwards, so F11 cannot
// push a step past maxFrameDuration before scaling.
double Qel::getFrameDelta() {
    double delta = timer.lastTime - timer.previousTime;
    if (!bDebugLocked) {
        if (isKeyDown(DIK_F11))
            delta *= 5.0;
        else if (isKeyDown(DIK_F10))
            delta /= 10.0;
    }
    return delta;
}

std::string Qel::getConfigPath() { return getUserDataPath() + getConfigFileName(); }

std::string Qel::getConfigFileName() { return application.gameName + ".cfg"; }

std::string Qel::getStaticConfigPath() { return "./" + application.gameName + ".cfg.static"; }

// The game time, with three decimals, keeps apart the names of shots that share a date stamp.
std::string Qel::getScreenshotPath(bool bTga) {
    return format("%s%s %s %.3lf.%s", getUserDataPath().c_str(), application.gameName.c_str(),
                  formatDateStamp(currentUnixTime()).c_str(), getGameTime(), bTga ? "tga" : "bmp");
}

void Qel::dumpSystemInfo() {
    const char* op = "Qel::dumpSystemInfo";
    OSVERSIONINFOA version{};
    // Windows requires the structure's size to be filled in before the call. If the call fails,
    // osName keeps its earlier value and the zeroed fields are logged.
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExA(&version)) {
        for (const OsName& row : OS_NAMES)
            if (row.major == version.dwMajorVersion && row.minor == version.dwMinorVersion &&
                (row.platform == 0 || row.platform == version.dwPlatformId)) {
                osName = row.name;
                break;
            }
    }
    qelLog(op, format("Operating system version : %s", osName.c_str()));
    qelLog(op, format("dwMajorVersion: %08x", static_cast<unsigned>(version.dwMajorVersion)));
    qelLog(op, format("dwMinorVersion: %08x", static_cast<unsigned>(version.dwMinorVersion)));
    qelLog(op, format("dwBuildNumber: %08x", static_cast<unsigned>(version.dwBuildNumber)));
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        qelLog(op, "Platform ID: Windows 9x-based");
    else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT)
        qelLog(op, "Platform ID: Windows NT-based");
    qelLog(op, format("szCSDVersion: %s", version.szCSDVersion));

    MEMORYSTATUS memory{};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatus(&memory);
    // Shifting by 10 divides by 1024 and drops the remainder: 536870912 bytes are logged as
    // 524288K.
    auto kilobytes = [](std::uint64_t bytes) { return static_cast<unsigned long long>(bytes >> 10); };
    qelLog(op, "Memory information:");
    qelLog(op, format("dwMemoryLoad: %d", static_cast<int>(memory.dwMemoryLoad)));
    qelLog(op, format("dwTotalPhys: %lluK", kilobytes(memory.dwTotalPhys)));
    qelLog(op, format("dwAvailPhys: %lluK", kilobytes(memory.dwAvailPhys)));
    qelLog(op, format("dwTotalPageFile: %lluK", kilobytes(memory.dwTotalPageFile)));
    qelLog(op, format("dwAvailPageFile: %lluK", kilobytes(memory.dwAvailPageFile)));
    qelLog(op, format("dwTotalVirtual: %lluK", kilobytes(memory.dwTotalVirtual)));
    qelLog(op, format("dwAvailVirtual: %lluK", kilobytes(memory.dwAvailVirtual)));

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // Only the process tree is lost here; the system and memory lines are already logged.
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    qelLog(op, "Process tree:");
    // The root lives on this stack frame and frees the tree when it goes.
    QelProcessEntry root;
    root.entry.szExeFile[0] = '\0';
    auto* node = new QelProcessEntry();
    // One spare node is always waiting to be filled. insert takes over each filled node, and the
    // last one, which the failed call left unfilled, is deleted after the loop.
    for (BOOL bMore = Process32First(snapshot, &node->entry); bMore; bMore = Process32Next(snapshot, &node->entry)) {
        root.insert(node);
        node = new QelProcessEntry();
    }
    delete node;
    CloseHandle(snapshot);
    root.dump("");
}

// Each call does one thing: change the mode, wait, or run a frame. Recovery therefore takes
// several calls: the first goes from frozen to paused, the next from paused to OK if the window is
// active, and the one after that draws.
void Qel::frame(Context* root) {
    const TimeSource& clock = TimeSource::get();
    IDirect3DDevice8* device = pQelGraphics ? pQelGraphics->dxDevice : nullptr;
    switch (qelMode) {
    case MODE_FROZEN: {
        // A frozen engine in the background just sleeps; the device is not tested until the window
        // is active again.
        if (!bWindowActive) {
            clock.sleep(100);
            return;
        }
        HRESULT hr = device ? device->TestCooperativeLevel() : S_OK;
        // D3DERR_DEVICENOTRESET is a failure code, but it means the device can now be reset, so it
        // is let through to the restore. Other failures wait a second and are tested again on the
        // next call. Without a device S_OK stands in.
        if (SUCCEEDED(hr) || hr == D3DERR_DEVICENOTRESET) {
            if (!pQelGraphics || pQelGraphics->restorePresentation(true)) {
                changeQELmode(MODE_PAUSED);
            } else {
                qelLog("Qel::frame", "restorePresentation() failed. Aborting...");
                clock.sleep(1000);
            }
        } else {
            qelLog("Qel::frame", format("FROZEN dxDevice->TestCooperativeLevel() returned %s.",
                                        ErrorManager::hresultString(hr).c_str()));
            clock.sleep(1000);
        }
        return;
    }
    case MODE_PAUSED: {
        HRESULT hr = device ? device->TestCooperativeLevel() : S_OK;
        if (hr != S_OK) {
            qelLog("Qel::frame", format("PAUSED dxDevice->TestCooperativeLevel() returned %s.",
                                        ErrorManager::hresultString(hr).c_str()));
            changeQELmode(MODE_FROZEN);
            return;
        }
        if (bWindowActive) {
            changeQELmode(MODE_OK);
            return;
        }
        // fullFrame waits on the timer only when ticking, so without ticks this sleep sets the
        // pace, at most about two redraws a second.
        if (!bTickWhilePaused)
            clock.sleep(500);
        fullFrame(root, bTickWhilePaused);
        return;
    }
    default: {
        HRESULT hr = device ? device->TestCooperativeLevel() : S_OK;
        if (hr != S_OK) {
            qelLog("Qel::frame", format("OK dxDevice->TestCooperativeLevel() returned %s.",
                                        ErrorManager::hresultString(hr).c_str()));
            changeQELmode(MODE_FROZEN);
            return;
        }
        if (!bWindowActive) {
            changeQELmode(MODE_PAUSED);
            return;
        }
        fullFrame(root, true);
        return;
    }
    }
}

// With bTicking false the frame is only redrawn and flipped: no input, clock, console, statistics
// or pacing.
void Qel::fullFrame(Context* root, bool bTicking) {
    IDirect3DDevice8* device = pQelGraphics ? pQelGraphics->dxDevice : nullptr;
    // The counters are cleared before the tick so that they cover one frame's ticking and drawing
    // when the statistics read them.
    renderablesConsidered = renderablesDrawn = vertexCount = textureCount = texturePixelCount = 0;
    collisionCount = vbufferWriteCount = updateVisualsCount = invXformCount = 0;

    if (bTicking) {
        // Wraps instead of overflowing after 2^31 frames.
        frameCount = static_cast<int>(static_cast<unsigned>(frameCount) + 1u);
        // Input is refreshed first because the screens, the focus router and the console all read
        // the keys during this tick.
        if (pQelInput)
            pQelInput->update();
        BASS_Update(100);
        markAfterInput = getGameTime();
        markTickStart = getGameTime();
        // Zero means that no frame has ended yet; the first frame is then measured from its own
        // start instead of from time zero.
        if (lastFrameEnd == 0)
            lastFrameEnd = markTickStart;
        if (root) {
            root->tickFrame(0.0, 0.0);
            if (pFocusRouter)
                pFocusRouter->dispatch(root);
            markTickDone = getGameTime();
        }
        if (pConsole)
            pConsole->tick(0.0, 0.0);
        markConsoleDone = getGameTime();
    }

    // With debugging unlocked the target is first filled with opaque red, so any area the screens
    // leave undrawn stands out.
    if (!bDebugLocked && device)
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);

    // Direct3D expects drawing calls between BeginScene and EndScene, so the whole screen tree is
    // rendered inside this pair.
    if (device)
        device->BeginScene();
    if (root)
        root->renderFrame();
    if (device)
        device->EndScene();

    if (bTicking) {
        markRenderDone = getGameTime();

        // A new press: down now, up in the previous frame.
        bool bScreenshotKey = isKeyDown(DIK_F9);
        // Without the input service the press is found by comparing with the key state kept from
        // the last ticking frame, so holding F9 takes one shot. The shot is requested before the
        // console and the statistics are drawn.
        bool bNewPress = pQelInput ? pQelInput->isKeyPressedNow(DIK_F9) : bScreenshotKey && !bScreenshotKeyWasDown;
        if (bNewPress && pQelGraphics) {
            pQelGraphics->saveScreenshot(getScreenshotPath(isKeyDown(DIK_RSHIFT)), root);
        }
        bScreenshotKeyWasDown = bScreenshotKey;

        if (pConsole)
            pConsole->render();

        // frameTime runs from the end of one drawing to the next and so includes the flip and the
        // wait; workTime covers only this frame's tick and drawing. A 16 ms frame with 4 ms of
        // work gives forcedFps 62.5 and fps 250.
        double frameTime = markRenderDone - lastFrameEnd;
        double workTime = markRenderDone - markTickStart;
        lastFrameEnd = markRenderDone;
        totalFrameWork += workTime;
        // The floor prevents a division by zero when the clock has not moved, and caps both rates
        // at 100000.
        frameTime = std::max(frameTime, 0.00001);
        workTime = std::max(workTime, 0.00001);
        forcedFps = 1.0 / frameTime;
        fps = 1.0 / workTime;
        // The unsigned cast keeps the index in range even after frameCount has wrapped to a
        // negative number.
        fpsRing[static_cast<unsigned>(frameCount) % FPS_RING_SIZE] = static_cast<int>(fps);

        if (pFontGDI && (debugLevel & (FRAME_DEBUG_FPS | FRAME_DEBUG_STATS)))
            for (const StatsLine& line : buildStatistics())
                pFontGDI->draw(0, line.y, "%s", line.text.c_str());

        // Measured after the statistics text was built, so the hud time on screen is the previous
        // frame's. It also includes a screenshot and the console drawing.
        hudDuration = getGameTime() - markRenderDone;
    }

    if (pQelGraphics)
        pQelGraphics->flip();

    if (bTicking) {
        markPresentDone = getGameTime();
        // The wait comes after the flip, so the finished picture is shown before the pacer holds
        // up the next frame.
        timer.wait();
        markWaitDone = getGameTime();
    }

    // Served at the end of a frame so that the mode does not change halfway through ticking or
    // drawing. In another mode the request stays pending until the engine is back to MODE_OK.
    if (bFreezeRequest && qelMode == MODE_OK) {
        changeQELmode(MODE_FROZEN);
        bFreezeRequest = false;
    }
}

// Each bit of debugLevel adds its own lines at fixed heights, so the second group keeps its place
// when the first is off.
std::vector<Qel::StatsLine> Qel::buildStatistics() {
    std::vector<StatsLine> lines;
    auto ms = [](double seconds) { return static_cast<int>(seconds * 1000.0); };
    if (debugLevel & FRAME_DEBUG_FPS) {
        double avg = frameCount != 0 ? totalFrameWork * 1000.0 / frameCount : 0.0;
        lines.push_back({0, format("frame: fps=%.1lf(forced=%.1lf), avg=%.1lfms, accuracy=%.1lfms, audio=%.2lf%%", fps,
                                   forcedFps, avg, timer.overrun * 1000.0, static_cast<double>(BASS_GetCPU()))});
    }
    if (debugLevel & FRAME_DEBUG_STATS) {
        lines.push_back({10, format("global clock: %.3lf , delta %.3lf", timer.lastTime, getFrameDelta())});
        // The misc figure runs from the end of the previous frame's wait to the end of this
        // frame's input update.
        lines.push_back({20, format("tick(%2dms), console(%2dms), render(%2dms), hud(%2dms), present(%2dms), "
                                    "timerwait(%2dms), misc(%2dms)",
                                    ms(markTickDone - markTickStart), ms(markConsoleDone - markTickDone),
                                    ms(markRenderDone - markConsoleDone), ms(hudDuration),
                                    ms(markPresentDone - (markRenderDone + hudDuration)),
                                    ms(markWaitDone - markPresentDone), ms(markAfterInput - markWaitDone))});
        lines.push_back({30, format("%d/%d renderables, %d vertices, %d vbuffer writes, %d update visuals, "
                                    "%d invXforms, %d collisions",
                                    renderablesDrawn, renderablesConsidered, vertexCount, vbufferWriteCount,
                                    updateVisualsCount, invXformCount, collisionCount)});
        lines.push_back({40, format("%d textures used (%dKpixels) ", textureCount, texturePixelCount / 1024)});
        D3DXVECTOR3 mouse = pQelInput ? pQelInput->mousePos : D3DXVECTOR3{0, 0, 0};
        lines.push_back({50, format("mouse: %lf,%lf,%lf", static_cast<double>(mouse.x), static_cast<double>(mouse.y),
                                    static_cast<double>(mouse.z))});
    }
    return lines;
}

// The mode moves one number at a time, so a change from 0 to 2 is announced as 0 to 1 and then 1
// to 2, and listeners need to handle only neighbouring modes. A request for the current mode is
// logged and notifies nobody.
void Qel::changeQELmode(int targetMode) {
    qelLog("Qel::changeQELmode",
           format("Change request from %d to %d (t=%.3lf).", qelMode, targetMode, getGameTime()));
    if (bShuttingDown) {
        qelLog("Qel::changeQELmode", "Shutdown in progress -- ignoring.");
        return;
    }
    while (qelMode != targetMode) {
        int old = qelMode;
        // qelMode is updated before the callbacks run, so code they call already sees the new
        // mode.
        qelMode = targetMode > old ? old + 1 : old - 1;
        qelLog("Qel::changeQELmode", format("Changing mode from %d to %d.", old, qelMode));
        if (pQelAudio)
            pQelAudio->onQELmodeChange(old, qelMode);
        if (pQelGraphics)
            pQelGraphics->onQELmodeChange(old, qelMode);
        // The count is used only for the log line; a link whose target is null is counted here but
        // skipped below.
        int count = 0;
        for (BasicLink* p = allObjects.first; p; p = p->next)
            ++count;
        qelLog("Qel::changeQELmode", format("Notifying %d objects.", count));
        ChildIterator it(&allObjects, 0);
        for (it.advance(); !it.bDone; it.advance())
            if (QelBase* object = static_cast<Link*>(it.current)->target)
                object->onQELmodeChange(old, qelMode);
    }
    qelLog("Qel::changeQELmode", "Mode change complete.");
}
