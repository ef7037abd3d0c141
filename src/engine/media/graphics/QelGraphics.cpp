/*
 * Creates the Direct3D 8 device from the settings, picks a display mode for it and takes it down
 * again, at the end or after a fatal error. The constructor reads the settings and the desktop
 * mode first, because the mode choice depends on both. getPresentParameters() writes the mode
 * actually chosen back into the members, and the window style and the saved settings follow from
 * those. A later change of settings is only stored and requested here; restorePresentation(true)
 * is what resets the device.
 */
#include "engine/media/graphics/QelGraphics.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Logger.h"

#include <cstring>

QEL_REGISTER_ROOT_CLASS(QelGraphics, nullptr)

namespace {

const char* const SECTION = "QelGraphics";

// The fatal form of a failed device call: the result's name and the call.
[[noreturn]] void failedCall(HRESULT hr, const char* statement, const char* function, int line) {
    // The line number comes from the caller, since __LINE__ taken here would name this helper
    // instead of the failed call.
    ErrorManager::statementFailed(ErrorManager::hresultString(hr), statement, function, __FILE__, line);
}

// Sizes tried for a window, smallest first; the last is the desktop.
struct WindowSize {
    int width;
    int height;
};
constexpr WindowSize windowSizes[] = {{320, 240}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}};
// One more than the table holds: the sixth entry is the desktop size, known only at run time and
// filled in by calcClosestMatchParameters().
constexpr int WINDOW_SIZE_COUNT = 6;

// Back to windowed presentation, then the device and the Direct3D object go.
void leaveFullScreenAndRelease(QelGraphics* g) {
    if (g->bFullScreen && g->dxDevice) {
        // Must be cleared before the reset, because restorePresentation() builds its parameters
        // from it. The mode choice then also replaces screenWidth and screenHeight with a window
        // size.
        g->bFullScreen = false;
        g->restorePresentation(true);
    }
    if (g->dxDevice) {
        g->dxDevice->Release();
        g->dxDevice = nullptr;
    }
    if (g->dxD3D) {
        g->dxD3D->Release();
        g->dxD3D = nullptr;
    }
}

// The crash path: screenshot, leave full screen, release the device. A second
// fatal error raised inside it (a failing image writer) skips straight past.
bool bGraphicsHookRunning = false;

void crashGraphicsHook() {
    if (bGraphicsHookRunning || !qel || !qel->pQelGraphics)
        return;
    // Never cleared, so the hook does its work at most once per run.
    bGraphicsHookRunning = true;
    QelGraphics* g = qel->pQelGraphics;
    // The screenshot needs the device, so it is taken before the release below.
    if (g->dxD3D && g->dxDevice && Qel::application.crashScreenshotPath)
        g->saveScreenshot(Qel::application.crashScreenshotPath(), nullptr);
    leaveFullScreenAndRelease(g);
}

} // namespace

// Reads no settings and creates no device.
QelGraphics::QelGraphics(NoDevice) {}

