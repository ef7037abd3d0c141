// The whole game as the autopilot plays it (tovmira-autoplay beside the
// program, every wave to the end, ships that cannot be lost), measured from
// outside: the processor time of every thread of the run (Mesa's renderer
// threads included) over the frames of each wave, the quads the drawing layer
// sent to GL in each wave (two triangles each, counted by the preloaded
// present counter), and the run's peak resident memory. The peers are the
// floor program (bench/floor) under the same measurement:
//   busiest-wave: ours is the processor time per frame of the costliest wave;
//     the peer draws a full-screen opaque background and that wave's average
//     number of quads per frame, blended, in one draw call a frame, for as
//     many frames as the wave had, as fast as it can (the median of three runs).
//   game-memory: ours is the whole game's peak resident memory; the peer's is
//     that of the floor program holding every texture of the load list at the
//     game's sizes and every sound decoded, after drawing one frame.
// Prints
//   BENCH busiest-wave ours=<ms per frame> peer=<ms per frame> unit=ms speedup=<peer/ours>
//   BENCH game-memory ours=<peak MB> peer=<peak MB> unit=MB speedup=<peer/ours>
// The first wave is left out: its line also carries the loader, the intro and
// the menu. Set TOV_BENCH_WAVES=1 for one line per wave on the error stream.
// Needs an X display.
#include "../floor/Measured.h"
#include "frontend/global/Loader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int PEER_RUNS = 3;

// Resident memory now, in MB.
double residentMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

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

} // namespace

int main() {
    const bool bWaves = std::getenv("TOV_BENCH_WAVES") != nullptr;
    measured::SharedPresents presents;
    measured::Child child = measured::start({"./tovmira-autoplay", "--seed", "1", "--invulnerable"}, presents, {}, true);
    char line[512];
    double previous = measured::processorMs(child.pid);
    std::uint64_t previousVertices = presents.log->triangleVertices.load();
    double busiest = 0;
    int busiestWave = 0, busiestFrames = 0;
    double busiestQuads = 0;
    bool bEnded = false;
    while (std::fgets(line, sizeof line, child.out)) {
        double now = measured::processorMs(child.pid);
        std::uint64_t vertices = presents.log->triangleVertices.load();
        int wave = 0, frames = 0;
        if (std::sscanf(line, "wave %d system %*d stage %*d frames %d", &wave, &frames) == 2) {
            double quads = static_cast<double>(vertices - previousVertices) / 6.0 / std::max(frames, 1);
            if (wave > 1 && frames > 0) {
                double perFrame = (now - previous) / frames;
                if (bWaves)
                    std::fprintf(stderr, "bench_game: wave %d frames %d %.3f ms/frame %.1f quads/frame %.1f MB\n", wave,
                                 frames, perFrame, quads, residentMb(child.pid));
                if (perFrame > busiest) {
                    busiest = perFrame;
                    busiestWave = wave;
                    busiestFrames = frames;
                    busiestQuads = quads;
                }
            }
            previous = now;
            previousVertices = vertices;
        } else if (std::strncmp(line, "END ended", 9) == 0) {
            bEnded = true;
        }
    }
    child.out = (std::fclose(child.out), nullptr);
    double peakMb = measured::finish(child);
    if (peakMb < 0 || !bEnded || busiest <= 0) {
        std::fprintf(stderr, "bench_game: the run did not reach the end\n");
        return 1;
    }
    int quads = static_cast<int>(std::lround(busiestQuads));
    std::vector<double> peers;
    for (int i = 0; i < PEER_RUNS; ++i) {
        double ms = peerFrameMs(quads, busiestFrames);
        if (ms < 0) {
            std::fprintf(stderr, "bench_game: the floor program failed\n");
            return 1;
        }
        peers.push_back(ms);
    }
    std::sort(peers.begin(), peers.end());
    double peerMs = peers[peers.size() / 2];
    double peerMb = peerMemoryMb();
    if (peerMb < 0) {
        std::fprintf(stderr, "bench_game: the floor program failed\n");
        return 1;
    }
    std::fprintf(stderr, "bench_game: the costliest wave was wave %d: %d frames, %d quads a frame\n", busiestWave,
                 busiestFrames, quads);
    std::fflush(stderr);
    std::printf("BENCH busiest-wave ours=%.3f peer=%.3f unit=ms speedup=%.2f\n", busiest, peerMs, peerMs / busiest);
    std::printf("BENCH game-memory ours=%.1f peer=%.1f unit=MB speedup=%.2f\n", peakMb, peerMb, peerMb / peakMb);
    return 0;
}
