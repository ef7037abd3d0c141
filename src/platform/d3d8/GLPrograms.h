#pragma once
// The drawing layer's GL programs, which emulate the fixed texture stage 0.
// Each combination of stage operations in use (a Key) gets a fragment program
// of its own with those operations as constants, so that the compiler folds
// every branch away, linked whole with the one vertex stage. The texture
// factor and the alpha reference stay uniforms.
//
// Every program costs the driver most of a megabyte, so states that compute
// the same colours share one (choose), and the programs of the engine's
// start setups are built once at start, kept as the driver's binaries and
// loaded only when a setup is first drawn; the shader compiler is let go
// after each frame that needed it.
//
// Owned by one GLDevice; every call but choose needs that device's GL
// context current.
#include "platform/d3d8/D3D8.h"

#include <compare>
#include <cstddef>
#include <map>
#include <vector>

class GLPrograms {
public:
    // What a fragment program is specialised for: the stage-0 states that
    // choose its arithmetic.
    struct Key {
        int hasTex = 0;
        int colorOp = 0, colorArg1 = 0, colorArg2 = 0;
        int alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
        int alphaTest = 0, alphaFunc = 0;
        // The program puts out the texel as it is, with nothing added (the
        // plain texture on a batch whose texels land on pixels one to one):
        // only such a program may take the rasteriser's fast path.
        int bare = 0;
        auto operator<=>(const Key&) const = default;
    };

    // A built program and the uniform values it holds.
    struct Program {
        unsigned name = 0;
        int uViewProj = -1, uPixel = -1, uTFactor = -1, uAlphaRef = -1;
        float viewProj[16] = {};
        float pixel[3] = {};
        DWORD tFactor = 0;
        int alphaRef = -1;
        bool bSent = false;
    };

    // The program for a batch drawn under the render states and stage-0
    // states given, with its facts: every fragment has full alpha (bOpaque);
    // its texels land on pixels one to one, all four channels are written
    // and it is blended, if at all, by source alpha (bOneToOne). factor is
    // the texture factor to send. The choice depends on bOpaque only where
    // bOpaqueMatters and on bOneToOne only where bOneToOneMatters.
    struct Choice {
        Key key;
        DWORD factor = 0;
        bool bOpaqueMatters = false, bOneToOneMatters = false;
    };
    static Choice choose(const DWORD* renderStates, const DWORD* stage0, bool bHasTex, bool bOpaque,
                         bool bOneToOne);

    GLPrograms() = default;
    GLPrograms(const GLPrograms&) = delete;
    GLPrograms& operator=(const GLPrograms&) = delete;

    // Compiles the vertex stage, builds the start setups' programs and keeps
    // their binaries (or, where the driver gives none, the programs
    // themselves), then lets the compiler go; false when one does not build.
    bool prepare();
    // Makes key's program the one GL uses, made on first use (from its
    // binary kept at start, else built from source). A program that does not
    // build (it never should) leaves the last one in use; null when there is
    // none.
    Program* use(const Key& key);
    // Sends the uniforms that differ from what the program holds.
    void sendUniforms(Program& program, const float* viewProjection, const float* pixel, DWORD factor,
                      int alphaRef);
    // At the end of a frame: lets the shader compiler's memory go if a
    // program was built or loaded since it last went.
    void releaseCompilerIfHeld();
    // Deletes every GL object held.
    void release();
    // The programs made so far, one per key drawn.
    std::size_t count() const { return programs.size(); }

private:
    // A start setup's program as the driver's own binary of it, which loads
    // without the shader compiler. Each program a software rasteriser holds
    // costs most of a megabyte, and a run draws only some of the setups
    // (which ones depends on the configuration).
    struct Binary {
        unsigned format = 0;
        std::vector<unsigned char> bytes;
    };
    Program* programFor(const Key& key);
    // Compiles and links key's program (the compiler is held until the frame
    // ends); 0 when it does not build.
    unsigned build(const Key& key, bool bRetrievable);
    // A program from a kept binary; 0 when the driver refuses it.
    unsigned load(const Binary& binary);
    Program* add(const Key& key, unsigned name);
    // Lets the shader compiler's own memory go; the next program brings it back.
    void releaseCompiler();

    unsigned vertexShader = 0;
    std::map<Key, Program> programs;
    std::map<Key, Binary> binaries; // start setups not drawn yet
    Program* current = nullptr;
    unsigned inUse = 0;               // the program GL uses
    bool bCompilerHeld = false;       // a program was made since the compiler was last let go
    bool bStartProgramsBuilt = false; // the start setups are prepared
};