QelGraphics::QelGraphics() {
    const char* fn = "QelGraphics::QelGraphics";
    logEvent(fn, "Starting...");
    MemoryIniFile* cfg = qel ? qel->pConfig : nullptr;
    QEL_ASSERT(cfg != nullptr, "QelGraphics::QelGraphics");

    screenWidth = cfg->getRangedInt(SECTION, "screenWidth");
    screenHeight = cfg->getRangedInt(SECTION, "screenHeight");
    texelAlignment.x = static_cast<float>(cfg->getRangedDouble(SECTION, "texelAlignment.x"));
    texelAlignment.y = static_cast<float>(cfg->getRangedDouble(SECTION, "texelAlignment.y"));
    texelAlignment.z = static_cast<float>(cfg->getRangedDouble(SECTION, "texelAlignment.z"));
    bFullScreen = cfg->getBool(SECTION, "bFullScreen", true);
    bBilinearFilter = cfg->getBool(SECTION, "bBilinearFilter", true);
    bUseReferenceDevice = cfg->getBool(SECTION, "bUseReferenceDevice", false);
    bUseHardwareTL = cfg->getBool(SECTION, "bUseHardwareTL", true);
    bUseVSync = cfg->getBool(SECTION, "bUseVSync", false);
    bEnableFontCache = cfg->getBool(SECTION, "bEnableFontCache", true);
    bBrokenAlphaOp = cfg->getBool(SECTION, "bBrokenAlphaOp", false);
    bTFACTORSupport = cfg->getBool(SECTION, "bTFACTORSupport", false);
    bSimulate256x256TextureHW = cfg->getBool(SECTION, "bSimulate256x256TextureHW", true);
    // Height over width: a logical area of 640 by 480 would give 0.75.
    aspect = static_cast<float>(logicalHeight) / static_cast<float>(logicalWidth);

    dxD3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!dxD3D)
        QEL_ERROR("Could not create DirectX object. Make sure you have DirectX 8.0 (or later) installed.",
                  "QelGraphics::QelGraphics");

    D3DDEVTYPE deviceType = bUseReferenceDevice ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
    if (FAILED(dxD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, deviceType, &caps)))
        QEL_ERROR("Cannot find Direct3D hardware acceleration on your primary display device.",
                  "QelGraphics::QelGraphics");

    dumpAdapterInfo();
    dumpCaps();

    // Needs both the setting and the device's own capability; otherwise CreateDevice below is
    // asked for software vertex processing.
    bool bAllowTL = bUseHardwareTL && (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    logEvent(fn, bAllowTL ? "Using hardware T&L." : "Hardware T&L is not available (or disabled).");

    D3DDISPLAYMODE desktopMode;
    HRESULT hr = dxD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktopMode);
    if (FAILED(hr))
        failedCall(hr, "dxD3D->GetAdapterDisplayMode( D3DADAPTER_DEFAULT, &desktopMode )", fn, __LINE__);
    logEvent(fn, format("Desktop resolution is %dx%d %s @ %d Hz.", static_cast<int>(desktopMode.Width),
                        static_cast<int>(desktopMode.Height), D3DFORMAT2string(desktopMode.Format).c_str(),
                        static_cast<int>(desktopMode.RefreshRate)));
    // Kept in members because the windowed branch of calcClosestMatchParameters() takes its pixel
    // format and its largest size from them. They must be set before getPresentParameters() is
    // called.
    desktopWidth = static_cast<std::int32_t>(desktopMode.Width);
    desktopHeight = static_cast<std::int32_t>(desktopMode.Height);
    desktopFormat = desktopMode.Format;

    // A negative size asks for that of the desktop, for each side separately.
    if (screenWidth < 0)
        screenWidth = desktopWidth;
    if (screenHeight < 0)
        screenHeight = desktopHeight;

    // The work area is the desktop without the taskbar. If Windows cannot tell it, the whole
    // desktop is used, so the window size limit still has a rectangle to work with.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0))
        workArea = RECT{0, 0, desktopWidth, desktopHeight};

    D3DPRESENT_PARAMETERS d3dpp;
    // This also corrects bFullScreen, screenWidth and screenHeight to the mode that was found, so
    // the code after it sees the real values.
    getPresentParameters(&d3dpp);

    hr = dxD3D->CreateDevice(D3DADAPTER_DEFAULT, deviceType, qel->hWindowHandle,
                             bAllowTL ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                             &d3dpp, &dxDevice);
    if (FAILED(hr))
        failedCall(hr,
                   "dxD3D->CreateDevice( D3DADAPTER_DEFAULT, bUseReferenceDevice?D3DDEVTYPE_REF:D3DDEVTYPE_HAL, "
                   "qel->hWindowHandle, bAllowTL?D3DCREATE_HARDWARE_VERTEXPROCESSING:D3DCREATE_SOFTWARE_"
                   "VERTEXPROCESSING, &d3dpp, &dxDevice )",
                   fn, __LINE__);

    logEvent(fn, format("Available texture memory: %lu",
                        static_cast<unsigned long>(dxDevice->GetAvailableTextureMem())));

    // The hook works on a live device, so it is installed only after CreateDevice has succeeded.
    // The destructor removes it if it is still the current one.
    ErrorManager::graphicsHook = crashGraphicsHook;
    setLinearGamma();
    // The device is new and needs no reset; this call only applies the render states and the
    // window style.
    restorePresentation(false);
    logEvent(fn, "Started.");
}

