// The floor program: what the game's work costs when written plainly on SDL2
// and OpenGL 3.3 core, the way a careful programmer writes a first version
// (no engine, no tricks the game could not use). The benchmarks run it beside
// the game under the same environment and measure both by the same code.
//   tovmira-floor startup LIST FRAMES   open a 640 x 480 window with a GL 3.3
//       core context and the audio device; read and decode every file of LIST
//       from ./Tovmira.dat with zlib, libjpeg, libvorbisfile and a minimal TGA
//       reader, one file a frame, uploading each texture at the size the game
//       allocates for it; present FRAMES frames (clear and one quad), the
//       third and second last each followed by a 40 ms frame period as the
//       game's loader is once its settings are in; then one more frame, exit.
//   tovmira-floor frame QUADS FRAMES    a full-screen opaque textured
//       background and QUADS blended textured quads, moving, in one draw call
//       per frame, as fast as it can. Prints "start" and "done" around the
//       FRAMES frames and waits for its input to close before it exits.
//   tovmira-floor memory LIST           every texture of LIST uploaded at the
//       game's sizes, every sound decoded, the music read; one frame, exit.
// LIST holds one file a line: "texture NAME", "sound NAME" or "music NAME".
#include "platform/d3d8/RasteriserThreads.h"

#include <SDL2/SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <jpeglib.h>
#include <vorbis/vorbisfile.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr int TEXTURE_SIZE = 256; // what the game allocates for every image
constexpr int SPRITE_SIZE = 32;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "tovmira-floor: %s\n", what.c_str());
    std::exit(1);
}

// The data archive: version 2, a count, then records of an 80-byte name
// (masked when its first byte has the top bit set), offset, size, stored size.
class Archive {
public:
    explicit Archive(const char* path) : file(path, std::ios::binary) {
        std::uint8_t header[8];
        if (!file.read(reinterpret_cast<char*>(header), 8) || le32(header) != 2)
            fail("no archive");
        std::int32_t count = static_cast<std::int32_t>(le32(header + 4));
        std::vector<std::uint8_t> records(static_cast<std::size_t>(std::max(count, 0)) * 92);
        if (!file.read(reinterpret_cast<char*>(records.data()), static_cast<std::streamsize>(records.size())))
            fail("damaged archive");
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint8_t* r = &records[static_cast<std::size_t>(i) * 92];
            if (r[0] & 0x80)
                for (int k = 0; k < 80; ++k)
                    r[k] ^= 0xB7;
            std::string name(reinterpret_cast<char*>(r), strnlen(reinterpret_cast<char*>(r), 80));
            entries[name] = Entry{le32(r + 80), le32(r + 84), le32(r + 88)};
        }
    }
    std::vector<std::uint8_t> read(const std::string& name) {
        auto found = entries.find(name);
        if (found == entries.end())
            fail("no " + name + " in the archive");
        const Entry& e = found->second;
        std::vector<std::uint8_t> stored(e.stored), out(e.size);
        file.seekg(e.offset);
        if (!file.read(reinterpret_cast<char*>(stored.data()), e.stored))
            fail("cannot read " + name);
        if (e.stored == e.size)
            return stored;
        uLongf length = e.size;
        if (uncompress(out.data(), &length, stored.data(), e.stored) != Z_OK || length != e.size)
            fail("cannot inflate " + name);
        return out;
    }

private:
    struct Entry {
        std::uint32_t offset, size, stored;
    };
    static std::uint32_t le32(const std::uint8_t* p) {
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::ifstream file;
    std::map<std::string, Entry> entries;
};

struct Image {
    int width = 0, height = 0;
    bool bAlpha = false;
    std::vector<std::uint8_t> pixels; // RGBA or RGB rows, top first
};

// Uncompressed 32-bit TGA, rows bottom first.
Image decodeTga(const std::vector<std::uint8_t>& b, const std::string& name) {
    if (b.size() < 18 || b[2] != 2 || b[16] != 32)
        fail("unsupported TGA " + name);
    Image img;
    img.width = b[12] | (b[13] << 8);
    img.height = b[14] | (b[15] << 8);
    img.bAlpha = true;
    std::size_t row = static_cast<std::size_t>(img.width) * 4;
    if (b.size() < 18 + row * img.height)
        fail("short TGA " + name);
    img.pixels.resize(row * img.height);
    for (int y = 0; y < img.height; ++y) {
        const std::uint8_t* src = &b[18 + row * (img.height - 1 - y)];
        std::uint8_t* dst = &img.pixels[row * y];
        for (int x = 0; x < img.width; ++x) {
            dst[x * 4 + 0] = src[x * 4 + 2];
            dst[x * 4 + 1] = src[x * 4 + 1];
            dst[x * 4 + 2] = src[x * 4 + 0];
            dst[x * 4 + 3] = src[x * 4 + 3];
        }
    }
    return img;
}

