#include "platform/d3d8/GLPrograms.h"

#include "platform/win32/WinMemory.h"

#include <SDL2/SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const vertexShaderSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
uniform mat4 uViewProj;
uniform vec3 uPixel;  // one pixel in x and y; z -1 stores rows top first, 1 bottom first
out vec4 vColor;
out vec2 vTexCoord;
void main() {
    vec4 p = uViewProj * vec4(aPosition, 1.0);
    // Depth runs from 0 to w after projection; GL clips from -w to w.
    p.z = 2.0 * p.z - p.w;
    // Pixel centres lie on whole coordinates: shift by half a pixel. An
    // off-screen back buffer is stored top row first, so y is mirrored there.
    p.x = p.x + p.w * uPixel.x;
    p.y = uPixel.z * (p.y - p.w * uPixel.y);
    gl_Position = p;
    vColor = aColor;
    vTexCoord = aTexCoord;
}
)";

// The body of the stage-0 fragment program. Each combination of stage
// operations, texture presence and alpha-test mode gets its own program with
// these as constants (see fragmentPreamble), so the compiler folds every
// branch away: a software rasteriser would otherwise run all of them for
// every fragment.
const char* const fragmentShaderBody = R"(
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec4 uTFactor;
uniform int uAlphaRef;     // 0..255
uniform vec4 uZero;        // always zero

vec4 argument(int a, vec4 texel) {
    int source = a & 15;
    vec4 v = vColor;               // diffuse, and current at stage 0
    if (source == 2) v = texel;
    else if (source == 3) v = uTFactor;
    else if (source == 4) v = vec4(0.0);
    if ((a & 16) != 0) v = vec4(1.0) - v;
    if ((a & 32) != 0) v = vec4(v.a);
    return v;
}

vec4 operation(int op, vec4 a1, vec4 a2) {
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 5) return min(a1 * a2 * 2.0, vec4(1.0));
    if (op == 6) return min(a1 * a2 * 4.0, vec4(1.0));
    if (op == 7) return min(a1 + a2, vec4(1.0));
    if (op == 8) return clamp(a1 + a2 - 0.5, 0.0, 1.0);
    if (op == 9) return clamp((a1 + a2 - 0.5) * 2.0, 0.0, 1.0);
    if (op == 10) return clamp(a1 - a2, 0.0, 1.0);
    return a1 * a2;
}

bool compare(int func, int value, int reference) {
    if (func == 1) return false;
    if (func == 2) return value < reference;
    if (func == 3) return value == reference;
    if (func == 4) return value <= reference;
    if (func == 5) return value > reference;
    if (func == 6) return value != reference;
    if (func == 7) return value >= reference;
    return true;
}

void main() {
    vec4 texel = uHasTex != 0 ? texture(uTex, vTexCoord) : vec4(1.0);
    vec3 color;
    float alpha;
    if (uColorOps.x == 1) color = vColor.rgb;
    else if (uHasTex == 0) color = argument(uColorOps.z, texel).rgb;
    else color = operation(uColorOps.x, argument(uColorOps.y, texel), argument(uColorOps.z, texel)).rgb;
    if (uAlphaOps.x == 1) alpha = vColor.a;
    else if (uHasTex == 0) alpha = argument(uAlphaOps.z, texel).a;
    else alpha = operation(uAlphaOps.x, argument(uAlphaOps.y, texel), argument(uAlphaOps.z, texel)).a;
    if (uAlphaTest.x != 0) {
        int a8 = int(floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5));
        if (!compare(uAlphaTest.y, a8, uAlphaRef)) discard;
    }
    fragColor = vec4(color, alpha);
    // The rasteriser's fast path computes in eight bits and rounds some
    // results apart from its general one; a zero added keeps every program
    // off it but the bare texel, which either path puts out as it is.
    if (!uBare)
        fragColor += uZero;
}
)";

