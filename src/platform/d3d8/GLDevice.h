#pragma once
// The drawing layer's device on one OpenGL 3.3 core context of the main
// window. It renders into the window's own back buffer when that has the
// presentation size and the format keeps no alpha, else into an off-screen
// back buffer of the presentation size (rows stored top first, as the layer's
// surfaces are) that Present scales to the window. It emulates the fixed
// texture stage 0 with the fragment programs of GLPrograms, one for each
// combination of stage operations in use.
//
// Draws are transformed by the world matrix on the CPU and gathered into one
// batch until any state that affects them changes, so consecutive draws that
// share texture, render and stage states go to GL as one call. Batches are
// written one after another into one stream buffer, which is orphaned only
// when it is full, and only the GL state that differs from what GL already
// holds is sent.
//
// A batch of triangles whose texels land one to one on pixel centres samples
// the same colours with either filter, so it is drawn with point sampling,
// which a software rasteriser does at a fraction of the cost of bilinear;
// drawn opaque with a plain texture program, it is a copy of texels, which
// the rasteriser does on a faster path still.
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/GLPrograms.h"
#include "platform/d3d8/GLTexture.h"

#include <cstdint>
#include <set>
#include <vector>

class GLDevice final : public IDirect3DDevice8 {
public:
    // Creates the GL context on the window; check bReady afterwards.
    GLDevice(HWND hWindow, const D3DPRESENT_PARAMETERS& params, const D3DCAPS8& caps);

    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT GetDeviceCaps(D3DCAPS8* pCaps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const void* pDirtyRegion) override;
    HRESULT GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** ppBackBuffer) override;
    void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* pRamp) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** ppTexture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** ppVertexBuffer) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** ppSurface) override;
    HRESULT CopyRects(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray, UINT cRects,
                      IDirect3DSurface8* pDestinationSurface, const POINT* pDestPointsArray) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* pRects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* pMatrix) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* pTexture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* pValue) override;
    HRESULT ValidateDevice(DWORD* pNumPasses) override;

    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* pStreamData, UINT stride) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const void* pVertexStreamZeroData,
                            UINT vertexStreamZeroStride) override;

    // Layer internals.
    bool bReady = false;
    void simulateLoss(int lostPolls);
    // Sends the gathered draws to GL.
    void flush();
    UINT backBufferWidth() const { return params.BackBufferWidth; }
    UINT backBufferHeight() const { return params.BackBufferHeight; }
    D3DFORMAT backBufferFormat() const { return params.BackBufferFormat; }
    // The whole back buffer, rows from the top, A8R8G8B8 layout.
    void readBackBuffer(std::vector<std::uint32_t>& out);
    // Writes a rectangle of pixels (row pitch in pixels) into the back buffer.
    void writeBackBuffer(const std::uint32_t* pixels, const RECT& rect, UINT pitchPixels);
    void addTexture(GLTexture* pTexture) { textures.insert(pTexture); }
    void removeTexture(GLTexture* pTexture);
    void makeCurrent();
    // Binds a framebuffer for reading a texture's texels, and lets it go.
    void bindReadTexture(unsigned name);
    void unbindReadTexture();
    // Whether frame (as a texture's markDrawn got it) is the frame being drawn,
    // which Present has not yet shown.
    bool isCurrentFrame(std::uint64_t frame) const { return frame == frameSerial; }
    // The fragment programs built so far, one per stage arithmetic in use.
    std::size_t programCount() const { return programs.count(); }
    // Whether frames are drawn straight into the window (else off screen).
    bool drawsIntoWindow() const { return bDirect; }

