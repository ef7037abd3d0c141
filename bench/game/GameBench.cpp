// The whole game as the autopilot plays it (tovmira-autoplay beside the
// program, every wave to the end, ships that cannot be lost), measured from
// outside: the processor time of every thread of the run (Mesa's renderer
// threads included) over the frames of each wave, the quads the drawing layer
// sent to GL in each wave (two triangles each, counted by the preloaded
// present counter), and the run's peak resident memory. The peers are the
// floor program (bench/floor) under the same measurement:
//   busiest-wave: ours is the processor time per frame of the costliest wave
//     (the costliest of the first round, measured again in every round: the
//     dearest of a hundred noisy waves would favour the peer);
//     the peer draws a full-screen opaque background and that wave's average
//     number of quads per frame, blended, in one draw call a frame, for as
//     many frames as the wave had, as fast as it can.
//   game-memory: ours is the whole game's peak resident memory; the peer's is
//     that of the floor program holding every texture of the load list at the
//     game's sizes and every sound decoded, after drawing one frame.
// The machine's load drifts, so the two sides are measured in ROUNDS rounds,
// each a whole game, then the floor's frames for that game's costliest wave,
// then the floor's memory; each figure is the median of its rounds, and the
// spread of both sides goes to the error stream. Prints
//   BENCH busiest-wave ours=<ms per frame> peer=<ms per frame> unit=ms speedup=<peer/ours>
//   BENCH game-memory ours=<peak MB> peer=<peak MB> unit=MB speedup=<peer/ours>
// The first wave is left out: its line also carries the loader, the intro and
// the menu. Set TOV_BENCH_WAVES=1 for one line per wave of every round on the
// error stream.
// The resident memory's growth over the game has no peer, so it goes to the
// error stream only: the run's own resident memory (--resident) right after
// the start of wave FIRST_GROWTH_WAVE and of LAST_GROWTH_WAVE, taken at that
// point because a wave holds more while it runs (its objects, the driver's
// buffers in flight) than it leaves behind, and a sample read from outside
// whenever a wave's line arrives would count that swing as growth.
// Needs an X display.
#include "../floor/Measured.h"
#include "frontend/global/Loader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int ROUNDS = 3;
constexpr int FIRST_GROWTH_WAVE = 10;
constexpr int LAST_GROWTH_WAVE = 110;

// The floor program's processor time per frame for quads a frame.
double peerFrameMs(int quads, int frames) {
    measured::SharedPresents presents;
    measured::Child child = measured::start(
        {measured::ownFolder() + "/tovmira-floor", "frame", std::to_string(quads), std::to_string(frames)}, presents, {},
        true);
    char line[64];
    double begin = -1, end = -1;
    while (child.out && std::fgets(line, sizeof line, child.out)) {
        if (std::strncmp(line, "start", 5) == 0)
            begin = measured::processorMs(child.pid);
        else if (std::strncmp(line, "done", 4) == 0) {
            end = measured::processorMs(child.pid);
            break;
        }
    }
    if (measured::finish(child) < 0 || begin < 0 || end < 0)
        return -1;
    return (end - begin) / frames;
}

double peerMemoryMb() {
    Loader::Files files = Loader::listFiles();
    std::string list = measured::writeList(files.textures, files.sounds, files.music);
    measured::SharedPresents presents;
    measured::Child child = measured::start({measured::ownFolder() + "/tovmira-floor", "memory", list}, presents, {}, false);
    double mb = measured::finish(child);
    std::remove(list.c_str());
    return mb;
}

struct GameRun {
    double busiestMs = 0; // processor time per frame
    int busiestWave = 0, busiestFrames = 0;
    double busiestQuads = 0;
    double peakMb = -1;
    double firstMb = -1, lastMb = -1; // resident at the start of the growth's first and last wave
};