QelGraphics::~QelGraphics() {
    if (ErrorManager::graphicsHook == crashGraphicsHook)
        ErrorManager::graphicsHook = nullptr;
    // After the crash path has released both objects there is nothing left to do, and the settings
    // are not written either.
    if (!dxDevice && !dxD3D)
        return;
    // The settings must be written before full screen is left, since leaving it clears bFullScreen
    // and can change the stored size.
    if (qel && qel->pConfig)
        writeSettings(*qel->pConfig);
    leaveFullScreenAndRelease(this);
}

// Stores the values in force, not those asked for: a negative width that was resolved to a desktop
// of 1024 is saved as the size finally chosen.
void QelGraphics::writeSettings(MemoryIniFile& cfg) const {
    cfg.setInt(SECTION, "screenWidth", screenWidth);
    cfg.setInt(SECTION, "screenHeight", screenHeight);
    cfg.setBool(SECTION, "bFullScreen", bFullScreen);
    cfg.setBool(SECTION, "bBilinearFilter", bBilinearFilter);
    cfg.setBool(SECTION, "bUseVSync", bUseVSync);
    cfg.setDouble(SECTION, "texelAlignment.x", texelAlignment.x);
    cfg.setDouble(SECTION, "texelAlignment.y", texelAlignment.y);
    cfg.setDouble(SECTION, "texelAlignment.z", texelAlignment.z);
}

void QelGraphics::onQELmodeChange(int, int) {}

void QelGraphics::getPresentParameters(D3DPRESENT_PARAMETERS* pParams) {
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    // The members go in by reference and may come back changed, so everything below must read them
    // after this call.
    calcClosestMatchParameters(format, bFullScreen, screenWidth, screenHeight);
    std::memset(pParams, 0, sizeof *pParams);
    pParams->BackBufferWidth = static_cast<UINT>(screenWidth);
    pParams->BackBufferHeight = static_cast<UINT>(screenHeight);
    pParams->BackBufferFormat = format;
    pParams->BackBufferCount = 1;
    pParams->MultiSampleType = D3DMULTISAMPLE_NONE;
    pParams->SwapEffect = D3DSWAPEFFECT_DISCARD;
    pParams->hDeviceWindow = nullptr;
    pParams->Windowed = bFullScreen ? FALSE : TRUE;
    pParams->EnableAutoDepthStencil = FALSE;
    pParams->FullScreen_RefreshRateInHz = 0;
    // Direct3D 8 accepts only the default interval for a windowed device, so bUseVSync takes
    // effect in full screen alone.
    if (bFullScreen)
        pParams->FullScreen_PresentationInterval = bUseVSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    else
        pParams->FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    backBufferBits = D3DFORMAT2bits(format);
}