// The stage setups the engine draws with, as choose reduces them. Their
// programs are built before anything is loaded, and the shader compiler is
// let go at once: it holds several megabytes (its built-in functions and
// types) that would otherwise stay for the whole run, and brought back later
// it would add them to everything loaded by then. The driver's binaries of
// them are kept and the programs let go until each setup is first drawn (a
// run draws only some of them). A setup missing here still works; it brings
// the compiler back for a frame.
constexpr int TEX = static_cast<int>(D3DTA_TEXTURE), DIFFUSE = static_cast<int>(D3DTA_DIFFUSE),
              TFACTOR = static_cast<int>(D3DTA_TFACTOR), MODULATE = static_cast<int>(D3DTOP_MODULATE),
              ARG1 = static_cast<int>(D3DTOP_SELECTARG1), ARG2 = static_cast<int>(D3DTOP_SELECTARG2),
              GREATER = static_cast<int>(D3DCMP_GREATER);
const GLPrograms::Key stageSetups[] = {
    // texture, colour op and arguments, alpha op and arguments, alpha test
    {1, MODULATE, TEX, DIFFUSE, MODULATE, TEX, DIFFUSE, 0, 0},       // sprites, texts
    {1, ARG1, TEX, 0, ARG1, TEX, 0, 0, 0, 1},                        // images drawn texel for pixel
    {1, ARG1, TEX, 0, MODULATE, TEX, DIFFUSE, 0, 0},                 // images faded by the colour
    {1, MODULATE, TEX, DIFFUSE, ARG1, TEX, 0, 0, 0},                 // images tinted by the colour
    {1, MODULATE, TEX, TFACTOR, MODULATE, TEX, TFACTOR, 0, 0},       // images, as they are or by the factor
    {1, MODULATE, TEX, TFACTOR, MODULATE, TEX, TFACTOR, 1, GREATER}, // cut-out images
    {0, ARG2, 0, DIFFUSE, ARG2, 0, DIFFUSE, 0, 0},                   // untextured shapes
    {0, ARG2, 0, DIFFUSE, ARG2, 0, DIFFUSE, 1, GREATER},             // untextured cut-out shapes
};

GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "shader: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Whether an alpha test of comparison func against reference passes a
// fragment of alpha value (both 0..255), as the fragment program compares.
bool alphaTestPasses(int func, int value, int reference) {
    switch (func) {
    case D3DCMP_NEVER:
        return false;
    case D3DCMP_LESS:
        return value < reference;
    case D3DCMP_EQUAL:
        return value == reference;
    case D3DCMP_LESSEQUAL:
        return value <= reference;
    case D3DCMP_GREATER:
        return value > reference;
    case D3DCMP_NOTEQUAL:
        return value != reference;
    case D3DCMP_GREATEREQUAL:
        return value >= reference;
    default:
        return true;
    }
}

// The program when it linked; else it is deleted and 0 returned.
GLuint linkedOrNone(GLuint program) {
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked)
        return program;
    glDeleteProgram(program);
    return 0;
}

// The constants one fragment program is built for: texture present, colour
// and alpha operation with their arguments, alpha test enabled and its
// comparison.
std::string fragmentPreamble(const GLPrograms::Key& k) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "#version 330 core\n"
                  "const int uHasTex = %d;\n"
                  "const ivec3 uColorOps = ivec3(%d, %d, %d);\n"
                  "const ivec3 uAlphaOps = ivec3(%d, %d, %d);\n"
                  "const ivec2 uAlphaTest = ivec2(%d, %d);\n"
                  "const bool uBare = %s;\n",
                  k.hasTex, k.colorOp, k.colorArg1, k.colorArg2, k.alphaOp, k.alphaArg1, k.alphaArg2,
                  k.alphaTest, k.alphaFunc, k.bare ? "true" : "false");
    return text;
}

// An argument as the fragment program reads it: texture, factor and zero
// keep their source, every other source is the diffuse colour (which is also
// the current colour at stage 0), and the complement and alpha-replicate
// modifiers stay.
int programArgument(int a) {
    constexpr int MODIFIERS = static_cast<int>(D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE);
    int source = a & 15;
    if (source != static_cast<int>(D3DTA_TEXTURE) && source != static_cast<int>(D3DTA_TFACTOR) && source != 4)
        source = static_cast<int>(D3DTA_DIFFUSE);
    return source | (a & MODIFIERS);
}

