// Sprite throughput: N alpha-blended 32 x 32 textured quads per frame, drawn
// through the engine (Renderable -> Quad -> VertexBuffer -> drawing layer)
// and, as the peer, through SDL2's 2D renderer on its OpenGL driver with
// batching on, both into a 640 x 480 window on the same GL driver, each
// frame cleared and presented, no vertical sync. Prints one line:
//   BENCH sprites ours=<quads/s> peer=<quads/s> unit=quads/s speedup=<ours/peer>
// Run with `make bench` (under Xvfb when there is no display), or directly:
//   build/release/bench/bench_sprites (as `make bench` builds it) [N (2000)] [seconds in all (6)]
// With TOV_BENCH_SIDE=ours (or peer) in the environment only that side runs,
// for profiling, and the line gives its rate and the processor time (all
// threads, the driver's included) it took per frame. TOV_BENCH_FRAMES=N there
// draws exactly N frames after the warm-up instead of drawing for a time, so
// that instruction counts compare across builds: what two runs under
// valgrind --tool=callgrind with different N count apart, divided by the
// frames they differ by, is one frame's cost on every thread, without the
// start (which compiles the driver's programs).
#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Context.h"
#include "engine/core/engine/Qel.h"
#include "engine/media/drawing/Renderable.h"
#include "engine/media/drawing/Texture.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "platform/win32/WinWindow.h"

#include "support/TestEngine.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int SIZE = 32;
constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

using Clock = std::chrono::steady_clock;

// A soft disc: colour gradient, alpha falling off towards the rim.
std::uint32_t spriteTexel(int x, int y) {
    float dx = (static_cast<float>(x) + 0.5f - SIZE / 2.0f) / (SIZE / 2.0f);
    float dy = (static_cast<float>(y) + 0.5f - SIZE / 2.0f) / (SIZE / 2.0f);
    float d = std::sqrt(dx * dx + dy * dy);
    auto a = static_cast<std::uint32_t>(d >= 1 ? 0 : (1 - d) * 255);
    auto r = static_cast<std::uint32_t>(x * 8), g = static_cast<std::uint32_t>(y * 8), b = 200u;
    return a << 24 | r << 16 | g << 8 | b;
}

struct Spot {
    float x, y; // top-left corner in window pixels
};

std::vector<Spot> spots(int n) {
    std::vector<Spot> out;
    std::uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int i = 0; i < n; ++i) {
        float x = next(WIDTH - SIZE);
        float y = next(HEIGHT - SIZE);
        out.push_back({x, y});
    }
    return out;
}

