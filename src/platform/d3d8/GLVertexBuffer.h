#pragma once
// A vertex buffer of the drawing layer. Its bytes live in ordinary memory; a
// draw copies the vertices it uses into the device's stream, so a buffer may
// be locked and rewritten right after it was drawn.
#include "platform/d3d8/D3D8.h"

#include <vector>

class GLVertexBuffer final : public IDirect3DVertexBuffer8 {
public:
    GLVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, BYTE** ppbData, DWORD flags) override;
    HRESULT Unlock() override;

    std::vector<BYTE> bytes;
    DWORD usage;
    DWORD fvf;
    D3DPOOL pool;

private:
    ~GLVertexBuffer() override = default;

    ULONG refs = 1;
    bool bLocked = false;
};