// One channel's operation and arguments reduced to what the program computes
// from them: a disabled stage passes the diffuse colour, without a texture only
// the second argument counts, a selection reads only the argument it selects,
// and an operation the program does not know modulates.
void programOperation(int hasTex, int& op, int& arg1, int& arg2) {
    if (op == D3DTOP_DISABLE) {
        arg1 = arg2 = 0;
        return;
    }
    arg1 = programArgument(arg1);
    arg2 = programArgument(arg2);
    if (!hasTex) {
        op = D3DTOP_SELECTARG2;
        arg1 = 0;
    } else if (op == D3DTOP_SELECTARG1) {
        arg2 = 0;
    } else if (op == D3DTOP_SELECTARG2) {
        arg1 = 0;
    } else if (op < static_cast<int>(D3DTOP_MODULATE2X) || op > static_cast<int>(D3DTOP_SUBTRACT)) {
        op = D3DTOP_MODULATE;
    }
}

// A channel that shows the texel as it is, and one that modulates it by the
// factor, differ only in the factor: the texel times one is the texel itself.
// Both are drawn as the modulation, the factor sent as one in the channels
// that had none, so the texture's setups with and without the factor share
// one program (each program costs the driver most of a megabyte).
bool selectsTexture(int op, int arg1, int arg2) {
    return (op == D3DTOP_SELECTARG1 && arg1 == static_cast<int>(D3DTA_TEXTURE)) ||
           (op == D3DTOP_SELECTARG2 && arg2 == static_cast<int>(D3DTA_TEXTURE));
}

bool modulatesByFactor(int op, int arg1, int arg2) {
    constexpr int T = static_cast<int>(D3DTA_TEXTURE), F = static_cast<int>(D3DTA_TFACTOR);
    return op == D3DTOP_MODULATE && ((arg1 == T && arg2 == F) || (arg1 == F && arg2 == T));
}

void shareFactorProgram(GLPrograms::Key& key, DWORD& factor) {
    if (!key.hasTex || key.bare)
        return;
    bool bColorPlain = selectsTexture(key.colorOp, key.colorArg1, key.colorArg2);
    bool bAlphaPlain = selectsTexture(key.alphaOp, key.alphaArg1, key.alphaArg2);
    if ((!bColorPlain && !modulatesByFactor(key.colorOp, key.colorArg1, key.colorArg2)) ||
        (!bAlphaPlain && !modulatesByFactor(key.alphaOp, key.alphaArg1, key.alphaArg2)))
        return;
    if (bColorPlain)
        factor |= 0x00FFFFFFu;
    if (bAlphaPlain)
        factor |= 0xFF000000u;
    key.colorOp = key.alphaOp = static_cast<int>(D3DTOP_MODULATE);
    key.colorArg1 = key.alphaArg1 = static_cast<int>(D3DTA_TEXTURE);
    key.colorArg2 = key.alphaArg2 = static_cast<int>(D3DTA_TFACTOR);
}

} // namespace

