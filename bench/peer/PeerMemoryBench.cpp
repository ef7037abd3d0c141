// Peak resident memory against a real game of the same kind: ours is the
// whole game as the autopilot plays it (tovmira-autoplay beside the program,
// seed 1, ships that cannot be lost, every wave to the end); the peer is
// Debian's chromium-bsu in play, started in a 640 x 480 window, a game
// started with Return and fire held with the space bar through XTEST
// (xdotool) for PEER_PLAY_SECONDS, then asked to quit. Both are measured the
// same way (Measured.h: peak resident from wait4), in ROUNDS interleaved
// rounds, ours first; each side's figure is the median of its rounds, and the
// rounds and their spread go to the error stream. Prints
//   BENCH peer-memory ours=<peak MB> peer=<peak MB> unit=MB speedup=<peer/ours>
// Before the rounds the peer is run once with its debug trace, which names
// each shot fired, to check that the keys reach its game: a peer left at its
// menu would be a peer that does nothing.
// Both get the environment a player's run would: the rasteriser's thread
// count the game chooses for itself (unless it is set already), audio on the
// sound library's null output (the bench's SDL audio is the dummy driver),
// and a home folder of their own, so no earlier run's settings count.
// Run from the program's folder (build/bin), on a display.
#include "../floor/Measured.h"
#include "platform/d3d8/RasteriserThreads.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int ROUNDS = 3;
constexpr int PEER_PLAY_SECONDS = 60;
constexpr int PROBE_PLAY_SECONDS = 3;
constexpr const char* PEER = "/usr/games/chromium-bsu";

void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// Runs an xdotool command; its first line of output, empty on failure.
std::string xdotool(const std::string& arguments) {
    std::string command = "timeout 30 xdotool " + arguments + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return {};
    char line[128] = {};
    if (!std::fgets(line, sizeof line, out))
        line[0] = 0;
    pclose(out);
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// A home folder of the peer's own, removed with the object.
struct ScratchHome {
    ScratchHome() {
        char name[] = "/tmp/tovmira-peer-home-XXXXXX";
        if (!mkdtemp(name)) {
            std::perror("peer home");
            std::exit(1);
        }
        path = name;
    }
    ~ScratchHome() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

// Starts a game in the peer's window and holds fire for seconds; false when
// its window did not come.
bool playPeer(pid_t pid, double seconds) {
    std::string window = xdotool("search --sync --pid " + std::to_string(pid));
    if (window.empty() || window.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Its menu takes keys once it has drawn a few frames.
    sleepSeconds(2);
    xdotool("windowfocus " + window);
    sleepSeconds(0.3);
    xdotool("key Return");
    sleepSeconds(1);
    xdotool("keydown space");
    sleepSeconds(seconds);
    xdotool("keyup space");
    return true;
}

std::vector<std::pair<std::string, std::string>> peerEnvironment(const ScratchHome& home) {
    return {{"HOME", home.path}, {"ALSOFT_DRIVERS", "null"}};
}

// The peer's peak resident memory in MB over a game in play; negative when it
// failed.
double peerMb() {
    ScratchHome home;
    measured::SharedPresents presents;
    measured::Child child = measured::start({PEER, "--window", "--vidmode", "1"}, presents, peerEnvironment(home), false);
    bool bPlayed = playPeer(child.pid, PEER_PLAY_SECONDS);
    kill(child.pid, SIGTERM);
    double mb = measured::finish(child);
    return bPlayed ? mb : -1;
}

// Whether the keys start the peer's game and its shots are fired: counted
// from its debug trace (its error stream, given to the pipe here).
bool peerPlays() {
    ScratchHome home;
    measured::SharedPresents presents;
    measured::Child child = measured::start(
        {"/bin/sh", "-c", "exec \"$0\" --window --vidmode 1 --debug 2>&1", PEER}, presents, peerEnvironment(home), true);
    std::atomic<int> shots{0};
    // Read as it comes: a full pipe would stop the peer.
    std::thread reader([&] {
        char line[512];
        while (std::fgets(line, sizeof line, child.out))
            if (std::strstr(line, "HeroAmmo::addAmmo"))
                ++shots;
    });
    bool bPlayed = playPeer(child.pid, PROBE_PLAY_SECONDS);
    kill(child.pid, SIGTERM);
    reader.join();
    child.out = (std::fclose(child.out), nullptr);
    measured::finish(child);
    std::fprintf(stderr, "bench_peer: the peer's probe fired %d shots in %d s\n", shots.load(), PROBE_PLAY_SECONDS);
    return bPlayed && shots.load() > 0;
}

// Our whole game's peak resident memory in MB; negative when it failed.
double oursMb() {
    measured::SharedPresents presents;
    measured::Child child = measured::start({"./tovmira-autoplay", "--seed", "1", "--invulnerable"}, presents, {}, true);
    char line[512];
    bool bEnded = false;
    while (std::fgets(line, sizeof line, child.out))
        bEnded = bEnded || std::strncmp(line, "END ended", 9) == 0;
    child.out = (std::fclose(child.out), nullptr);
    double mb = measured::finish(child);
    return bEnded ? mb : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void spread(const char* what, const std::vector<double>& v) {
    std::fprintf(stderr, "bench_peer: %s median %.1f, from %.1f to %.1f over %zu rounds\n", what, median(v),
                 *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), v.size());
}

} // namespace

int main() {
    if (access(PEER, X_OK) != 0) {
        std::fprintf(stderr, "bench_peer: %s is not installed (scripts/install-deps.sh --bench installs it)\n", PEER);
        return 1;
    }
    // Inherited by both sides, as the game would set it for itself.
    chooseRasteriserThreads();
    if (!peerPlays()) {
        std::fprintf(stderr, "bench_peer: the peer's game did not start or fire under the keys given\n");
        return 1;
    }
    std::vector<double> ours, peer;
    for (int round = 0; round < ROUNDS; ++round) {
        double o = oursMb();
        double p = peerMb();
        if (o < 0 || p < 0) {
            std::fprintf(stderr, "bench_peer: round %d: %s failed\n", round, o < 0 ? "the whole game" : "the peer");
            return 1;
        }
        std::fprintf(stderr, "bench_peer: round %d: peak %.1f MB against the peer's %.1f in %d s of play\n", round, o,
                     p, PEER_PLAY_SECONDS);
        ours.push_back(o);
        peer.push_back(p);
    }
    spread("peer-memory ours (MB)", ours);
    spread("peer-memory chromium-bsu (MB)", peer);
    std::fflush(stderr);
    double o = median(ours), p = median(peer);
    std::printf("BENCH peer-memory ours=%.1f peer=%.1f unit=MB speedup=%.2f\n", o, p, p / o);
    return 0;
}
