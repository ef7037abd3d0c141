#pragma once
// The engine's graphics service: the one drawing device on the main window,
// the display settings of section "QelGraphics", the logical 640 x 480 screen
// every scene is laid out in, and the frame operations around it (render
// state, clearing, presenting, back-buffer copies and screenshots).
//
// One instance, created by the engine object after the input service and
// reached as qel->pQelGraphics; not an engine object of the tree. Every
// failure while the device is built is fatal. A change of video settings
// never resets the device directly: it raises the engine's freeze request and
// the frame loop resets through restorePresentation(true). Main thread only.
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3DXMath.h"

#include "engine/core/objects/UColor.h"
#include "platform/win32/WinWindow.h"

#include <cstdint>
#include <string>

struct ClassInfo;
class Context;
class MemoryImageFile;
class MemoryIniFile;

class QelGraphics {
public:
    QelGraphics();
    virtual const ClassInfo* getClassInfo() const;
    // Writes the user-changeable settings back, returns to windowed
    // presentation and releases the device and the Direct3D object.
    virtual ~QelGraphics();
    // Writes the user-changeable settings (size, full screen, filtering,
    // vertical sync, texel alignment) into the configuration store, as the
    // destructor does; touches no device, so a lost display can still save.
    void writeSettings(MemoryIniFile& cfg) const;
    // Display-mode notices of the frame loop; nothing to do here.
    virtual void onQELmodeChange(int fromMode, int toMode);

    // Runs the closest-match search on the current settings (updating
    // screenWidth, screenHeight and bFullScreen) and fills the parameters.
    void getPresentParameters(D3DPRESENT_PARAMETERS* pParams);
    // Replaces a requested mode by one the adapter and the desktop can show.
    void calcClosestMatchParameters(D3DFORMAT& pixelFormat, bool& bFullScreenMode, int& width, int& height);
    // With bReset, resets the device with fresh parameters first; then the
    // render state and the window style. False only when the reset failed.
    bool restorePresentation(bool bReset);
    void updateWindowStyle();
    void setLinearGamma();
    // Applies new video settings; sets qel->bFreezeRequest when the size,
    // full screen or vertical sync change, else re-applies the render state.
    void changePresentationParameters(int width, int height, bool bFullScreenMode, bool bVSync, bool bBilinear);

    // Projection, render states, stage 0 and the vertex format; logs the
    // device validation.
    void setGlobalRenderState();
    void clear(UColor colour);
    void flip();
    void resetWorldTransform();
    // A new image owned by the caller holding the back buffer. On failure the
    // image is returned all transparent black and *pOk (when given) is false.
    MemoryImageFile* grabBackBuffer(bool* pOk);
    // Writes the back buffer to path as ".tga" (with the alpha pass, drawing
    // root again), ".bmp" or ".jpg", chosen by the file name, not its folder;
    // another name writes nothing. A failed back-buffer copy writes nothing.
    void saveScreenshot(const std::string& path, Context* root);

    // The adapter and capability report written at start-up.
    void dumpAdapterInfo();
    void dumpCaps();

    static std::string D3DFORMAT2string(D3DFORMAT format);
    static int D3DFORMAT2bits(D3DFORMAT format);
    static std::uint32_t D3DFORMAT2colormask(D3DFORMAT format);

    D3DXVECTOR3 texelAlignment{0.5f, -0.5f, 0.0f};
    bool bFullScreen = false;
    bool bBilinearFilter = false;
    bool bUseVSync = false;
    bool bEnableFontCache = false;
    bool bUseReferenceDevice = false;
    bool bUseHardwareTL = false;
    bool bSimulate256x256TextureHW = false;
    std::int32_t logicalWidth = 640;
    std::int32_t logicalHeight = 480;
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    std::int32_t desktopWidth = 0;
    std::int32_t desktopHeight = 0;
    std::int32_t backBufferBits = 0;
    float aspect = 0.75f;
    bool bBrokenAlphaOp = false;
    bool bTFACTORSupport = false;
    bool bCaptureAlpha = false;
    bool bTextShadow = false;
    IDirect3DDevice8* dxDevice = nullptr;
    IDirect3D8* dxD3D = nullptr;
    D3DCAPS8 caps{};
    D3DFORMAT desktopFormat = D3DFMT_UNKNOWN;
    RECT workArea{0, 0, 0, 0};

protected:
    // For tests of the mode choice: every field cleared, no device, no
    // configuration read; the caller fills dxD3D, the desktop and the work area.
    struct NoDevice {};
    explicit QelGraphics(NoDevice);

private:
    // The alpha pass of a ".tga" screenshot: rebuilds image's alpha from a
    // second render of root in white over black.
    void captureAlpha(MemoryImageFile* image, Context* root);
};
