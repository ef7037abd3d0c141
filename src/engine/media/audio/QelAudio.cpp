/*
 * Opens the BASS library for the run, logs what the sound device offers, and steers one piece of
 * music at a time. The constructor tries the real devices in turn and falls back to the no-sound
 * device, so later calls find an initialized library even when muted. playMusic(), stopMusic() and
 * fadeMusic() share pMusic, the current stream, which this code never deletes. The engine object
 * and its configuration must exist before construction and still be there at destruction.
 */
#include "engine/media/audio/QelAudio.h"

#include "engine/core/config/MemoryIniFile.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/objects/ClassInfo.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/ErrorManager.h"
#include "engine/core/storage/Logger.h"
#include "engine/media/audio/SoundStream.h"
#include "platform/bass/Bass.h"

namespace {
constexpr const char* SECTION = "QelAudio";

struct ErrorName {
    int code;
    const char* name;
};
// findErrorName() searches this from the top. A code that is not listed gives null, and each
// caller decides what that means.
constexpr ErrorName ERROR_NAMES[] = {
    {BASS_OK, "BASS_OK"},
    {BASS_ERROR_MEM, "BASS_ERROR_MEM"},
    {BASS_ERROR_FILEOPEN, "BASS_ERROR_FILEOPEN"},
    {BASS_ERROR_DRIVER, "BASS_ERROR_DRIVER"},
    {BASS_ERROR_BUFLOST, "BASS_ERROR_BUFLOST"},
    {BASS_ERROR_HANDLE, "BASS_ERROR_HANDLE"},
    {BASS_ERROR_FORMAT, "BASS_ERROR_FORMAT"},
    {BASS_ERROR_POSITION, "BASS_ERROR_POSITION"},
    {BASS_ERROR_INIT, "BASS_ERROR_INIT"},
    {BASS_ERROR_START, "BASS_ERROR_START"},
    {BASS_ERROR_ALREADY, "BASS_ERROR_ALREADY"},
    {BASS_ERROR_NOCHAN, "BASS_ERROR_NOCHAN"},
    {BASS_ERROR_ILLTYPE, "BASS_ERROR_ILLTYPE"},
    {BASS_ERROR_ILLPARAM, "BASS_ERROR_ILLPARAM"},
    {BASS_ERROR_NO3D, "BASS_ERROR_NO3D"},
    {BASS_ERROR_NOEAX, "BASS_ERROR_NOEAX"},
    {BASS_ERROR_DEVICE, "BASS_ERROR_DEVICE"},
    {BASS_ERROR_NOPLAY, "BASS_ERROR_NOPLAY"},
    {BASS_ERROR_FREQ, "BASS_ERROR_FREQ"},
    {BASS_ERROR_NOTFILE, "BASS_ERROR_NOTFILE"},
    {BASS_ERROR_NOHW, "BASS_ERROR_NOHW"},
    {BASS_ERROR_EMPTY, "BASS_ERROR_EMPTY"},
    {BASS_ERROR_NONET, "BASS_ERROR_NONET"},
    {BASS_ERROR_CREATE, "BASS_ERROR_CREATE"},
    {BASS_ERROR_NOFX, "BASS_ERROR_NOFX"},
    {BASS_ERROR_NOTAVAIL, "BASS_ERROR_NOTAVAIL"},
    {BASS_ERROR_DECODE, "BASS_ERROR_DECODE"},
    {BASS_ERROR_DX, "BASS_ERROR_DX"},
    {BASS_ERROR_TIMEOUT, "BASS_ERROR_TIMEOUT"},
    {BASS_ERROR_FILEFORM, "BASS_ERROR_FILEFORM"},
    {BASS_ERROR_SPEAKER, "BASS_ERROR_SPEAKER"},
    {BASS_ERROR_VERSION, "BASS_ERROR_VERSION"},
    {BASS_ERROR_CODEC, "BASS_ERROR_CODEC"},
    {BASS_ERROR_ENDED, "BASS_ERROR_ENDED"},
    {BASS_ERROR_UNKNOWN, "BASS_ERROR_UNKNOWN"},
};

struct CapsName {
    unsigned flag;
    const char* name;
};
// Each name brings its own leading space, so dumpInfo() can join them by plain appending.
constexpr CapsName CAPS_NAMES[] = {
    {DSCAPS_CONTINUOUSRATE, " DSCAPS_CONTINUOUSRATE"}, {DSCAPS_EMULDRIVER, " DSCAPS_EMULDRIVER"},
    {DSCAPS_CERTIFIED, " DSCAPS_CERTIFIED"},           {DSCAPS_SECONDARYMONO, " DSCAPS_SECONDARYMONO"},
    {DSCAPS_SECONDARYSTEREO, " DSCAPS_SECONDARYSTEREO"}, {DSCAPS_SECONDARY8BIT, " DSCAPS_SECONDARY8BIT"},
    {DSCAPS_SECONDARY16BIT, " DSCAPS_SECONDARY16BIT"},
};

} // namespace

