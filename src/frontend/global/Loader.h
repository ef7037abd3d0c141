#pragma once
// The first screen of every run: a progress bar on black while the load list
// runs, one step per frame: music, textures, sounds and fonts, then the
// player's settings, the choice of language, the current language and the
// second half of start-up (Global::initPostLoader). Every loaded object is
// registered under a fixed name; the rest of the program reaches resources
// only by those names.
//
// The step counter is process-wide and never reset, so loading happens once
// per run. Steps that do not apply to the configuration (the code-page font
// rows) get no number in either mode, so the count-only call and the real
// steps agree and the bar reaches 1 on the last step. Missing files and
// names are fatal in the loaders. Main thread only, in the tick pass.
//
// While the steps run, the images and sounds of later steps are read from
// the archive and decoded ahead on worker threads (a few files ahead at
// most); each step still makes its object itself, in order, and a file that
// could not be decoded ahead is read at its own step, so its fault is
// reported there as it would be without running ahead.
#include "engine/core/engine/Context.h"
#include "engine/core/storage/ReadAhead.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ProgressBar;
class QelBase;
class Texture;

class Loader : public Context {
public:
    // Counts the steps and puts up the bar ("gui-game-progressBar", frames 0
    // and 1; fatal when not registered).
    Loader();
    ~Loader() override;
    // The children's tick, one load step, and the bar to step / numSteps.
    void tickContents(double time, double dt) override;

    // With bCountOnly: runs nothing, changes nothing, returns the number of
    // steps of this run. Otherwise runs the first step numbered above
    // currentStep and returns its number; once all have run, runs nothing and
    // returns the last number. The last step finishes pLoader.
    static std::int32_t loadStuff(bool bCountOnly, Loader* pLoader);

    // Appends the object to the global object's resource holder and enters
    // it in the resource manager under the name (a name taken twice is fatal).
    static void registerResource(QelBase* object, const std::string& name);
    // The same for a texture, and every frame i under "<name>:<i>".
    static void registerTexture(Texture* texture, const std::string& name);

    // The files the load list reads whatever the language configuration, in
    // its order, each image once (what a measurement of loading compares
    // against).
    struct Files {
        std::vector<std::string> textures;
        std::vector<std::string> sounds;
        std::vector<std::string> music;
    };
    static Files listFiles();

    ProgressBar* pProgressBar = nullptr; // child
    std::int32_t numSteps = 0;
    // Decodes later steps' files while earlier steps run; attached to the
    // file manager from the constructor until the last file step is done.
    std::unique_ptr<ReadAhead> pReadAhead;
    // Worker threads, and how many files they may have decoded and not yet
    // used (bounds the memory running ahead holds).
    static constexpr int READ_AHEAD_THREADS = 2;
    static constexpr int READ_AHEAD_WINDOW = 8;

    // The number of the last step run; 0 at program start.
    static std::int32_t currentStep;
};
