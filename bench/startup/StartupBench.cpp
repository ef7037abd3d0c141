// Start-up: the real program, from exec to the first frame it presents after
// its loader has finished (the loader's last log line is in the log before
// that present), with a language and a 640 x 480 window stored so that no
// question is asked and both programs draw the same number of pixels. The
// peer is the floor program (bench/floor) in its start-up mode: a window with
// a GL 3.3 core context and the audio device, every file of the same load
// list read from the same archive and decoded with the plain libraries, each
// texture uploaded at the game's size, one frame presented per load step of
// the game, paced as the game's loader is, then one more; timed from exec to
// that last present. Both are timed by their presents, counted by the same
// preloaded counter, in interleaved rounds; the best round of each counts.
// Prints one line:
//   BENCH startup ours=<s> peer=<s> unit=s speedup=<peer/ours>
// Run from the program's folder (build/bin), on a display.
#include "../floor/Measured.h"
#include "frontend/global/Loader.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int ROUNDS = 3;
constexpr const char* DONE_LINE = "Global initialization complete";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Start {
    double seconds = -1;
    int presents = 0; // the present that counted, numbered from 1
};

// One start of the program in a data folder of its own.
Start timeOurs(const fs::path& home) {
    fs::remove_all(home);
    fs::path data = home / "Drovane" / "Tovmira" / "2.90";
    fs::create_directories(data);
    // In a 640 x 480 window, as the floor program and the game benchmark run.
    std::ofstream(data / "Tovmira.cfg")
        << "[QelGraphics]\r\nbFullScreen=No\r\nscreenWidth=640\r\nscreenHeight=480\r\n[Qel]\r\ndefaultLanguage=0\r\n";
    fs::path log = data / "Tovmira.log";

    measured::SharedPresents presents;
    measured::Child child = measured::start(
        {"./tovmira"}, presents,
        {{"XDG_DATA_HOME", home.string()}, {"TOV_NO_DIALOGS", "1"}, {"TOV_PRESENT_WATCH", log.string()}}, false);
    Start result;
    std::int64_t doneBytes = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (doneBytes < 0) {
            std::string text = readFile(log);
            std::size_t at = text.find(DONE_LINE);
            std::size_t end = at == std::string::npos ? at : text.find('\n', at);
            if (end != std::string::npos)
                doneBytes = static_cast<std::int64_t>(end + 1);
        }
        if (doneBytes >= 0) {
            std::uint64_t n = std::min<std::uint64_t>(presents.log->presents.load(), PresentLog::KEPT);
            for (std::uint64_t i = 0; i < n; ++i)
                if (presents.log->watchedBytes[i].load() >= doneBytes) {
                    result.seconds = static_cast<double>(presents.log->timeNs[i].load() - child.startNs) / 1e9;
                    result.presents = static_cast<int>(i + 1);
                    break;
                }
            if (result.presents > 0)
                break;
        }
        int status = 0;
        if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
            child.pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        waitpid(child.pid, nullptr, 0);
    }
    return result;
}

// One start of the floor program presenting as many frames as the game did.
double timePeer(const std::string& list, int frames) {
    measured::SharedPresents presents;
    measured::Child child =
        measured::start({measured::ownFolder() + "/tovmira-floor", "startup", list, std::to_string(frames)}, presents,
                        {}, false);
    if (measured::finish(child) < 0)
        return -1;
    std::uint64_t n = std::min<std::uint64_t>(presents.log->presents.load(), PresentLog::KEPT);
    if (n == 0)
        return -1;
    return static_cast<double>(presents.log->timeNs[n - 1].load() - child.startNs) / 1e9;
}

} // namespace

int main() {
    Loader::Files files = Loader::listFiles();
    std::string list = measured::writeList(files.textures, files.sounds, files.music);
    fs::path home = fs::temp_directory_path() / ("tovmira-bench-startup-" + std::to_string(getpid()));
    double ours = 1e9, peer = 1e9;
    int frames = 0;
    for (int i = 0; i < ROUNDS; ++i) {
        Start s = timeOurs(home);
        if (s.seconds < 0) {
            std::fprintf(stderr, "startup: the program did not finish loading\n");
            fs::remove_all(home);
            fs::remove(list);
            return 1;
        }
        ours = std::min(ours, s.seconds);
        frames = s.presents;
        double p = timePeer(list, frames);
        if (p < 0) {
            std::fprintf(stderr, "startup: the floor program failed\n");
            fs::remove_all(home);
            fs::remove(list);
            return 1;
        }
        peer = std::min(peer, p);
        std::fprintf(stderr, "startup: round %d ours %.3f s (present %d) peer %.3f s\n", i + 1, s.seconds, s.presents, p);
    }
    fs::remove_all(home);
    fs::remove(list);
    std::printf("BENCH startup ours=%.3f peer=%.3f unit=s speedup=%.2f\n", ours, peer, peer / ours);
    return 0;
}
