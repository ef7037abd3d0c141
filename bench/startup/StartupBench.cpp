// Start-up: the real program, from exec to the frame in which the loader has
// finished start-up (its log line), with a language stored so that no
// question is asked; against a plain loop that reads and decodes every
// texture and sound sample of the load list and reads its music, once.
// Prints one line:
//   BENCH startup ours=<s> peer=<s> unit=s speedup=<peer/ours>
// Run from the program's folder (build/bin), on a display.
#include "engine/core/FileManager.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/Qel.h"
#include "engine/media/MemoryImageFile.h"
#include "frontend/global/Loader.h"
#include "platform/bass/OggDecoder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int ROUNDS = 3;
constexpr const char* DONE_LINE = "Global initialization complete";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One start of the program in a data folder of its own; the seconds until
// the loader's last step has run, or a negative value when it never did.
double timeStart(const fs::path& home) {
    fs::remove_all(home);
    fs::path data = home / "Drovane" / "Tovmira" / "2.90";
    fs::create_directories(data);
    std::ofstream(data / "Tovmira.cfg") << "[Qel]\r\ndefaultLanguage=0\r\n";
    fs::path log = data / "Tovmira.log";

    Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        setenv("TOV_NO_DIALOGS", "1", 1);
        execl("./tovmira", "./tovmira", static_cast<char*>(nullptr));
        _exit(127);
    }
    double seconds = -1;
    while (Clock::now() - start < std::chrono::seconds(60)) {
        if (readFile(log).find(DONE_LINE) != std::string::npos) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return seconds;
}

// Reads and decodes what the load list loads, through the engine's own file
// manager over the same archive.
double timeDecoding() {
    Qel engine{QelWithoutServices{}};
    engine.pFileManager = new FileManager();
    engine.pFileManager->useWad("./Tovmira.dat");
    Loader::Files files = Loader::listFiles();

    Clock::time_point start = Clock::now();
    std::size_t pixels = 0, samples = 0, bytes = 0;
    for (const std::string& name : files.textures) {
        MemoryImageFile image(name);
        pixels += static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    }
    for (const std::string& name : files.sounds) {
        MemoryFile file(name);
        OggDecoder decoder;
        std::vector<float> out;
        if (decoder.open(file.pData.get(), static_cast<std::size_t>(file.size)) && decoder.decodeAll(out))
            samples += out.size();
    }
    for (const std::string& name : files.music) {
        MemoryFile file(name);
        bytes += static_cast<std::size_t>(file.size);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (pixels == 0 || samples == 0 || bytes == 0)
        std::fprintf(stderr, "startup: nothing decoded\n");
    delete engine.pFileManager;
    engine.pFileManager = nullptr;
    qel = nullptr;
    return seconds;
}

} // namespace

int main() {
    fs::path home = fs::temp_directory_path() / ("tovmira-bench-startup-" + std::to_string(getpid()));
    double ours = 1e9;
    for (int i = 0; i < ROUNDS; ++i) {
        double t = timeStart(home);
        if (t < 0) {
            std::fprintf(stderr, "startup: the program did not finish loading\n");
            fs::remove_all(home);
            return 1;
        }
        ours = std::min(ours, t);
    }
    fs::remove_all(home);
    double peer = 1e9;
    for (int i = 0; i < ROUNDS; ++i)
        peer = std::min(peer, timeDecoding());
    std::printf("BENCH startup ours=%.3f peer=%.3f unit=s speedup=%.2f\n", ours, peer, peer / ours);
    return 0;
}