Image decodeJpeg(const std::vector<std::uint8_t>& b) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, b.data(), static_cast<unsigned long>(b.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    Image img;
    img.width = static_cast<int>(info.output_width);
    img.height = static_cast<int>(info.output_height);
    img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &img.pixels[static_cast<std::size_t>(info.output_scanline) * img.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return img;
}

// 16-bit PCM of a whole Ogg Vorbis file in memory.
struct Memory {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};
std::size_t readMemory(void* out, std::size_t size, std::size_t n, void* source) {
    Memory* m = static_cast<Memory*>(source);
    std::size_t left = m->bytes->size() - m->at, want = std::min(size * n, left);
    std::memcpy(out, m->bytes->data() + m->at, want);
    m->at += want;
    return size ? want / size : 0;
}
std::vector<std::int16_t> decodeOgg(const std::vector<std::uint8_t>& b, const std::string& name) {
    Memory m{&b};
    OggVorbis_File vf;
    ov_callbacks calls{readMemory, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&m, &vf, nullptr, 0, calls) != 0)
        fail("cannot decode " + name);
    std::vector<std::int16_t> pcm;
    char buffer[16384];
    int section = 0;
    long got;
    while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        std::size_t at = pcm.size();
        pcm.resize(at + static_cast<std::size_t>(got) / 2);
        std::memcpy(&pcm[at], buffer, static_cast<std::size_t>(got));
    }
    ov_clear(&vf);
    return pcm;
}

// A bound texture of one level, sampled texel by texel.
GLuint newTexture() {
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return t;
}

// The image in textures of the game's size: one when it fits, else tiles of
// TEXTURE_SIZE less a one-texel border on each side that is split.
std::vector<GLuint> upload(const Image& img) {
    bool bSplitX = img.width > TEXTURE_SIZE, bSplitY = img.height > TEXTURE_SIZE;
    int stepX = bSplitX ? TEXTURE_SIZE - 2 : TEXTURE_SIZE, stepY = bSplitY ? TEXTURE_SIZE - 2 : TEXTURE_SIZE;
    GLenum format = img.bAlpha ? GL_RGBA : GL_RGB;
    int bytes = img.bAlpha ? 4 : 3;
    std::vector<GLuint> names;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, img.width);
    for (int y0 = 0; y0 < img.height; y0 += stepY)
        for (int x0 = 0; x0 < img.width; x0 += stepX) {
            GLuint t = newTexture();
            glTexImage2D(GL_TEXTURE_2D, 0, img.bAlpha ? GL_RGBA8 : GL_RGB8, TEXTURE_SIZE, TEXTURE_SIZE, 0, format,
                         GL_UNSIGNED_BYTE, nullptr);
            int x = std::max(x0 - (bSplitX ? 1 : 0), 0), y = std::max(y0 - (bSplitY ? 1 : 0), 0);
            int w = std::min(TEXTURE_SIZE, img.width - x), h = std::min(TEXTURE_SIZE, img.height - y);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, format, GL_UNSIGNED_BYTE,
                            &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * bytes]);
            names.push_back(t);
        }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return names;
}

const char* const VERTEX = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
out vec2 texCoord;
void main() {
    gl_Position = vec4(position.x / 320.0 - 1.0, 1.0 - position.y / 240.0, 0.0, 1.0);
    texCoord = uv;
}
)";
const char* const FRAGMENT = R"(#version 330 core
in vec2 texCoord;
out vec4 color;
uniform sampler2D image;
void main() { color = texture(image, texCoord); }
)";

GLuint compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok)
        fail("shader does not compile");
    return s;
}

struct Vertex {
    float x, y, u, v;
};


// The window, the context, the audio device and what a quad needs.
class Floor {
public:
    Floor() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0)
            fail(SDL_GetError());
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!window || !(context = SDL_GL_CreateContext(window)))
            fail(SDL_GetError());
        SDL_GL_SetSwapInterval(0);
        SDL_AudioSpec want{}, have{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = [](void*, Uint8* out, int n) { std::memset(out, 0, static_cast<std::size_t>(n)); };
        audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audio == 0)
            fail(SDL_GetError());
        SDL_PauseAudioDevice(audio, 0);

        program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, VERTEX));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, FRAGMENT));
        glLinkProgram(program);
        glUseProgram(program);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
        glViewport(0, 0, WIDTH, HEIGHT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    ~Floor() {
        SDL_CloseAudioDevice(audio);
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void draw(const std::vector<Vertex>& vertices, GLuint texture) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        SDL_GL_SwapWindow(window);
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_AudioDeviceID audio = 0;
    GLuint program = 0, vao = 0, vbo = 0;
};

struct List {
    std::vector<std::pair<std::string, std::string>> files; // kind, name
};

List readList(const char* path) {
    List list;
    std::ifstream in(path);
    std::string kind, name;
    while (in >> kind >> name)
        list.files.emplace_back(kind, name);
    if (list.files.empty())
        fail("empty list");
    return list;
}

// What the game holds of the load list once it has run.
struct Loaded {
    std::vector<GLuint> textures;
    std::vector<std::vector<std::int16_t>> sounds;
    std::vector<std::vector<std::uint8_t>> music;
};

void load(Archive& archive, const std::string& kind, const std::string& name, Loaded& into) {
    std::vector<std::uint8_t> bytes = archive.read(name);
    if (kind == "texture") {
        bool bJpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
        Image img = bJpeg ? decodeJpeg(bytes) : decodeTga(bytes, name);
        std::vector<GLuint> t = upload(img);
        into.textures.insert(into.textures.end(), t.begin(), t.end());
    } else if (kind == "sound") {
        into.sounds.push_back(decodeOgg(bytes, name));
    } else {
        into.music.push_back(std::move(bytes));
    }
}

// A 256 x 256 atlas: its upper half opaque (the background), its lower half
// discs of partly transparent texels on clear ones (the sprites). Without
// sprites, all of it is opaque.
GLuint patternTexture(bool bSprites) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(TEXTURE_SIZE) * TEXTURE_SIZE * 4);
    for (int y = 0; y < TEXTURE_SIZE; ++y)
        for (int x = 0; x < TEXTURE_SIZE; ++x) {
            std::uint8_t* t = &p[(static_cast<std::size_t>(y) * TEXTURE_SIZE + x) * 4];
            t[0] = static_cast<std::uint8_t>(x);
            t[1] = static_cast<std::uint8_t>(y);
            t[2] = static_cast<std::uint8_t>(x ^ y);
            int dx = x % SPRITE_SIZE - SPRITE_SIZE / 2, dy = y % SPRITE_SIZE - SPRITE_SIZE / 2;
            bool bDisc = dx * dx + dy * dy < SPRITE_SIZE * SPRITE_SIZE / 4;
            t[3] = !bSprites || y < TEXTURE_SIZE / 2 ? 255 : bDisc ? 200 : 0;
        }
    GLuint t = newTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TEXTURE_SIZE, TEXTURE_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return t;
}

