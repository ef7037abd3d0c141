#pragma once
// The drawing layer's Direct3D object: one adapter, the main display, whose
// modes are the display's own and whose identifier strings come from GL. The
// first object probes GL once on a hidden window; later ones reuse the probe.
#include "platform/d3d8/D3D8.h"

#include <string>
#include <vector>

class GLDirect3D final : public IDirect3D8 {
public:
    GLDirect3D();
    // Whether the display and GL 3.3 answered.
    bool bReady = false;

    ULONG AddRef() override;
    ULONG Release() override;
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* pIdentifier) override;
    UINT GetAdapterModeCount(UINT adapter) override;
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* pMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* pCaps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND hFocusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice8** ppReturnedDeviceInterface) override;

private:
    ~GLDirect3D() override;

    ULONG refs = 1;
    bool bVideo = false;
    std::vector<D3DDISPLAYMODE> modes;
};