// One whole game: its costliest wave, or the given wave (0: the costliest),
// and its peak memory.
bool runGame(int round, bool bWaves, int chosenWave, GameRun& run) {
    measured::SharedPresents presents;
    measured::Child child =
        measured::start({"./tovmira-autoplay", "--seed", "1", "--invulnerable", "--resident"}, presents, {}, true);
    char line[512];
    double previous = measured::processorMs(child.pid);
    std::uint64_t previousVertices = presents.log->triangleVertices.load();
    bool bEnded = false;
    double startMb = 0; // the resident memory at the start of the wave under way
    while (std::fgets(line, sizeof line, child.out)) {
        double now = measured::processorMs(child.pid);
        std::uint64_t vertices = presents.log->triangleVertices.load();
        int wave = 0, frames = 0, unitEnd = 0;
        long kb = 0;
        // "resident wave <n> <figure> KB": a line without its unit is not
        // one this bench knows how to read.
        if (std::sscanf(line, "resident wave %d %ld KB%n", &wave, &kb, &unitEnd) == 2 && unitEnd > 0) {
            startMb = static_cast<double>(kb) / 1024.0;
            if (wave == FIRST_GROWTH_WAVE)
                run.firstMb = startMb;
            else if (wave == LAST_GROWTH_WAVE)
                run.lastMb = startMb;
        } else if (std::sscanf(line, "wave %d system %*d stage %*d frames %d", &wave, &frames) == 2) {
            double quads = static_cast<double>(vertices - previousVertices) / 6.0 / std::max(frames, 1);
            if (wave > 1 && frames > 0) {
                double perFrame = (now - previous) / frames;
                if (bWaves)
                    std::fprintf(stderr,
                                 "bench_game: wave %d frames %d %.3f ms/frame %.1f quads/frame %.1f MB at its start "
                                 "round %d\n",
                                 wave, frames, perFrame, quads, startMb, round);
                if (chosenWave ? wave == chosenWave : perFrame > run.busiestMs) {
                    run.busiestMs = perFrame;
                    run.busiestWave = wave;
                    run.busiestFrames = frames;
                    run.busiestQuads = quads;
                }
            }
            previous = now;
            previousVertices = vertices;
        } else if (std::strncmp(line, "END ended", 9) == 0) {
            bEnded = true;
        }
    }
    child.out = (std::fclose(child.out), nullptr);
    run.peakMb = measured::finish(child);
    return run.peakMb >= 0 && bEnded && run.busiestMs > 0 && run.firstMb > 0 && run.lastMb > 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void spread(const char* what, const std::vector<double>& v) {
    std::fprintf(stderr, "bench_game: %s median %.3f, from %.3f to %.3f over %zu rounds\n", what, median(v),
                 *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), v.size());
}

} // namespace

int main() {
    const bool bWaves = std::getenv("TOV_BENCH_WAVES") != nullptr;
    std::vector<double> oursMs, peerMs, oursMb, peerMb, growthMb;
    int busiestWave = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        GameRun run;
        if (!runGame(round, bWaves, busiestWave, run)) {
            std::fprintf(stderr, "bench_game: the run did not reach the end or report its resident memory\n");
            return 1;
        }
        busiestWave = run.busiestWave;
        int quads = static_cast<int>(std::lround(run.busiestQuads));
        double ms = peerFrameMs(quads, run.busiestFrames);
        double mb = peerMemoryMb();
        if (ms < 0 || mb < 0) {
            std::fprintf(stderr, "bench_game: the floor program failed\n");
            return 1;
        }
        std::fprintf(stderr,
                     "bench_game: round %d: wave %d: %d frames, %d quads a frame, %.3f ms a frame against the "
                     "floor's %.3f; peak %.1f MB against %.1f; resident at the start of wave %d %.1f MB, of wave %d "
                     "%.1f MB\n",
                     round, run.busiestWave, run.busiestFrames, quads, run.busiestMs, ms, run.peakMb, mb,
                     FIRST_GROWTH_WAVE, run.firstMb, LAST_GROWTH_WAVE, run.lastMb);
        oursMs.push_back(run.busiestMs);
        peerMs.push_back(ms);
        oursMb.push_back(run.peakMb);
        peerMb.push_back(mb);
        growthMb.push_back(run.lastMb - run.firstMb);
    }
    spread("busiest-wave ours (ms a frame)", oursMs);
    spread("busiest-wave floor (ms a frame)", peerMs);
    spread("game-memory ours (MB)", oursMb);
    spread("game-memory floor (MB)", peerMb);
    char growth[96];
    std::snprintf(growth, sizeof growth, "wave-growth ours (MB resident, wave %d to wave %d)", FIRST_GROWTH_WAVE,
                  LAST_GROWTH_WAVE);
    spread(growth, growthMb);
    std::fflush(stderr);
    double ours = median(oursMs), peer = median(peerMs), oursPeak = median(oursMb), peerPeak = median(peerMb);
    std::printf("BENCH busiest-wave ours=%.3f peer=%.3f unit=ms speedup=%.2f\n", ours, peer, peer / ours);
    std::printf("BENCH game-memory ours=%.1f peer=%.1f unit=MB speedup=%.2f\n", oursPeak, peerPeak, peerPeak / oursPeak);
    return 0;
}
