// tovmira-autoplay: runs the whole game, from the loader through the main
// menu, "Save the World", the player selection, every system with its
// scenes, to the end screen and the hall of fame, played by the autopilot.
// It is the real game (engine, screen stack, screens, every frame rendered)
// with two things replaced: the clock (each frame takes 1/25 s; nothing
// sleeps) and the input (the autopilot's keys and clicks). The window counts
// as active throughout.
//
//   tovmira-autoplay [--seed N] [--players 1|2] [--waves N] [--invulnerable]
//                    [--screenshot WAVE FILE.png] [--resident]
//                    [--frame-hashes FILE] [--upload URL [--record FILE]]
//   tovmira-autoplay --version | --help
//
// --waves N stops after wave N; --invulnerable keeps every ship alive (for
// tests; without it the run may end at "game over!"); --screenshot saves the
// frame drawn SCREENSHOT_DELAY frames into wave WAVE as a PNG picture, and
// changes nothing else about the run or its output. One line per wave:
//   wave <n> system <s> stage <t> frames <f> score <p0> <p1> lives <l0> <l1>
//   created <c> killed <k> hash <16 hex digits of the game state>
// then: END <ended|game-over|error> frames <f> hash <h>. A wave that runs
// past 20,000 frames ends the run with an error naming it. Everything it
// writes goes to a scratch data folder of its own, removed at the end; the
// hall-of-fame row the game entered is reported on the error stream.
// --resident adds, after the frame in which each wave starts (the start gives
// the freed heap back to the system, and the wave's enemies are not there
// yet), the line, which comes before that wave's own
//   resident wave <n> <resident> KB
// (KB of 1024 bytes; the line keeps this form for scripts), so that the
// memory of different waves is compared at the same point of each; it
// changes nothing else about the run or its other lines.
// --frame-hashes writes to FILE, for every frame of the run, the line
//   <frame> <16 hex digits of the frame's pixels>
// (the picture read back after the frame was shown), so that two builds can
// be compared frame by frame; it changes nothing else about the run.
// --upload URL ends the game as a lost one ends (after wave N of --waves the
// autopilot gives up), so that the rows it enters are signed as a player's
// are, and then sends the table from the hall of fame to the web server at
// URL through the network wizard and the upload screen (UploadDrive): REPLY
// lines after the END line, or FAILED lines and status 3. --record FILE
// keeps the 864 bytes it sent.
// --version prints the name, the version and the date of the build and ends;
// -h or --help prints the usage on the output and ends.
// Exit status 0 for ended and game-over, 1 for an error, 2 for bad usage, 3
// for a failed network test or upload.
#include "BuildInfo.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/QelRandom.h"
#include "engine/core/engine/SteppedClock.h"
#include "engine/core/storage/Folders.h"
#include "engine/media/graphics/QelGraphics.h"
#include "engine/media/images/MemoryImageFile.h"
#include "frontend/global/FrontEndPaths.h"
#include "frontend/global/WebLinks.h"
#include "frontend/screens/ContextHallOfFame.h"
#include "frontend/stack/ContextManager.h"
#include "game/core/GlobalGame.h"
#include "game/core/ObjectList.h"
#include "game/enemies/Enemy.h"
#include "game/play/Autopilot.h"
#include "game/play/ContextGame.h"
#include "game/play/PlayerData.h"
#include "game/ships/PlayerShip.h"
#include "platform/win32/WinWindow.h"
#include "UploadDrive.h"

#include <png.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int MAX_WAVE_FRAMES = 20000;
// Start-up and the screens after the game are bounded too.
constexpr int MAX_OUTSIDE_FRAMES = 20000;
constexpr int LAST_WAVE = 110;
// Seven seconds into a wave its enemies are in the field.
constexpr int SCREENSHOT_DELAY = 175;

struct Options {
    std::uint32_t seed = 1;
    int players = 1;
    int waves = 0; // 0: all
    bool bInvulnerable = false;
    int screenshotWave = 0; // 0: none
    std::string screenshotFile;
    bool bResident = false;
    std::string frameHashFile; // empty: none
    std::string uploadUrl;     // empty: no upload
    std::string recordFile;    // empty: none
    bool bVersion = false;
    bool bHelp = false;
};

