#pragma once
// The engine object: creates, owns and destroys every engine service, holds
// the engine's settings, the display mode and the frame statistics, and runs
// the frame loop. Exactly one exists; every subsystem reaches it through the
// global pointer qel and the services through its pointer fields.
#include "platform/win32/WinTypes.h"

#include <string>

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

class Qel {
public:
    Qel(HINSTANCE hInstance, HWND hWnd);
    virtual ~Qel();
    virtual const ClassInfo* getClassInfo() const;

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
    FontGDI* pFontGDI = nullptr;
    FocusRouter* pFocusRouter = nullptr;
    Language* pLanguage = nullptr;
    MemoryIniFile* pConfig = nullptr;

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
    Context* pCurrentContext = nullptr;
    int qelMode = MODE_OK;
};

// The one engine object, or null before it exists and after the shell has
// deleted it.
extern Qel* qel;