// Turns a wish into a mode the adapter or desktop can show, changing all four arguments in place.
// First it looks for a pixel format the adapter offers, then for a size, either among the
// adapter's modes or among the fixed window sizes. It changes no members itself, so callers can
// pass copies to try a mode out.
void QelGraphics::calcClosestMatchParameters(D3DFORMAT& pixelFormat, bool& bFullScreenMode, int& width,
                                             int& height) {
    const char* fn = "QelGraphics::calcClosestMatchParameters";
    logEvent(fn, format("Requested mode %dx%d, %s %s (%dbpp).", width, height,
                        bFullScreenMode ? "fullscreen" : "windowed", D3DFORMAT2string(pixelFormat).c_str(),
                        D3DFORMAT2bits(pixelFormat)));

    // The wanted format comes first, then the 32-bit ones, then the 16-bit ones; the first that
    // the adapter lists wins.
    const D3DFORMAT candidates[] = {pixelFormat, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    UINT modeCount = dxD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    bool bFound = false;
    for (D3DFORMAT candidate : candidates) {
        logEvent(fn, format("Checking for video mode %s.", D3DFORMAT2string(candidate).c_str()));
        for (UINT i = 0; i < modeCount && !bFound; ++i) {
            D3DDISPLAYMODE mode;
            if (SUCCEEDED(dxD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode)) && mode.Format == candidate)
                bFound = true;
        }
        if (bFound) {
            pixelFormat = candidate;
            logEvent(fn, "Found.");
            break;
        }
    }
    // Without a usable format full screen is given up, and the windowed branch below replaces the
    // format by the desktop's.
    if (!bFound) {
        logEvent(fn, "No suitable format found, trying windowed.");
        bFullScreenMode = false;
    }

    const char* modeWord;
    if (bFullScreenMode) {
        int narrowWidth = 0, narrowHeight = 0;
        bool bAnyMode = false;
        int bestWidth = 0, bestHeight = 0;
        bool bFits = false;
        for (UINT i = 0; i < modeCount; ++i) {
            D3DDISPLAYMODE mode;
            if (FAILED(dxD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode)))
                continue;
            int w = static_cast<int>(mode.Width), h = static_cast<int>(mode.Height);
            // Remembers the narrowest mode as a fallback for a request smaller than everything on
            // offer.
            if (!bAnyMode || w < narrowWidth) {
                narrowWidth = w;
                narrowHeight = h;
                bAnyMode = true;
            }
            // Takes the largest mode that does not exceed the request. For 1000x700 and the modes
            // 640x480, 800x600 and 1024x768, the first two are taken in turn and the third is too
            // wide, which leaves 800x600. For 300x200 none fits, and the narrowest, 640x480, is
            // used.
            if (w <= width && h <= height && w >= bestWidth && h >= bestHeight) {
                bestWidth = w;
                bestHeight = h;
                bFits = true;
            }
        }
        width = bFits ? bestWidth : narrowWidth;
        height = bFits ? bestHeight : narrowHeight;
        modeWord = "fullscreen";
    } else {
        // A Direct3D 8 back buffer in a window must match the format of the desktop, so the format
        // found above is dropped.
        pixelFormat = desktopFormat;
        logEvent(fn, format("Running windowed, forcing desktop video mode %s.",
                            D3DFORMAT2string(pixelFormat).c_str()));
        WindowSize sizes[WINDOW_SIZE_COUNT];
        for (int i = 0; i < WINDOW_SIZE_COUNT - 1; ++i)
            sizes[i] = windowSizes[i];
        sizes[WINDOW_SIZE_COUNT - 1] = WindowSize{desktopWidth, desktopHeight};
        // Picks the last entry no wider than the request; the height is not compared. A width of
        // 700 on a larger desktop gives entry 2, 640x480, and a width below 320 stays at entry 0.
        int entry = 0;
        for (int i = 0; i < WINDOW_SIZE_COUNT; ++i)
            if (sizes[i].width <= width)
                entry = i;
        int areaWidth = workArea.right - workArea.left;
        int areaHeight = workArea.bottom - workArea.top;
        logEvent(fn, format("Limiting resolution to %dx%d, (%d,%d)-(%d,%d).", areaWidth, areaHeight,
                            static_cast<int>(workArea.left), static_cast<int>(workArea.top),
                            static_cast<int>(workArea.right), static_cast<int>(workArea.bottom)));
        // Steps down until the size is strictly smaller than the work area, with more than 10
        // pixels of height to spare. In an area of 1024x738, 1024x768 fails and 800x600 passes, as
        // 600 is below 728. Entry 0 is accepted without the test, so the loop cannot run off the
        // table.
        while (entry > 0 && !(sizes[entry].width < areaWidth && sizes[entry].height < areaHeight - 10))
            --entry;
        width = sizes[entry].width;
        height = sizes[entry].height;
        modeWord = "windowed";
    }
    logEvent(fn, format("Best mode found %dx%d, %s %s (%dbpp).", width, height, modeWord,
                        D3DFORMAT2string(pixelFormat).c_str(), D3DFORMAT2bits(pixelFormat)));
}

