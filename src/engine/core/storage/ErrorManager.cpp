#include "engine/core/storage/ErrorManager.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/Logger.h"
#include "platform/win32/WinDialog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>

QEL_REGISTER_ROOT_CLASS(ErrorManager, nullptr)

void (*ErrorManager::graphicsHook)() = nullptr;
#if defined(TOV_FUZZ)
void (*ErrorManager::fuzzFatalHook)(const std::string&) = nullptr;
#endif

namespace {

// Each step of the fatal path that can itself fail fatally runs at most
// once: a nested call (an error raised while the crash screenshot is written,
// say) skips the steps already begun and still reaches the exit.
std::atomic<bool> bGraphicsStepBegun{false};
std::atomic<bool> bMessageShown{false};
// The text of the outer call until it is logged, so that a nested call that
// overtakes it can still put it into the crash log.
std::atomic<const std::string*> pPendingText{nullptr};

struct ResultName {
    HRESULT code;
    const char* name;
};

// The result codes that the device, texture, input and font layers report.
constexpr ResultName resultNames[] = {
    {static_cast<HRESULT>(0x80004001u), "E_NOTIMPL"},
    {static_cast<HRESULT>(0x80004002u), "E_NOINTERFACE"},
    {static_cast<HRESULT>(0x80004003u), "E_POINTER"},
    {static_cast<HRESULT>(0x80004005u), "E_FAIL"},
    {static_cast<HRESULT>(0x80070005u), "E_ACCESSDENIED"},
    {static_cast<HRESULT>(0x8007000Eu), "E_OUTOFMEMORY"},
    {static_cast<HRESULT>(0x80070057u), "E_INVALIDARG"},
    {static_cast<HRESULT>(0x8876017Cu), "D3DERR_OUTOFVIDEOMEMORY"},
    {static_cast<HRESULT>(0x88760818u), "D3DERR_WRONGTEXTUREFORMAT"},
    {static_cast<HRESULT>(0x88760819u), "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {static_cast<HRESULT>(0x8876081Au), "D3DERR_UNSUPPORTEDCOLORARG"},
    {static_cast<HRESULT>(0x8876081Bu), "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {static_cast<HRESULT>(0x8876081Cu), "D3DERR_UNSUPPORTEDALPHAARG"},
    {static_cast<HRESULT>(0x8876081Du), "D3DERR_TOOMANYOPERATIONS"},
    {static_cast<HRESULT>(0x8876081Eu), "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {static_cast<HRESULT>(0x8876081Fu), "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {static_cast<HRESULT>(0x88760821u), "D3DERR_CONFLICTINGRENDERSTATE"},
    {static_cast<HRESULT>(0x88760822u), "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {static_cast<HRESULT>(0x88760826u), "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {static_cast<HRESULT>(0x88760827u), "D3DERR_DRIVERINTERNALERROR"},
    {static_cast<HRESULT>(0x88760866u), "D3DERR_NOTFOUND"},
    {static_cast<HRESULT>(0x88760867u), "D3DERR_MOREDATA"},
    {static_cast<HRESULT>(0x88760868u), "D3DERR_DEVICELOST"},
    {static_cast<HRESULT>(0x88760869u), "D3DERR_DEVICENOTRESET"},
    {static_cast<HRESULT>(0x8876086Au), "D3DERR_NOTAVAILABLE"},
    {static_cast<HRESULT>(0x8876086Bu), "D3DERR_INVALIDDEVICE"},
    {static_cast<HRESULT>(0x8876086Cu), "D3DERR_INVALIDCALL"},
    {static_cast<HRESULT>(0x8876086Du), "D3DERR_DRIVERINVALIDCALL"},
    {static_cast<HRESULT>(0x88760B54u), "D3DXERR_CANNOTMODIFYINDEXBUFFER"},
    {static_cast<HRESULT>(0x88760B55u), "D3DXERR_INVALIDMESH"},
    {static_cast<HRESULT>(0x88760B56u), "D3DXERR_CANNOTATTRSORT"},
    {static_cast<HRESULT>(0x88760B57u), "D3DXERR_SKINNINGNOTSUPPORTED"},
    {static_cast<HRESULT>(0x88760B58u), "D3DXERR_TOOMANYINFLUENCES"},
    {static_cast<HRESULT>(0x88760B59u), "D3DXERR_INVALIDDATA"},
    {static_cast<HRESULT>(0x8007000Cu), "DIERR_NOTACQUIRED"},
    {static_cast<HRESULT>(0x80070015u), "DIERR_NOTINITIALIZED"},
    {static_cast<HRESULT>(0x8007001Eu), "DIERR_INPUTLOST"},
    {static_cast<HRESULT>(0x800700AAu), "DIERR_ACQUIRED"},
    {static_cast<HRESULT>(0x80040154u), "DIERR_DEVICENOTREG"},
};

// The log that the fatal path writes to and copies: the engine's, or without
// an engine object the process's open log.
Logger* fatalLog() {
    if (qel && qel->pLogger)
        return qel->pLogger;
    return Logger::pCurrent;
}

} // namespace

ErrorManager::ErrorManager() { logEvent("ErrorManager::ErrorManager", "Starting..."); }
ErrorManager::~ErrorManager() {}

void ErrorManager::error(const char* fmt, ...) {
    // Formatting has no side effects, so the text is made first: a nested
    // error in the graphics step below can then still log this one.
    std::string text;
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args, text);
    va_end(args);
#if defined(TOV_FUZZ)
    if (fuzzFatalHook)
        fuzzFatalHook(text);
#endif
    if (qel)
        qel->bShuttingDown = true;

    const std::string* outer = pPendingText.exchange(&text);

    if (graphicsHook && !bGraphicsStepBegun.exchange(true))
        graphicsHook();

    Logger* log = fatalLog();
    if (outer && log) // a nested call: the outer text was never logged
        log->log("%s(): %s", "ErrorManager::error", outer->c_str());
    pPendingText.store(nullptr);
    if (log)
        log->log("%s(): %s", "ErrorManager::error", text.c_str());

    if (!bMessageShown.exchange(true)) {
        MessageBoxA(nullptr, text.c_str(), "Error", MB_ICONERROR | MB_SETFOREGROUND);
    } else {
        std::fprintf(stderr, "Error: %s\n", text.c_str());
    }

    if (log) {
        log->log("%s(): %s", "ErrorManager::error", "Forced exit.");
        log->saveCrashLog();
    }
    std::fflush(nullptr);
    // No destructor runs: other threads may still use what they would free.
    _Exit(255);
}

void ErrorManager::refuseStart(const std::string& text) {
#if defined(TOV_FUZZ)
    if (fuzzFatalHook)
        fuzzFatalHook(text);
#endif
    if (qel)
        qel->bShuttingDown = true;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (!bMessageShown.exchange(true))
        showMessageBoxOnDisplay(text.c_str(), "Error", MB_ICONERROR | MB_SETFOREGROUND);
    std::fflush(nullptr);
    _Exit(255);
}

void ErrorManager::statementFailed(const std::string& what, const char* statement, const char* function,
                                   const char* file, int line) {
    error("Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d", what.c_str(), statement, function,
          location(file).c_str(), line);
}

std::string ErrorManager::location(const std::string& path) {
    size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ErrorManager::hresultString(HRESULT hr) {
    if (hr >= 0)
        return "S_OK";
    const char* name = "Unknown";
    for (const ResultName& r : resultNames)
        if (r.code == hr)
            name = r.name;
    return format("%s (0x%08x)", name, static_cast<unsigned>(hr));
}