// Frames per second of frame over about seconds, after a short warm-up.
template <class Frame>
double framesPerSecond(double seconds, Frame& frame, int* pFrames = nullptr) {
    for (int i = 0; i < 3; ++i)
        frame();
    int frames = 0;
    auto start = Clock::now();
    double elapsed = 0;
    do {
        frame();
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    if (pFrames)
        *pFrames = frames + 3;
    return frames / elapsed;
}

// The engine's side: its window, graphics service, one texture and N
// renderables under a screen that clears and draws them.
class Ours {
public:
    explicit Ours(int n) : n(n) {
        window = createMainWindow("sprites (engine)", WIDTH, HEIGHT);
        if (!window) {
            std::fprintf(stderr, "no window: %s\n", getWindowError());
            std::exit(1);
        }
        ShowWindow(window, SW_SHOWNORMAL);
        engine = testsupport::openTestEngine(window);
        engine->pConfig->setBool("QelGraphics", "bFullScreen", false);
        engine->pConfig->setInt("QelGraphics", "screenWidth", WIDTH);
        engine->pConfig->setInt("QelGraphics", "screenHeight", HEIGHT);
        engine->pConfig->setBool("QelGraphics", "bUseVSync", false);
        engine->pQelGraphics = new QelGraphics();

        texture = std::make_unique<Texture>(SIZE, SIZE);
        MemoryImageFile image(SIZE, SIZE);
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                image.pImageData[y * SIZE + x] = spriteTexel(x, y);
        texture->copyImageData(nullptr, &image, nullptr);

        screen = std::make_unique<Context>();
        screen->clearColor = UColor(0xFF000000u);
        for (const Spot& s : spots(n)) {
            auto* r = new Renderable();
            r->pSkin = texture->skins[0];
            // Window pixels to world units of the default camera.
            r->setPosition(s.x + SIZE / 2 - WIDTH / 2, HEIGHT / 2 - s.y - SIZE / 2, 0);
            screen->addChild(r);
        }
    }
    ~Ours() {
        screen.reset();
        texture.reset();
        testsupport::closeTestEngine(engine, window);
    }
    void operator()() {
        qel->renderablesDrawn = 0;
        ++qel->frameCount;
        IDirect3DDevice8* device = qel->pQelGraphics->dxDevice;
        device->BeginScene();
        screen->renderFrame();
        device->EndScene();
        qel->pQelGraphics->flip();
        if (qel->renderablesDrawn != n) {
            std::fprintf(stderr, "only %d of %d sprites drawn\n", qel->renderablesDrawn, n);
            std::exit(1);
        }
    }

private:
    int n;
    HWND window = nullptr;
    std::unique_ptr<Qel> engine;
    std::unique_ptr<Texture> texture;
    std::unique_ptr<Context> screen;
};

// The peer: SDL2's 2D renderer on its OpenGL driver with batching on.
class Peer {
public:
    explicit Peer(int n) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
            std::exit(1);
        }
        window = SDL_CreateWindow("sprites (SDL renderer)", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WIDTH,
                                  HEIGHT, SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        if (!renderer) {
            std::fprintf(stderr, "SDL renderer: %s\n", SDL_GetError());
            std::exit(1);
        }
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer, &info);
        std::fprintf(stderr, "peer renderer: %s\n", info.name);
        std::vector<std::uint32_t> pixels(SIZE * SIZE);
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                pixels[static_cast<std::size_t>(y * SIZE + x)] = spriteTexel(x, y);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, SIZE, SIZE);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), SIZE * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        for (const Spot& s : spots(n))
            rects.push_back({s.x, s.y, SIZE, SIZE});
    }
    ~Peer() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void operator()() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const SDL_FRect& r : rects)
            SDL_RenderCopyF(renderer, texture, nullptr, &r);
        SDL_RenderPresent(renderer);
    }

private:
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<SDL_FRect> rects;
};

} // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    double seconds = argc > 2 ? std::atof(argv[2]) : 6.0;
    if (n <= 0 || seconds <= 0) {
        std::fprintf(stderr, "usage: %s [sprites > 0] [seconds > 0]\n", argv[0]);
        return 2;
    }
    const char* side = std::getenv("TOV_BENCH_SIDE");
    if (side && (std::strcmp(side, "ours") == 0 || std::strcmp(side, "peer") == 0)) {
        double fps = 0;
        std::clock_t cpu0 = std::clock();
        int frames = 0;
        // A count that does not read as one from 1 to a million draws for a time.
        const char* fixed = std::getenv("TOV_BENCH_FRAMES");
        const long asked = fixed ? std::strtol(fixed, nullptr, 10) : 0;
        const int fixedFrames = asked >= 1 && asked <= 1000000 ? static_cast<int>(asked) : 0;
        auto run = [&](auto& side) {
            if (fixedFrames <= 0) {
                fps = framesPerSecond(seconds, side, &frames);
                return;
            }
            for (int i = 0; i < 3; ++i)
                side();
            auto start = Clock::now();
            for (int i = 0; i < fixedFrames; ++i)
                side();
            fps = fixedFrames / std::chrono::duration<double>(Clock::now() - start).count();
            frames = fixedFrames + 3;
        };
        if (side[0] == 'o') {
            Ours ours(n);
            run(ours);
        } else {
            Peer peer(n);
            run(peer);
        }
        double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
        std::printf("BENCH sprites %s=%.0f unit=quads/s cpu_ms_per_frame=%.3f\n", side, fps * n,
                    frames > 0 ? 1000.0 * cpu / frames : 0.0);
        return 0;
    }
    // Both sides stay set up and take turns in short rounds, so a load that
    // comes and goes on the machine touches both alike; each side's best
    // round counts.
    Ours ours(n);
    Peer peer(n);
    constexpr int ROUNDS = 12;
    double bestOurs = 0, bestPeer = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        bestOurs = std::max(bestOurs, framesPerSecond(seconds / (2 * ROUNDS), ours));
        bestPeer = std::max(bestPeer, framesPerSecond(seconds / (2 * ROUNDS), peer));
    }
    double a = bestOurs * n, b = bestPeer * n;
    std::printf("BENCH sprites ours=%.0f peer=%.0f unit=quads/s speedup=%.3f\n", a, b, a / b);
    return 0;
}