// Returns false without a device or when the reset is refused; in both cases the render states and
// the window stay untouched.
bool QelGraphics::restorePresentation(bool bReset) {
    if (!dxDevice)
        return false;
    if (bReset) {
        D3DPRESENT_PARAMETERS d3dpp;
        getPresentParameters(&d3dpp);
        HRESULT hr = dxDevice->Reset(&d3dpp);
        logEvent("QelGraphics::restorePresentation",
                 format("dxDevice->Reset() returned %s.", ErrorManager::hresultString(hr).c_str()));
        if (FAILED(hr))
            return false;
    }
    // A reset puts the render states back to their defaults, so they have to be set again after
    // it.
    setGlobalRenderState();
    updateWindowStyle();
    return true;
}

void QelGraphics::updateWindowStyle() {
    HWND hWnd = qel ? qel->hWindowHandle : nullptr;
    DWORD style = static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE));
    if (bFullScreen) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        style |= WS_POPUP;
    } else {
        // Clears the bits of both styles first, so that nothing of the full-screen popup style
        // remains.
        style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU);
        style |= WS_CAPTION | WS_SYSMENU;
    }
    SetWindowLongA(hWnd, GWL_STYLE, static_cast<LONG>(style));

    WINDOWPLACEMENT placement;
    std::memset(&placement, 0, sizeof placement);
    placement.length = sizeof placement;
    // Fills in the fields not set below, so the later SetWindowPlacement keeps them. Windows needs
    // the length field set before the call.
    GetWindowPlacement(hWnd, &placement);
    if (bFullScreen) {
        placement.rcNormalPosition = RECT{0, 0, screenWidth, screenHeight};
    } else {
        // Centres the window: 800x600 in a work area of 1024x738 gives x 112 and y 69. Placement
        // coordinates count from the corner of the work area, so its left and top are not added.
        int x = ((workArea.right - workArea.left) - screenWidth) / 2;
        int y = ((workArea.bottom - workArea.top) - screenHeight) / 2;
        RECT r{x, y, x + screenWidth, y + screenHeight};
        // Grows the rectangle by the frame and caption, so that the client area keeps exactly the
        // back buffer's size.
        AdjustWindowRect(&r, style, FALSE);
        placement.rcNormalPosition = r;
    }
    placement.showCmd = SW_SHOWNORMAL;
    SetWindowPlacement(hWnd, &placement);
    // Puts a window that was topmost back among the normal ones, keeping the size and position
    // just set.
    if (!bFullScreen)
        SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

void QelGraphics::setLinearGamma() {
    if (!bFullScreen || !dxDevice)
        return;
    D3DGAMMARAMP ramp;
    // Spreads the 256 steps evenly over the 16-bit range: entry 128 becomes 32768 and entry 255
    // becomes 65280.
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 256);
    dxDevice->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
}

void QelGraphics::changePresentationParameters(int width, int height, bool bFullScreenMode, bool bVSync,
                                               bool bBilinear) {
    bBilinearFilter = bBilinear;
    // The comparison has to come before the assignment below, or a change would never be noticed.
    bool bChange = bVSync != bUseVSync;
    bUseVSync = bVSync;
    D3DFORMAT pixelFormat = D3DFMT_X8R8G8B8;
    bool bWantFullScreen = bFullScreenMode;
    int w = width, h = height;
    // Works on copies, so the mode that would result can be compared with the current one. A
    // window request of 700x500 that resolves to the present 640x480 causes no restart.
    calcClosestMatchParameters(pixelFormat, bWantFullScreen, w, h);
    if (bWantFullScreen != bFullScreen || w != screenWidth || h != screenHeight)
        bChange = true;
    bFullScreen = bWantFullScreen;
    screenWidth = w;
    screenHeight = h;
    if (bChange) {
        logEvent("QelGraphics::changePresentationParameters", "Restarting to apply configuration.");
        // The device is not reset here; only the request is left in qel, with the new values
        // waiting in the members for the next reset.
        if (qel)
            qel->bFreezeRequest = true;
    } else {
        // Reached when at most the filter setting differs, which needs no reset of the device.
        setGlobalRenderState();
    }
}