private:
    ~GLDevice() override;

    struct StreamVertex {
        float x, y, z;
        std::uint32_t color;
        float u, v;
    };
    enum class Batch { None, Points, Lines, Triangles };

    // The device's face (GLDevice.cpp).
    // The off-screen target at the back buffer's size; false when GL cannot
    // draw into it.
    bool createTarget();
    bool storeTarget();
    // The target holds its storage (over a megabyte) only while it is drawn
    // into: a frame drawn straight into the window needs none.
    void fitTarget();
    void setDefaultStates();
    void presentationChanged();
    // Draws into the window itself when it matches the back buffer, else
    // into the off-screen target.
    void chooseFramebuffer();
    unsigned drawFramebuffer() const { return bDirect ? 0u : fbo; }
    // Sends the program and the GL state the batch about to be drawn needs.
    void applyState();
    // The GL address and filter modes of a stage state's values.
    static int addressMode(DWORD address);
    static int filterMode(DWORD filter);

    // The batcher (GLDeviceBatcher.cpp): gathers draws into one batch and
    // sends it to GL when a state that affects it changes.
    // The vertices that primitiveCount primitives of the type read (0 for an
    // unknown type), counted wide enough that no count can wrap it.
    static std::uint64_t verticesFor(D3DPRIMITIVETYPE type, UINT primitiveCount);
    HRESULT draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const BYTE* pData, UINT available, UINT stride,
                 DWORD fvf);
    // A state that affects the batch is about to change.
    void stateChanging();
    // True when the triangle's texels fall one to one on pixel centres of
    // the back buffer (after view and projection), so that bilinear and
    // point sampling give it the same colours.
    bool texelExact(const StreamVertex* triangle) const;
    // Whether the stage's filters would blend texels at all.
    bool filtersBlend() const;
    // Sets the sampler's filters for the batch about to be drawn.
    void applyFilters();
    // The texels of the stage texture the batch about to be drawn reads.
    void findReach();
    // Lets the stage texture's store hold every texel of that reach, and
    // scales the batch's coordinates onto that store.
    void mapOntoStore();
    // Whether every fragment of the batch about to be drawn has alpha 1.
    bool fragmentsOpaque() const;
    // Turns blending on or off for the batch about to be drawn.
    void applyBlend();
    // Whether the batch about to be drawn puts its texels on pixels one to
    // one, writes all four channels and is blended, if at all, by source
    // alpha (so that a plain texture is its bare texels: copied where the
    // batch is opaque, else blended as they are).
    bool batchOneToOne() const;
    // Gives every triangle of the batch the first one's turn (a strip's
    // alternate), so that the rasteriser sees each quad as one rectangle.
    void turnAlike();
    // Whether a fragment of the batch about to be drawn whose texel has
    // alpha zero leaves its pixel as it was: its alpha is the texel's times
    // the other argument's, blended by source alpha onto a destination the
    // complement of that alpha (or one) keeps, and each texel lands on its
    // own pixel.
    bool clearTexelsVanish() const;
    // Cuts each rectangle of the batch down to the texels of it that are not
    // all clear, and leaves out a rectangle that is clear throughout: the
    // pixels that stay are drawn as before, and the ones left out would have
    // kept their colours.
    void cutClearParts();
    // Empties the batch and resets what its triangles told about it.
    void endBatch();

    ULONG refs = 1;
    void* pWindow;
    void* glContext = nullptr;
    D3DPRESENT_PARAMETERS params;
    D3DCAPS8 caps;
    int lostPolls = 0;
    enum class Loss { None, Lost, NotReset } loss = Loss::None;

    unsigned vao = 0, vbo = 0, fbo = 0, target = 0, sampler = 0, readFbo = 0;
    std::size_t vboCapacity = 0;
    std::size_t vboUsed = 0; // bytes of the stream buffer written since it was last orphaned
    GLPrograms programs;
    bool bTargetStored = false; // the off-screen target has its storage

    // What GL holds of the state applyState sends; forget() makes it unknown.
    struct Sent {
        int blend = -1; // 0 off, 1 on
        unsigned blendSource = 0, blendDest = 0;
        int colorMask = -1;
        int wrapS = 0, wrapT = 0;
        DWORD border = 0;
        bool bBorder = false;
    } sent;
    // Opens all four channels for a clear, a present or a back-buffer write,
    // and remembers it, so the next batch sends its own mask only if it differs.
    void writeAllChannels();

    DWORD renderStates[D3DRS_COUNT] = {};
    DWORD stageStates[D3D_MAX_STAGES][D3DTSS_COUNT] = {};
    D3DMATRIX world{}, view{}, projection{}, texture0{};
    float viewProjection[16] = {};
    bool bWorldIdentity = true;
    GLTexture* pStageTexture = nullptr; // one reference held
    IDirect3DVertexBuffer8* pStream = nullptr; // one reference held
    UINT streamStride = 0;
    DWORD fvf = 0;
    bool bStateDirty = true;
    bool bDirect = false;
    // What findReach found for the batch about to be drawn.
    GLTexture::Reach reachX, reachY;

    std::vector<StreamVertex> batch;
    Batch batchKind = Batch::None;
    bool bBatchTexelExact = true; // every triangle gathered maps texels one to one on pixels
    bool bBatchOpaqueColours = true; // every vertex gathered has alpha 255
    // Facts of the batch about to be drawn (flush finds them, once): every
    // fragment has full alpha; its texels land on pixels one to one
    // (batchOneToOne). The state applied holds them as bState*, and depends
    // on them only where b*Matters: an alpha test that alpha 255 passes is
    // left out for opaque batches, and a plain texture is the bare program.
    bool bBatchOpaque = false, bBatchOneToOne = false;
    bool bStateOpaque = false, bStateOneToOne = false;
    bool bOpaqueMatters = false, bOneToOneMatters = false;
    int samplerMag = 0, samplerMin = 0; // the filters the sampler holds; 0 unknown
    bool bCopiesUnsent = false; // a batch of copies was drawn since GL was last flushed
    std::set<GLTexture*> textures;
    std::uint64_t frameSerial = 1; // counts presents
};