GLPrograms::Choice GLPrograms::choose(const DWORD* rs, const DWORD* ts, bool bHasTex, bool bOpaque,
                                      bool bOneToOne) {
    Choice choice;
    Key& key = choice.key;
    key.hasTex = bHasTex ? 1 : 0;
    key.colorOp = static_cast<int>(ts[D3DTSS_COLOROP]);
    key.colorArg1 = static_cast<int>(ts[D3DTSS_COLORARG1]);
    key.colorArg2 = static_cast<int>(ts[D3DTSS_COLORARG2]);
    key.alphaOp = static_cast<int>(ts[D3DTSS_ALPHAOP]);
    key.alphaArg1 = static_cast<int>(ts[D3DTSS_ALPHAARG1]);
    key.alphaArg2 = static_cast<int>(ts[D3DTSS_ALPHAARG2]);
    key.alphaTest = rs[D3DRS_ALPHATESTENABLE] ? 1 : 0;
    key.alphaFunc = static_cast<int>(rs[D3DRS_ALPHAFUNC]);
    // Passing only alpha above 0 changes nothing under source-alpha blending:
    // a fragment of alpha 0 would write the target's own values back. Left
    // out, the program has no discard and the rasteriser's fast paths apply.
    if (key.alphaTest && key.alphaFunc == D3DCMP_GREATER && (rs[D3DRS_ALPHAREF] & 0xFF) == 0 &&
        rs[D3DRS_ALPHABLENDENABLE] && rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA &&
        rs[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA)
        key.alphaTest = key.alphaFunc = 0;
    // A test that alpha 1 passes lets every fragment of a batch of full
    // alpha through. Left out there, the program has no discard, and the
    // rasteriser may treat the batch as opaque: a tile it covers need not
    // be cleared or read first. The device asks again when the answer for
    // the next batch may differ.
    choice.bOpaqueMatters =
        key.alphaTest && alphaTestPasses(key.alphaFunc, 0xFF, static_cast<int>(rs[D3DRS_ALPHAREF] & 0xFF));
    if (choice.bOpaqueMatters && bOpaque)
        key.alphaTest = key.alphaFunc = 0;
    // States that compute the same colours share one program: each program
    // costs the driver a compile and most of a megabyte kept for good.
    if (key.alphaTest == 0 || key.alphaFunc < static_cast<int>(D3DCMP_NEVER) ||
        key.alphaFunc > static_cast<int>(D3DCMP_GREATEREQUAL))
        key.alphaTest = key.alphaFunc = 0;
    programOperation(key.hasTex, key.colorOp, key.colorArg1, key.colorArg2);
    programOperation(key.hasTex, key.alphaOp, key.alphaArg1, key.alphaArg2);
    // The texture as it is, on a batch whose texels land on pixels one to
    // one, is the bare texel: an opaque one is a copy, which the fast path
    // takes, and a sprite blended by source alpha stays on the general path
    // (its triangles are not turned into rectangles), where the factor's
    // multiply and the zero added would cost a third of its work for the
    // same pixels. The copies and the sprites share the one program.
    constexpr int SELECT = static_cast<int>(D3DTOP_SELECTARG1), TEXTURE = static_cast<int>(D3DTA_TEXTURE);
    choice.bOneToOneMatters = key.hasTex && key.colorOp == SELECT && key.colorArg1 == TEXTURE &&
                              key.alphaOp == SELECT && key.alphaArg1 == TEXTURE && !key.alphaTest;
    key.bare = choice.bOneToOneMatters && bOneToOne ? 1 : 0;
    DWORD factor = rs[D3DRS_TEXTUREFACTOR];
    shareFactorProgram(key, factor);
    choice.factor = factor;
    return choice;
}

void GLPrograms::releaseCompiler() {
    glReleaseShaderCompiler();
    bCompilerHeld = false;
    releaseFreedHeap();
}

bool GLPrograms::prepare() {
    vertexShader = compileShader(GL_VERTEX_SHADER, vertexShaderSource);
    if (!vertexShader)
        return false;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    for (const Key& key : stageSetups) {
        if (formats <= 0) {
            if (!programFor(key))
                return false;
            continue;
        }
        GLuint name = build(key, true);
        if (!name)
            return false;
        GLint length = 0;
        glGetProgramiv(name, GL_PROGRAM_BINARY_LENGTH, &length);
        Binary binary;
        if (length > 0) {
            binary.bytes.resize(static_cast<std::size_t>(length));
            GLenum format = 0;
            GLsizei got = 0;
            glGetProgramBinary(name, length, &got, &format, binary.bytes.data());
            binary.bytes.resize(static_cast<std::size_t>(std::max(got, 0)));
            binary.format = format;
        }
        // A driver that gives no binary keeps the program itself.
        if (binary.bytes.empty()) {
            add(key, name);
            continue;
        }
        glDeleteProgram(name);
        binaries.emplace(key, std::move(binary));
    }
    bStartProgramsBuilt = true;
    releaseCompiler();
    return true;
}

unsigned GLPrograms::build(const Key& key, bool bRetrievable) {
    std::string source = fragmentPreamble(key) + fragmentShaderBody;
    bCompilerHeld = true;
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, source.c_str());
    if (!fs)
        return 0;
    // Each program links the vertex stage itself: the software rasteriser
    // takes its fast path for copies only for programs linked whole.
    GLuint name = glCreateProgram();
    glAttachShader(name, vertexShader);
    if (bRetrievable)
        glProgramParameteri(name, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(name, fs);
    glLinkProgram(name);
    glDetachShader(name, vertexShader);
    glDeleteShader(fs);
    return linkedOrNone(name);
}

unsigned GLPrograms::load(const Binary& binary) {
    GLuint name = glCreateProgram();
    glProgramBinary(name, binary.format, binary.bytes.data(), static_cast<GLsizei>(binary.bytes.size()));
    return linkedOrNone(name);
}

GLPrograms::Program* GLPrograms::programFor(const Key& key) {
    auto found = programs.find(key);
    if (found != programs.end())
        return &found->second;
    GLuint name = 0;
    if (auto kept = binaries.find(key); kept != binaries.end()) {
        name = load(kept->second);
        binaries.erase(kept);
        // The driver's compile of the loaded program leaves freed memory
        // behind; the end of the frame gives it back.
        bCompilerHeld = true;
    }
    if (!name) {
        if (bStartProgramsBuilt)
            std::fprintf(stderr,
                         "drawing: a stage setup without a program built at start; the shader compiler comes "
                         "back for it:\n%s",
                         fragmentPreamble(key).c_str() + std::strlen("#version 330 core\n"));
        name = build(key, false);
        if (!name)
            return nullptr;
    }
    return add(key, name);
}

GLPrograms::Program* GLPrograms::add(const Key& key, unsigned name) {
    Program p;
    p.name = name;
    p.uViewProj = glGetUniformLocation(p.name, "uViewProj");
    p.uPixel = glGetUniformLocation(p.name, "uPixel");
    p.uTFactor = glGetUniformLocation(p.name, "uTFactor");
    p.uAlphaRef = glGetUniformLocation(p.name, "uAlphaRef");
    glUseProgram(p.name);
    inUse = p.name;
    glUniform1i(glGetUniformLocation(p.name, "uTex"), 0);
    return &programs.emplace(key, p).first->second;
}

GLPrograms::Program* GLPrograms::use(const Key& key) {
    if (Program* p = programFor(key))
        current = p;
    if (current && inUse != current->name) {
        glUseProgram(current->name);
        inUse = current->name;
    }
    return current;
}

void GLPrograms::sendUniforms(Program& prog, const float* viewProjection, const float* pixel, DWORD f,
                              int alphaRef) {
    // Uniforms belong to their program: each remembers what it was given.
    if (!prog.bSent || std::memcmp(prog.viewProj, viewProjection, sizeof prog.viewProj) != 0) {
        glUniformMatrix4fv(prog.uViewProj, 1, GL_FALSE, viewProjection);
        std::memcpy(prog.viewProj, viewProjection, sizeof prog.viewProj);
    }
    if (!prog.bSent || std::memcmp(prog.pixel, pixel, sizeof prog.pixel) != 0) {
        glUniform3f(prog.uPixel, pixel[0], pixel[1], pixel[2]);
        std::memcpy(prog.pixel, pixel, sizeof prog.pixel);
    }
    if (!prog.bSent || prog.tFactor != f) {
        float factor[4] = {static_cast<float>((f >> 16) & 0xFF) / 255.0f,
                           static_cast<float>((f >> 8) & 0xFF) / 255.0f,
                           static_cast<float>(f & 0xFF) / 255.0f, static_cast<float>(f >> 24) / 255.0f};
        glUniform4fv(prog.uTFactor, 1, factor);
        prog.tFactor = f;
    }
    if (!prog.bSent || prog.alphaRef != alphaRef) {
        glUniform1i(prog.uAlphaRef, alphaRef);
        prog.alphaRef = alphaRef;
    }
    prog.bSent = true;
}

void GLPrograms::releaseCompilerIfHeld() {
    if (bCompilerHeld)
        releaseCompiler();
}

void GLPrograms::release() {
    for (auto& entry : programs)
        glDeleteProgram(entry.second.name);
    programs.clear();
    binaries.clear();
    current = nullptr;
    inUse = 0;
    if (vertexShader)
        glDeleteShader(vertexShader);
    vertexShader = 0;
}