// The usage on the error stream after a bad word (status 2), or on the
// output when asked for (status 0).
int usage(std::FILE* to = stderr, int status = 2) {
    std::fprintf(to, "usage: tovmira-autoplay [--seed N] [--players 1|2] [--waves N] [--invulnerable]"
                     " [--screenshot WAVE FILE.png] [--resident] [--frame-hashes FILE]"
                     " [--upload URL [--record FILE]]\n"
                     "       tovmira-autoplay --version | --help\n");
    return status;
}

bool number(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno || !end || *end || end == text || v < low || v > high)
        return false;
    out = v;
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        long v = 0;
        if (a == "--version") {
            o.bVersion = true;
        } else if (a == "-h" || a == "--help") {
            o.bHelp = true;
        } else if (a == "--invulnerable") {
            o.bInvulnerable = true;
        } else if (a == "--resident") {
            o.bResident = true;
        } else if (a == "--frame-hashes" && i + 1 < argc && *argv[i + 1]) {
            o.frameHashFile = fs::absolute(argv[i + 1]).string();
            ++i;
        } else if (a == "--upload" && i + 1 < argc && *argv[i + 1]) {
            o.uploadUrl = argv[i + 1];
            ++i;
        } else if (a == "--record" && i + 1 < argc && *argv[i + 1]) {
            o.recordFile = fs::absolute(argv[i + 1]).string();
            ++i;
        } else if (a == "--seed" && i + 1 < argc && number(argv[i + 1], 0, 4294967295L, v)) {
            o.seed = static_cast<std::uint32_t>(v);
            ++i;
        } else if (a == "--players" && i + 1 < argc && number(argv[i + 1], 1, 2, v)) {
            o.players = static_cast<int>(v);
            ++i;
        } else if (a == "--waves" && i + 1 < argc && number(argv[i + 1], 1, LAST_WAVE, v)) {
            o.waves = static_cast<int>(v);
            ++i;
        } else if (a == "--screenshot" && i + 2 < argc && number(argv[i + 1], 1, LAST_WAVE, v) && *argv[i + 2]) {
            o.screenshotWave = static_cast<int>(v);
            // The run works in a scratch folder of its own.
            o.screenshotFile = fs::absolute(argv[i + 2]).string();
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// Options that are each well formed but ask for what the run cannot do; the
// reason on the error stream and false when they do.
bool consistent(const Options& o) {
    if (o.screenshotWave > 0 && o.waves > 0 && o.screenshotWave > o.waves) {
        std::fprintf(stderr,
                     "tovmira-autoplay: --screenshot %d is after the last wave of --waves %d: nothing would be saved\n",
                     o.screenshotWave, o.waves);
        return false;
    }
    if (!o.recordFile.empty() && o.uploadUrl.empty()) {
        std::fprintf(stderr, "tovmira-autoplay: --record keeps the record --upload sends, and there is no --upload\n");
        return false;
    }
    if (o.uploadUrl.empty())
        return true;
    // The game would quietly use its default server in place of another
    // kind of address (WebLinks), and the run would send there.
    if (!WebLinks::isSafeLinkBase(o.uploadUrl)) {
        std::fprintf(stderr, "tovmira-autoplay: --upload needs an http:// or https:// address\n");
        return false;
    }
    // The rows are signed as played without cheats, and ships that cannot be
    // lost would also never let a game of --waves end.
    if (o.bInvulnerable) {
        std::fprintf(stderr, "tovmira-autoplay: --upload cannot go with --invulnerable: the rows it sends are signed"
                             " as a player's, won with ships that can be lost\n");
        return false;
    }
    return true;
}

// FNV-1a over the bytes of each value fed.
struct StateHash {
    std::uint64_t h = 14695981039346656037ull;
    template <class T>
    void feed(const T& v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        for (size_t i = 0; i < sizeof v; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
};

template <class F>
void eachLive(ObjectList* list, F f) {
    if (!list)
        return;
    for (BasicLink* l = list->first; l; l = l->next)
        if (!l->bDead)
            f(static_cast<QelBase*>(l));
}

// This process's resident memory in kB, or -1 when it cannot be read.
long residentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

int countLive(ObjectList* list) {
    int n = 0;
    eachLive(list, [&](QelBase*) { ++n; });
    return n;
}

std::uint64_t hashState(ContextGame* play, int frames) {
    StateHash s;
    s.feed(frames);
    s.feed(qelRandState());
    if (!play)
        return s.h;
    s.feed(play->wave);
    s.feed(play->stage);
    s.feed(play->system);
    s.feed(play->state);
    for (PlayerData* p : play->pPlayerData) {
        s.feed(p->state);
        s.feed(p->score);
        s.feed(p->lives);
        s.feed(p->bombs);
        s.feed(p->coins);
        s.feed(p->food);
        if (p->pShip) {
            s.feed(p->pShip->x);
            s.feed(p->pShip->y);
        }
    }
    eachLive(play->pEnemies, [&](QelBase* object) {
        auto* enemy = static_cast<Enemy*>(object);
        s.feed(enemy->SpriteObject::x);
        s.feed(enemy->SpriteObject::y);
        s.feed(enemy->hitPoints);
    });
    s.feed(countLive(play->pEnemyShots));
    s.feed(countLive(play->pPlayerShots));
    s.feed(countLive(play->pPickups));
    return s.h;
}

// The frame last drawn, written as a PNG picture; false when it could not
// be read back or written.
bool saveFrame(const std::string& file) {
    bool bOk = false;
    std::unique_ptr<MemoryImageFile> image(qel->pQelGraphics->grabBackBuffer(&bOk));
    if (!bOk)
        return false;
    // The pixels are 32-bit words 0xAARRGGBB; the picture keeps their colour.
    const std::size_t count = static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height);
    std::vector<unsigned char> rgb(count * 3);
    const std::uint32_t* pixels = reinterpret_cast<const std::uint32_t*>(image->pImageData);
    for (std::size_t i = 0; i < count; ++i) {
        rgb[i * 3] = static_cast<unsigned char>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(pixels[i]);
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image->width);
    png.height = static_cast<png_uint_32>(image->height);
    png.format = PNG_FORMAT_RGB;
    bool bWritten = png_image_write_to_file(&png, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return bWritten;
}

// The hash of the frame last drawn; false when it could not be read back.
bool hashFrame(std::uint64_t& out) {
    bool bOk = false;
    std::unique_ptr<MemoryImageFile> image(qel->pQelGraphics->grabBackBuffer(&bOk));
    if (!bOk)
        return false;
    StateHash s;
    const std::size_t count = static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height);
    const std::uint32_t* pixels = reinterpret_cast<const std::uint32_t*>(image->pImageData);
    for (std::size_t i = 0; i < count; ++i)
        s.feed(pixels[i]);
    out = s.h;
    return true;
}

// The scratch folder the program runs in: the static configuration and the
// data archive from beside this tool, and a data folder of its own with a
// 640 x 480 window, English, one named player, and the web server to upload
// to when there is one.
fs::path makeScratch(const Options& o) {
    std::string pattern = (fs::temp_directory_path() / "tovmira-autoplay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "tovmira-autoplay: no scratch folder in %s: %s\n",
                     fs::temp_directory_path().c_str(), std::strerror(errno));
        return {};
    }
    fs::path scratch = pattern;
    fs::path bin = getProgramDirectory();
    std::error_code failed;
    fs::create_directories(scratch / "data" / "2.90", failed);
    if (!failed)
        fs::copy_file(bin / "Tovmira.cfg.static", scratch / "Tovmira.cfg.static", failed);
    if (!failed)
        fs::create_symlink(bin / "Tovmira.dat", scratch / "Tovmira.dat", failed);
    // A tree built without the game's data (only the benchmarks, say) has
    // no configuration or archive beside the tool.
    if (!failed && !fs::exists(bin / "Tovmira.dat"))
        failed = std::make_error_code(std::errc::no_such_file_or_directory);
    if (failed) {
        std::fprintf(stderr, "tovmira-autoplay: cannot set up a game from %s: %s\n", bin.c_str(),
                     failed.message().c_str());
        fs::remove_all(scratch, failed);
        return {};
    }
    std::ofstream config(scratch / "data" / "2.90" / "Tovmira.cfg", std::ios::binary);
    config << "[QelGraphics]\nbFullScreen=No\nscreenWidth=640\nscreenHeight=480\n[Qel]\ndefaultLanguage=0\n";
    // The address holds no byte at or below the space (consistent), so it
    // stays one value on one line.
    if (!o.uploadUrl.empty())
        config << "[Global]\nwebServer=" << o.uploadUrl << "\n";
    return scratch;
}

class Run {
public:
    explicit Run(const Options& o) : options(o), pilot(o.players) {
        if (!o.frameHashFile.empty())
            frameHashes = std::fopen(o.frameHashFile.c_str(), "w");
    }
    ~Run() {
        if (frameHashes)
            std::fclose(frameHashes);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    // False when the frame hashes were asked for and cannot be written.
    bool ready() const { return options.frameHashFile.empty() || frameHashes; }

    // One frame of the game and what it did; false once the run is over.
    bool step() {
        pumpWindowEvents();
        qel->bWindowActive = true;
        if (upload && !driveUpload())
            return false;
        pilot.drive();
        qel->frame(global->contextManager);
        ++frames;
        if (frameHashes) {
            std::uint64_t h = 0;
            if (!hashFrame(h)) {
                std::fprintf(stderr, "tovmira-autoplay: frame %d could not be read back\n", frames);
                end("error");
                return false;
            }
            std::fprintf(frameHashes, "%d %016" PRIx64 "\n", frames, h);
        }
        // After the game only the upload's screens are watched.
        if (upload)
            return true;
        auto* play = static_cast<ContextGame*>(gameGlobal()->pGame);
        return play ? watchGame(play) : watchOutside();
    }

    void end(const char* how) {
        auto* play = static_cast<ContextGame*>(gameGlobal()->pGame);
        std::printf("END %s frames %d hash %016" PRIx64 "\n", how, frames, hashState(play, frames));
        std::fflush(stdout);
        outcome = how;
    }

    const char* outcome = nullptr;
    UploadDrive::Outcome uploadOutcome = UploadDrive::Outcome::Running;

private:
    // The game is over in the hall of fame: the END line, then the upload
    // when one was asked for. False when the run ends here.
    bool reachedHallOfFame() {
        end(bGameOver ? "game-over" : "ended");
        if (options.uploadUrl.empty())
            return false;
        upload = std::make_unique<UploadDrive>(pilot, options.recordFile);
        return true;
    }

    bool driveUpload() {
        uploadOutcome = upload->step();
        return uploadOutcome == UploadDrive::Outcome::Running;
    }

    bool watchGame(ContextGame* play) {
        outsideFrames = 0;
        if (play->wave != wave) {
            if (wave > 0 && !waveLine(play))
                return false;
            wave = play->wave;
            waveFrames = 0;
            madeBefore = Enemy::made;
        }
        ++waveFrames;
        // The wave starts as the game enters its announcement.
        bool bStarted = play->state == ContextGame::ANNOUNCE && lastState != ContextGame::ANNOUNCE;
        lastState = play->state;
        // The waves an upload's autopilot gives up have no lines.
        if (bStarted && options.bResident && (options.waves == 0 || wave <= options.waves)) {
            std::printf("resident wave %d %ld KB\n", wave, residentKb());
            std::fflush(stdout);
        }
        if (wave == options.screenshotWave && waveFrames == SCREENSHOT_DELAY) {
            if (saveFrame(options.screenshotFile)) {
                std::fprintf(stderr, "tovmira-autoplay: wave %d frame saved to %s\n", wave,
                             options.screenshotFile.c_str());
            } else {
                std::fprintf(stderr, "tovmira-autoplay: could not save the frame to %s\n",
                             options.screenshotFile.c_str());
                end("error");
                return false;
            }
        }
        if (play->state == ContextGame::GAME_OVER)
            bGameOver = true;
        if (play->state == ContextGame::END_OF_GAME && !bGameEnded) {
            bGameEnded = true;
            if (!waveLine(play))
                return false;
        }
        // The end screen waits for a press; one that never arrives (a window
        // without the focus reads no keys) must not hold the run for ever.
        if (waveFrames > MAX_WAVE_FRAMES) {
            std::fprintf(stderr, "tovmira-autoplay: %s %d ran past %d frames\n", bGameEnded ? "the end after wave" : "wave",
                         wave, MAX_WAVE_FRAMES);
            end("error");
            return false;
        }
        // The hall of fame comes after the end screen.
        if (bGameEnded && dynamic_cast<ContextHallOfFame*>(global->contextManager->getTopContext()))
            return reachedHallOfFame();
        return true;
    }

    bool watchOutside() {
        if (++outsideFrames > MAX_OUTSIDE_FRAMES) {
            std::fprintf(stderr, "tovmira-autoplay: no game after %d frames\n", MAX_OUTSIDE_FRAMES);
            end("error");
            return false;
        }
        if (bGameEnded && dynamic_cast<ContextHallOfFame*>(global->contextManager->getTopContext()))
            return reachedHallOfFame();
        return true;
    }

    // The line of the wave that has just ended; false when the run stops here.
    // An upload needs the game to end in the hall of fame: after the last
    // wave asked for the autopilot gives up, and the waves it then loses
    // have no lines.
    bool waveLine(ContextGame* play) {
        if (options.waves > 0 && wave > options.waves)
            return true;
        PlayerData* p0 = play->pPlayerData[0];
        PlayerData* p1 = play->pPlayerData[1];
        int killed = p0->killsThisWave + p1->killsThisWave;
        int created = Enemy::made - madeBefore;
        int system = (wave - 1) / 10;
        int stage = (wave - 1) % 10;
        std::printf("wave %d system %d stage %d frames %d score %d %d lives %d %d created %d killed %d hash %016" PRIx64
                    "\n",
                    wave, system, stage, waveFrames, p0->score, p1->score, p0->livesLeft(), p1->livesLeft(), created,
                    killed, hashState(play, frames));
        std::fflush(stdout);
        if (options.waves > 0 && wave >= options.waves) {
            if (!options.uploadUrl.empty()) {
                pilot.bGiveUp = true;
                return true;
            }
            end("ended");
            return false;
        }
        return true;
    }

    Options options;
    Autopilot pilot;
    std::unique_ptr<UploadDrive> upload; // from the hall of fame on, with --upload
    std::FILE* frameHashes = nullptr;
    int frames = 0;
    int wave = 0;
    int waveFrames = 0;
    int outsideFrames = 0;
    int madeBefore = 0;
    int lastState = -1;
    bool bGameOver = false;
    bool bGameEnded = false;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    if (options.bHelp)
        return usage(stdout, 0);
    if (options.bVersion) {
        std::printf("tovmira-autoplay %s (built %s)\n", buildinfo::VERSION, buildinfo::BUILD_DATE);
        return 0;
    }
    if (!consistent(options))
        return 2;

    fs::path scratch = makeScratch(options);
    if (scratch.empty())
        return 1;
    setenv("U3_APP_DATA_PATH", (scratch / "data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TOV_NO_DIALOGS", "1", 0);
    fs::current_path(scratch);

    SteppedClock::install(1.0 / 25);
    HWND hWnd = createMainWindow("Tovmira", 640, 480);
    if (!hWnd) {
        std::fprintf(stderr, "tovmira-autoplay: no window: %s\n", getWindowError());
        fs::remove_all(scratch);
        return 1;
    }
    ShowWindow(hWnd, SW_SHOWNORMAL);
    for (int i = 0; i < 1000 && GetForegroundWindow() != hWnd; ++i)
        pumpWindowEvents();

    qel = new Qel(nullptr, hWnd, frontEndApplication());
    qelSrand(options.seed);
    auto* game = new GlobalGame();
    global = game;
    if (game->profiles.countProfiles() == 0)
        game->profiles.addProfile("Autopilot");
    PlayerData::bInvulnerable = options.bInvulnerable;
    game->initPreLoader();

    Run run(options);
    if (!run.ready()) {
        std::fprintf(stderr, "tovmira-autoplay: cannot write %s\n", options.frameHashFile.c_str());
        run.end("error");
    } else {
        while (run.step()) {
        }
    }

    int slot = game->profiles.highlightSlot;
    if (slot >= 0)
        std::fprintf(stderr, "tovmira-autoplay: hall of fame row %d\n", slot);
    else
        std::fprintf(stderr, "tovmira-autoplay: hall of fame row none\n");
    int status = std::strcmp(run.outcome, "error") == 0 ? 1 : 0;
    if (run.uploadOutcome == UploadDrive::Outcome::Failed)
        status = 3;
    else if (run.uploadOutcome == UploadDrive::Outcome::Error)
        status = 1;

    delete global;
    global = nullptr;
    delete qel;
    qel = nullptr;
    destroyMainWindow(hWnd);
    SteppedClock::uninstall();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(scratch);
    return status;
}
