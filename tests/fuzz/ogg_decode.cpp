// Ogg data over arbitrary bytes, through each way the game decodes it: the
// decoder itself (read in pieces, rewound, read whole), a sound effect
// loaded whole, and a music stream played and decoded ahead. Data the
// decoder refuses makes a sound or stream fatal (accepted here); data it
// takes decodes within what its header declares.
#include "FatalRefusal.h"
#include "ScratchFolder.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/engine/TimeKeeper.h"
#include "engine/core/storage/FileManager.h"
#include "engine/media/audio/QelAudio.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundStream.h"
#include "platform/bass/Bass.h"
#include "platform/bass/OggDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string soundPath;

// Decoding stops here: a short file may declare hours of sound, which is
// the decoder's to produce, not a fault.
constexpr long MAX_FRAMES = 1 << 20;

void decodeDirectly(const std::uint8_t* data, std::size_t size) {
    OggDecoder decoder;
    if (!decoder.open(data, size))
        return;
    if (decoder.channels() < 1 || decoder.rate() < 1)
        __builtin_trap(); // an opened stream always says how to play it
    std::vector<float> piece(static_cast<std::size_t>(decoder.channels()) * 1024);
    long frames = 0;
    for (long got; frames < MAX_FRAMES && (got = decoder.read(piece.data(), 1024)) != 0; frames += got) {
        if (got > 1024)
            __builtin_trap();
        if (got < 0)
            break;
    }
    if (decoder.rewind()) {
        long again = 0;
        for (long got; again < 4096 && (got = decoder.read(piece.data(), 1024)) > 0; again += got) {
        }
    }
}

void playThroughEngine(bool bLoop) {
    endsFatally([&] {
        Sound sound(soundPath, bLoop, 2);
        if (sound.info.chans < 1 || sound.info.freq < 1)
            __builtin_trap();
        sound.play();
        // The game's sounds live until the mixer closes, so a sound leaves
        // its sample behind; here it would fill the mixer's table.
        BASS_SampleFree(sound.pSample);
    });
    endsFatally([&] {
        SoundStream music(soundPath, bLoop);
        music.play();
        BASS_Update(50);
        music.setVolume(0.0f, 0.0);
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Sounds are made only while an output is open; the dummy one needs no card.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    soundPath = scratchFolder() + "/fuzz.ogg";
    auto* engine = new Qel(QelWithoutServices{});
    engine->pConfig = new MemoryIniFile("");
    engine->pFileManager = new FileManager(false, false);
    engine->pTimeKeeper = new TimeKeeper(); // a sound's replay interval
    engine->pQelAudio = new QelAudio();
    if (engine->pQelAudio->bMute)
        std::abort(); // every sound would be skipped
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (64u << 10))
        return 0;
    decodeDirectly(data, size);
    FILE* f = std::fopen(soundPath.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    playThroughEngine(data[size - 1] & 1);
    return 0;
}
