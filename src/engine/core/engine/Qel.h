#pragma once
// The engine object: creates, owns and destroys every engine service, holds
// the engine's settings, the display mode and the frame statistics, and runs
// the frame loop. Exactly one exists; every subsystem reaches it through the
// global pointer qel and the services through its pointer fields.
//
// Start-up (the constructor) builds the services in a fixed order, each able
// to use those built before it; a failure on the way is fatal. Shutdown (the
// destructor) destroys them in fourteen numbered, logged steps, nearly in the
// reverse order, and writes the user's configuration on the way; the fatal
// path skips it and saves nothing. Main thread only.
#include "engine/core/engine/QelApplication.h"
#include "engine/core/engine/QelTimer.h"
#include "engine/core/objects/Link.h"
#include "platform/win32/WinTypes.h"

#include <string>
#include <vector>

struct ClassInfo;
class Logger;
class ErrorManager;
class QelInput;
class QelGraphics;
class QelAudio;
class QelNetwork;
class FileManager;
class ResourceManager;
class TimeKeeper;
class Console;
class FontGDI;
class FocusRouter;
class Language;
class MemoryIniFile;
class Context;

constexpr int MODE_FROZEN = 1;
constexpr int MODE_PAUSED = 2;
constexpr int MODE_OK = 3;

constexpr int FRAME_DEBUG_FPS = 1;
constexpr int FRAME_DEBUG_STATS = 2;
constexpr int FRAME_DEBUG_GRAPH = 4;
constexpr int RENDER_DEBUG_OUTLINE = 0x08;
constexpr int RENDER_DEBUG_COLLISION = 0x10;
constexpr int RENDER_DEBUG_BOUNDS = 0x20;
constexpr int RENDER_DEBUG_OVERLAY = 0x40;
constexpr int RENDER_DEBUG_UPDATED = 0x80;

constexpr int FPS_RING_SIZE = 512;

// The five-digit code that unlocks the debugging aids when the configuration's
// "debugCode" holds it. Builds may set their own (-DQEL_DEBUG_CODE=...).
#ifndef QEL_DEBUG_CODE
#define QEL_DEBUG_CODE 40917
#endif

// Selects the engine object without services: the fields are cleared, qel and
// the application are set, nothing else. Tests build single services on it;
// its destructor runs the shutdown steps over whatever was added.
struct QelWithoutServices {};

class Qel {
public:
    // Start-up for the application app; returns only when every service exists.
    Qel(HINSTANCE hInstance, HWND hWnd, const QelApplication& app);
    explicit Qel(QelWithoutServices, const QelApplication& app = {});
    // Shutdown. Leaves qel set, so the services' destructors still reach the
    // engine; the shell clears it afterwards.
    virtual ~Qel();
    // Writes what the run changed into the configuration and saves it: the
    // language chosen and, while the graphics service still has its device,
    // that service's settings (at shutdown its destructor writes them before
    // this runs). Touches no device, so a lost display can still save.
    void saveConfiguration();
    virtual const ClassInfo* getClassInfo() const;
    Qel(const Qel&) = delete;
    Qel& operator=(const Qel&) = delete;

    // One frame of the program; root (the screen stack) may be null.
    void frame(Context* root);
    // Steps the display mode towards targetMode one mode at a time, telling
    // the audio and graphics services and every engine object about each step.
    void changeQELmode(int targetMode);
    // The last frame's duration as the frame pacer measured it (faster with
    // F11, slower with F10 while debugging is unlocked).
    double getFrameDelta();
    // The game time: the clock less the paused spans (0 without a clock).
    double getGameTime();

    // Logs the machine description; called once by start-up.
    void dumpSystemInfo();
    static std::string getConfigPath();
    static std::string getConfigFileName();
    static std::string getStaticConfigPath();
    // Where the screenshot key saves the picture: the data folder, the game's
    // name, the UTC date stamp and the game time, as TGA or BMP.
    std::string getScreenshotPath(bool bTga);

    // The statistics lines the frame draws for Qel::debugLevel, with their y.
    struct StatsLine {
        int y;
        std::string text;
    };
    std::vector<StatsLine> buildStatistics();

    // The application the engine was last started for; empty before.
    static QelApplication application;

    HINSTANCE hAppInstance = nullptr;
    HWND hWindowHandle = nullptr;
    Logger* pLogger = nullptr;
    ErrorManager* pErrorManager = nullptr;
    QelInput* pQelInput = nullptr;
    QelGraphics* pQelGraphics = nullptr;
    QelAudio* pQelAudio = nullptr;
    QelNetwork* pQelNetwork = nullptr;
    FileManager* pFileManager = nullptr;
    ResourceManager* pResourceManager = nullptr;
    TimeKeeper* pTimeKeeper = nullptr;
    Console* pConsole = nullptr;
    QelTimer timer;
    FontGDI* pFontGDI = nullptr;
    FocusRouter* pFocusRouter = nullptr;
    Language* pLanguage = nullptr;
    MemoryIniFile* pConfig = nullptr;
    // The read-only static configuration beside the executable, kept for the
    // subsystems that read their own keys from it; never saved.
    MemoryIniFile* pStaticConfig = nullptr;

    bool bDebugLocked = true;
    int debugLevel = 0;
    std::string osName = "unknown";
    int defaultLanguage = -1;
    bool bTickWhilePaused = true;
    double maxFrameDuration = 0.05;
    double forcedFps = 0;
    double fps = 0;
    bool bShuttingDown = false;
    bool bMultilanguage = false;
    int singleLanguage = 0;
    bool bHoliday = false;
    int ditherDepth = 0;
    double hardwareMouseScaling = 1.0;
    bool bWindowActive = true;
    bool bFreezeRequest = false;

    int frameCount = 0;
    int renderablesConsidered = 0;
    int renderablesDrawn = 0;
    int vertexCount = 0;
    int textureCount = 0;
    int texturePixelCount = 0;
    int collisionCount = 0;
    int vbufferWriteCount = 0;
    int updateVisualsCount = 0;
    int invXformCount = 0;
    int fpsRing[FPS_RING_SIZE] = {};

    Link allObjects;
    double lastFrameEnd = 0;
    double totalFrameWork = 0;
    Context* pCurrentContext = nullptr;
    int qelMode = MODE_OK;

private:
    void fullFrame(Context* root, bool bTicking);
    bool isKeyDown(int dikCode);
    void logStep(const char* text);

    // Timing marks of the last ticking frame (game seconds; hud is a duration).
    double markAfterInput = 0;
    double markTickStart = 0;
    double markTickDone = 0;
    double markConsoleDone = 0;
    double markRenderDone = 0;
    double hudDuration = 0;
    double markPresentDone = 0;
    double markWaitDone = 0;
    // The screenshot key's state in the previous ticking frame.
    bool bScreenshotKeyWasDown = false;
};

// The one engine object, or null before it exists and after the shell has
// deleted it.
extern Qel* qel;
