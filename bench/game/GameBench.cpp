// The whole game as the autopilot plays it (tovmira-autoplay beside the
// program, every wave to the end, ships that cannot be lost), measured from
// outside: the processor time of every thread of the run (Mesa's renderer
// threads included) over the frames of each wave, and the run's peak
// resident memory. Prints
//   BENCH busiest-wave ours=<ms per frame in the costliest wave> peer=40 ...
//   BENCH game-memory ours=<peak resident MB> peer=150 ...
// 40 ms is one frame at the game's default 25 frames a second; 150 MB the
// memory budget of a whole game. The first wave is left out: its line also
// carries the loader, the intro and the menu. Needs an X display.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr double FRAME_MS = 40.0;
constexpr double MEMORY_MB = 150.0;

// User plus system time of every thread of the process, in milliseconds.
double processorMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold spaces, in brackets.
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 3 .. 13 first, then utime (14) and stime (15).
    for (int i = 3; i <= 13 && fields >> field; ++i) {
    }
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

int main() {
    int out[2];
    if (pipe(out) != 0)
        return 1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // Its remarks on the error stream are not benchmark output.
        int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            dup2(quiet, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execl("./tovmira-autoplay", "tovmira-autoplay", "--seed", "1", "--invulnerable", static_cast<char*>(nullptr));
        std::perror("tovmira-autoplay");
        _exit(127);
    }
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[512];
    double previous = processorMs(pid);
    double busiest = 0;
    int busiestWave = 0;
    bool bEnded = false;
    while (std::fgets(line, sizeof line, lines)) {
        double now = processorMs(pid);
        int wave = 0, frames = 0;
        if (std::sscanf(line, "wave %d system %*d stage %*d frames %d", &wave, &frames) == 2) {
            if (wave > 1 && frames > 0) {
                double perFrame = (now - previous) / frames;
                if (perFrame > busiest) {
                    busiest = perFrame;
                    busiestWave = wave;
                }
            }
            previous = now;
        } else if (std::strncmp(line, "END ended", 9) == 0) {
            bEnded = true;
        }
    }
    std::fclose(lines);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !bEnded ||
        busiest <= 0) {
        std::fprintf(stderr, "bench_game: the run did not reach the end\n");
        return 1;
    }
    double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::fprintf(stderr, "bench_game: the costliest wave was wave %d\n", busiestWave);
    std::fflush(stderr);
    std::printf("BENCH busiest-wave ours=%.3f peer=%.0f unit=ms speedup=%.2f\n", busiest, FRAME_MS, FRAME_MS / busiest);
    std::printf("BENCH game-memory ours=%.1f peer=%.0f unit=MB speedup=%.2f\n", peakMb, MEMORY_MB, MEMORY_MB / peakMb);
    return 0;
}