QEL_REGISTER_ROOT_CLASS(QelAudio, nullptr)

namespace {
// Puts the constructor's lines under one function name in the log.
void logLine(const std::string& message) { logEvent("QelAudio::QelAudio", message); }

// The name of a known code, else null.
const char* findErrorName(int code) {
    for (const ErrorName& e : ERROR_NAMES)
        if (e.code == code)
            return e.name;
    return nullptr;
}
} // namespace

// Accepts any code: an unlisted 999 becomes "unknown error 999". getBASSErrorString() treats the
// same case as an error, so this is the one to use where the run should go on.
std::string QelAudio::describeBASSError(int code) {
    if (const char* name = findErrorName(code))
        return name;
    return format("unknown error %d", code);
}

// Gives a clause to follow the caller's own words, hence the lower-case start and the missing full
// stop.
std::string QelAudio::explainLoadFailure(int code) {
    switch (code) {
    case BASS_ERROR_FILEFORM:
        return "it is damaged or not Ogg Vorbis data";
    case BASS_ERROR_FORMAT:
        return "its sample format is not supported";
    case BASS_ERROR_MEM:
        return "there is not enough memory for it";
    default:
        return "the audio library reports " + describeBASSError(code);
    }
}

QelAudio::QelAudio() {
    logLine("Starting...");

    MemoryIniFile* config = qel->pConfig;
    bMute = config->getBool(SECTION, "bMute", false);
    frequency = config->getRangedInt(SECTION, "frequency");
    config->getRangedInt(SECTION, "channels");

    logLine(format("Using BASS version %08x", BASS_GetVersion()));
    logLine("Available audio devices: ");
    logLine("-1.  (default device)");
    int count = 0;
    BASS_DEVICEINFO info{};
    // The call fails for the first number past the last device, so count ends as the number of
    // devices, with the no-sound device 0 included. The opening loop below uses it as its limit.
    while (BASS_GetDeviceInfo(static_cast<DWORD>(count), &info)) {
        // Missing texts are replaced because a null pointer must not reach %s.
        logLine(format("%d.  %s (driver=%s) flags=%s %s %s", count, info.name ? info.name : "none",
                       info.driver ? info.driver : "none", (info.flags & BASS_DEVICE_ENABLED) ? "ENABLED" : "",
                       (info.flags & BASS_DEVICE_DEFAULT) ? "DEFAULT" : "",
                       (info.flags & BASS_DEVICE_INIT) ? "INIT" : ""));
        ++count;
    }

    bool opened = false;
    if (bMute) {
        logLine("Sound has been muted.");
    } else {
        logLine(format("Creating audio: %d Hz.", frequency));
        // Starts with the default device and stops at the first that opens. With a count of 3 the
        // order is -1, 1, 2; with a count of 0 the default is still tried.
        for (int device = -1; device < count && !opened; ++device) {
            if (device == 0)
                continue; // the no-sound device is the muted fall-back
            logLine(format("Attempting to initialize device %d...", device));
            if (BASS_Init(device, static_cast<DWORD>(frequency), BASS_DEVICE_3D, qel->hWindowHandle, nullptr)) {
                logLine("...success!");
                opened = true;
            } else {
                // The code is fetched right after the failed call, because BASS keeps only the
                // result of the latest one.
                logLine(format("... failed with '%s'", describeBASSError(BASS_ErrorGetCode()).c_str()));
            }
        }
        if (!opened)
            bMute = true; // for this run only: the configuration keeps its value
    }
    // Reached both when the configuration mutes the sound and when no device opened. No further
    // fall-back follows, so a failure here goes to the error macro.
    if (!opened) {
        logLine("Attempting to initialize device 0 (mute)...");
        if (!BASS_Init(0, static_cast<DWORD>(frequency), BASS_DEVICE_3D, qel->hWindowHandle, nullptr))
            QEL_STATEMENT_FAILED(getBASSErrorString(BASS_ErrorGetCode()),
                                 "BASS_Init(0,frequency,BASS_DEVICE_3D,qel->hWindowHandle,NULL)", "QelAudio::QelAudio");
    }
    // Has to follow a successful BASS_Init, since BASS_GetInfo describes the initialized device.
    dumpInfo();
    logLine("Started.");
}