void addQuad(std::vector<Vertex>& out, float x, float y, float w, float h, float u0, float v0, float u1, float v1) {
    Vertex a{x, y, u0, v0}, b{x + w, y, u1, v0}, c{x, y + h, u0, v1}, d{x + w, y + h, u1, v1};
    out.insert(out.end(), {a, b, c, c, b, d});
}

int startup(const char* listPath, int frames) {
    using Clock = std::chrono::steady_clock;
    Floor floor;
    Archive archive("./Tovmira.dat");
    List list = readList(listPath);
    Loaded loaded;
    GLuint bar = patternTexture(false);
    std::vector<Vertex> quad;
    addQuad(quad, 170, 230, 300, 20, 0, 0, 1, 1);
    Clock::time_point last = Clock::now();
    for (int i = 0; i < frames; ++i) {
        if (static_cast<std::size_t>(i) < list.files.size())
            load(archive, list.files[i].first, list.files[i].second, loaded);
        floor.draw(quad, bar);
        // The game's loader runs unpaced until its settings step sets the frame
        // rate: the frames of that step and the next wait out their period.
        if (i >= frames - 3 && i <= frames - 2)
            std::this_thread::sleep_until(last + std::chrono::milliseconds(40));
        last = Clock::now();
    }
    for (std::size_t i = static_cast<std::size_t>(std::max(frames, 0)); i < list.files.size(); ++i)
        load(archive, list.files[i].first, list.files[i].second, loaded);
    floor.draw(quad, bar);
    return 0;
}

int frame(int quads, int frames) {
    Floor floor;
    GLuint atlas = patternTexture(true);
    std::printf("start\n");
    std::fflush(stdout);
    const float half = 0.5f, sprite = static_cast<float>(SPRITE_SIZE) / TEXTURE_SIZE;
    std::vector<Vertex> v;
    for (int f = 0; f < frames; ++f) {
        v.clear();
        addQuad(v, 0, 0, WIDTH, HEIGHT, 0, 0, 1, half);
        for (int q = 0; q < quads; ++q) {
            float x = static_cast<float>((q * 37 + f * 3) % (WIDTH - SPRITE_SIZE));
            float y = static_cast<float>((q * 53 + f * 2) % (HEIGHT - SPRITE_SIZE));
            addQuad(v, x, y, SPRITE_SIZE, SPRITE_SIZE, 0, half, sprite, half + sprite);
        }
        floor.draw(v, atlas);
    }
    std::printf("done\n");
    std::fflush(stdout);
    char c;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
    return 0;
}

int memory(const char* listPath) {
    Floor floor;
    Archive archive("./Tovmira.dat");
    List list = readList(listPath);
    Loaded loaded;
    for (const auto& [kind, name] : list.files)
        load(archive, kind, name, loaded);
    std::vector<Vertex> quad;
    addQuad(quad, 0, 0, WIDTH, HEIGHT, 0, 0, 1, 1);
    floor.draw(quad, loaded.textures.empty() ? 0 : loaded.textures.front());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The game's own choice of software rasteriser threads, so both sides
    // draw with the same driver set-up.
    chooseRasteriserThreads();
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "startup" && argc == 4)
        return startup(argv[2], std::atoi(argv[3]));
    if (mode == "frame" && argc == 4)
        return frame(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "memory" && argc == 3)
        return memory(argv[2]);
    std::fprintf(stderr, "usage: tovmira-floor startup LIST FRAMES | frame QUADS FRAMES | memory LIST\n");
    return 2;
}
