/*
 * Stands in for the Direct3D object so that code which picks a display mode works from a fixed
 * list: the mode count and the enumeration both read the same vector, whichever adapter is asked
 * for.
 */
#pragma once
// An adapter that only lists the display modes the test gives it; every
// other query is refused.
#include "platform/d3d8/D3D8.h"

#include <utility>
#include <vector>

class FakeAdapter : public IDirect3D8 {
public:
    explicit FakeAdapter(std::vector<D3DDISPLAYMODE> list) : modes(std::move(list)) {}
    // The count is a constant and Release deletes nothing, so the object's lifetime stays with
    // whoever created it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8*) override { return D3DERR_NOTAVAILABLE; }
    UINT GetAdapterModeCount(UINT) override { return static_cast<UINT>(modes.size()); }
    HRESULT EnumAdapterModes(UINT, UINT mode, D3DDISPLAYMODE* pMode) override {
        // With two modes, indices 0 and 1 are copied out; 2 is refused and pMode stays unwritten.
        if (mode >= modes.size())
            return D3DERR_INVALIDCALL;
        *pMode = modes[mode];
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return D3DERR_NOTAVAILABLE; }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**) override {
        return D3DERR_NOTAVAILABLE;
    }
    std::vector<D3DDISPLAYMODE> modes;
};