QelAudio::~QelAudio() {
    // The frequency alone is written back. A mute forced by failing devices is not, so the next
    // run tries them again.
    qel->pConfig->setInt(SECTION, "frequency", frequency);
    // This also frees the device's streams, so a SoundStream that outlives this object holds a
    // handle BASS no longer knows.
    BASS_Free();
}

// The path for an unknown code has no return value, so ErrorManager::error() must not come back.
// It shows the code in hexadecimal: 999 appears as 000003e7.
std::string QelAudio::getBASSErrorString(int code) {
    if (const char* name = findErrorName(code))
        return name;
    ErrorManager::error("Error: %s\n Function: %s()\n File: %s\n Line: %d",
                        format("Unknown BASS error: %08x", static_cast<unsigned>(code)).c_str(),
                        "QelAudio::getBASSErrorString", ErrorManager::location(__FILE__).c_str(), __LINE__);
}

void QelAudio::dumpInfo() {
    // Zeroed first, so that a failed query logs zeros and not leftover memory.
    BASS_INFO info{};
    BASS_GetInfo(&info);
    Logger* log = qel->pLogger;
    if (!log)
        return;
    std::string set, clear;
    // Sorts each name into one of two lists. If DSCAPS_CERTIFIED is the only flag set, it goes to
    // set and the other six names go to clear.
    for (const CapsName& c : CAPS_NAMES)
        (info.flags & c.flag ? set : clear) += c.name;
    log->log("\t%s:%s", "info.flags", set.c_str());
    if (!clear.empty())
        log->log("\t%s %s", "(unsupported)", clear.c_str());
    log->log("\t%s: %u", "info.hwsize", info.hwsize);
    log->log("\t%s: %u", "info.hwfree", info.hwfree);
    log->log("\t%s: %u", "info.freesam", info.freesam);
    log->log("\t%s: %u", "info.free3d", info.free3d);
    log->log("\t%s: %u", "info.minrate", info.minrate);
    log->log("\t%s: %u", "info.maxrate", info.maxrate);
    log->log("\tinfo.eax: %s", info.eax ? "true" : "false");
    log->log("\t%s: %u", "info.minbuf", info.minbuf);
    log->log("\t%s: %u", "info.dsver", info.dsver);
    log->log("\t%s: %u", "info.latency", info.latency);
    log->log("\t%s: %u", "info.initflags", info.initflags);
    log->log("\t%s: %u", "info.speakers", info.speakers);
}

void QelAudio::setVolume(float volume) {
    // BASS counts these volumes from 0 to 10000, so 0.25 becomes 2500. The value is clamped first
    // because converting a negative float to an unsigned type is undefined.
    DWORD v = static_cast<DWORD>(clampUnit(volume) * 10000);
    // BASS has separate global volumes for MOD music, streams and samples; the one for samples is
    // not changed here.
    BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, v);
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, v);
}

void QelAudio::playMusic(SoundStream* pStream) {
    // Asking for the current music again lets it play on without a restart.
    if (pStream == pMusic)
        return;
    // The old stream is still used here, so it must exist until another takes over or stopMusic()
    // is called.
    if (pMusic)
        BASS_ChannelStop(pMusic->pStream);
    pMusic = pStream;
    // A null stream is allowed and simply leaves no music playing.
    if (pMusic)
        pMusic->play();
}

void QelAudio::stopMusic() {
    if (pMusic)
        BASS_ChannelStop(pMusic->pStream);
    // Forgetting the stream lets a later playMusic() with the same one start it again.
    pMusic = nullptr;
}

void QelAudio::fadeMusic(float volume, double seconds) {
    if (!pMusic)
        return;
    // Held here too, so that a fade below 0 (which the stream ends like a
    // fade to 0) also forgets the music and a later playMusic restarts it.
    volume = clampUnit(volume);
    // The stream gets its fade before it may be forgotten below. A fade to 0.3 keeps pMusic, so
    // playMusic() with the same stream still does nothing.
    pMusic->setVolume(volume, seconds);
    if (volume == 0)
        pMusic = nullptr;
}

// Acts on the two direct changes between MODE_OK and MODE_PAUSED; any other pair leaves the output
// alone. BASS_Pause halts the whole output and BASS_Start resumes it, so the music goes on from
// where it was and pMusic needs no change.
void QelAudio::onQELmodeChange(int fromMode, int toMode) {
    if (fromMode == MODE_OK && toMode == MODE_PAUSED)
        BASS_Pause();
    else if (fromMode == MODE_PAUSED && toMode == MODE_OK)
        BASS_Start();
}
