/*
 * Lends out a zero-filled byte array through one lock at a time; the last Release frees it.
 */
#include "platform/d3d8/GLVertexBuffer.h"

GLVertexBuffer::GLVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : bytes(length, 0), usage(usage), fvf(fvf), pool(pool) {}

ULONG GLVertexBuffer::AddRef() { return ++refs; }

ULONG GLVertexBuffer::Release() {
    // Copied because refs dies with the object.
    ULONG left = --refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT GLVertexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, BYTE** ppbData, DWORD) {
    // Testing the offset first keeps the subtraction from wrapping: offset 90 of 100 leaves 10, so
    // size 20 fails.
    if (!ppbData || bLocked || offsetToLock > bytes.size() ||
        (sizeToLock != 0 && sizeToLock > bytes.size() - offsetToLock))
        return D3DERR_INVALIDCALL;
    bLocked = true;
    *ppbData = bytes.data() + offsetToLock;
    return D3D_OK;
}

HRESULT GLVertexBuffer::Unlock() {
    if (!bLocked)
        return D3DERR_INVALIDCALL;
    bLocked = false;
    return D3D_OK;
}
