// The audio library calls over the software mixer.
#include "platform/bass/Bass.h"

#include "platform/bass/BassMixer.h"

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
// Null while no output is open. Calls that need the device test it first and fail with
// BASS_ERROR_INIT; BASS_Init sets it and BASS_Free destroys it.
std::unique_ptr<BassMixer> mixer;
// A later success overwrites an earlier failure with BASS_OK, so the code has to be read straight
// after the call that failed.
int lastError = BASS_OK;
// Sample, stream and music global volumes: kept across BASS_Init and BASS_Free,
// and handed to the mixer as they change.
DWORD pendingGvol[3] = {10000, 10000, 10000};

struct DeviceName {
    std::string name;
    std::string driver;
};
std::vector<DeviceName> deviceNames; // index 0 is the no-sound device
bool devicesListed = false;

// Returns FALSE so that a caller can record the code and leave in one statement.
BOOL fail(int code) {
    lastError = code;
    return FALSE;
}
BOOL ok() {
    lastError = BASS_OK;
    return TRUE;
}

// Builds the list once, because BASS_GetDeviceInfo gives out pointers into these strings and a
// rebuilt list would leave them dangling. SDL counts starts and quits of a subsystem, so the pair
// here does not disturb a mixer that is already open.
void listDevices() {
    if (devicesListed)
        return;
    devicesListed = true;
    deviceNames.push_back({"No sound", ""});
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    const char* driver = SDL_GetCurrentAudioDriver();
    int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        // SDL counts outputs from 0, so its output i lands at index i + 1, the number BASS_Init
        // takes. The strings are copied because SDL's own need not outlive the quit below.
        deviceNames.push_back({name ? name : "", driver ? driver : ""});
    }
    if (count <= 0) // drivers with only a default output still have one device
        deviceNames.push_back({"Default output", driver ? driver : ""});
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Whether a sample or stream can be made: the device is open and the source is in memory.
bool canLoad(BOOL mem) {
    if (!mixer) {
        lastError = BASS_ERROR_INIT;
        return false;
    }
    if (!mem) {
        lastError = BASS_ERROR_NOTAVAIL;
        return false;
    }
    return true;
}

// Position of a volume option in pendingGvol, or -1 for any other option, which the callers report
// as BASS_ERROR_ILLTYPE.
int gvolIndex(DWORD option) {
    return option == BASS_CONFIG_GVOL_SAMPLE ? 0 : option == BASS_CONFIG_GVOL_STREAM ? 1
                                               : option == BASS_CONFIG_GVOL_MUSIC    ? 2
                                                                                     : -1;
}
} // namespace

DWORD BASS_GetVersion() { return 0x02040000; }

int BASS_ErrorGetCode() { return lastError; }

BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO* info) {
    listDevices();
    // An index past the end fails, so a caller can count up from 0 until it gets FALSE.
    if (!info || device >= deviceNames.size())
        return fail(BASS_ERROR_DEVICE);
    const DeviceName& d = deviceNames[device];
    info->name = d.name.empty() ? nullptr : d.name.c_str();
    info->driver = d.driver.empty() ? nullptr : d.driver.c_str();
    info->flags = BASS_DEVICE_ENABLED;
    if (device == 1)
        info->flags |= BASS_DEVICE_DEFAULT;
    if (mixer) {
        int open = mixer->deviceIndex();
        // A mixer opened with -1, the system default, is shown as device 1, the entry that also
        // carries the default flag.
        if (static_cast<DWORD>(open < 0 ? 1 : open) == device)
            info->flags |= BASS_DEVICE_INIT;
    }
    return ok();
}

BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND, const void*) {
    if (mixer)
        return fail(BASS_ERROR_ALREADY);
    if (device < -1)
        return fail(BASS_ERROR_DEVICE);
    // Kept local until it has opened: a failed open destroys it and leaves mixer null, so
    // BASS_Init can be tried again.
    auto m = std::make_unique<BassMixer>(device, freq, flags);
    int error = BASS_OK;
    if (!m->open(error))
        return fail(error);
    // Applies volumes set before this call or under an earlier device. The music volume is not
    // handed over, as the mixer has none.
    m->setGlobalVolume(BASS_CONFIG_GVOL_SAMPLE, pendingGvol[0]);
    m->setGlobalVolume(BASS_CONFIG_GVOL_STREAM, pendingGvol[1]);
    mixer = std::move(m);
    return ok();
}

BOOL BASS_GetInfo(BASS_INFO* info) {
    if (!mixer)
        return fail(BASS_ERROR_INIT);
    if (!info)
        return fail(BASS_ERROR_ILLPARAM);
    *info = BASS_INFO{};
    // A software mixer: any rate, mono and stereo, 8 and 16 bits; no hardware voices.
    info->flags = DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT |
                  DSCAPS_SECONDARY16BIT;
    info->minrate = 1000;
    info->maxrate = 192000;
    info->eax = FALSE;
    // With a buffer of 1024 frames at 44100 Hz the mixer reports 23 ms, which gives a latency of
    // 23 and a minbuf of 46.
    info->minbuf = mixer->bufferMilliseconds() * 2;
    info->dsver = 8;
    info->latency = mixer->bufferMilliseconds();
    info->initflags = mixer->initFlags();
    info->speakers = 2;
    info->freq = mixer->outputRate();
    return ok();
}

BOOL BASS_Free() {
    if (!mixer)
        return fail(BASS_ERROR_INIT);
    // The mixer's destructor ends its decoder thread and frees the streams still there.
    // pendingGvol stays for the next BASS_Init.
    mixer.reset();
    return ok();
}

BOOL BASS_SetConfig(DWORD option, DWORD value) {
    int index = gvolIndex(option);
    if (index < 0)
        return fail(BASS_ERROR_ILLTYPE);
    // A value of 12000 is kept, and later returned, as 10000. The mixer caps its own copy in the
    // same way.
    pendingGvol[index] = value > 10000 ? 10000 : value;
    if (mixer)
        mixer->setGlobalVolume(option, value);
    return ok();
}

DWORD BASS_GetConfig(DWORD option) {
    int index = gvolIndex(option);
    if (index < 0) {
        lastError = BASS_ERROR_ILLTYPE;
        // 0 is a valid volume, so failure needs a value outside 0..10000.
        return static_cast<DWORD>(-1);
    }
    lastError = BASS_OK;
    return pendingGvol[index];
}

// Both act on the whole output: channels keep their own state and position, and go on from there
// after BASS_Start.
BOOL BASS_Pause() { return mixer ? (mixer->pause(), ok()) : fail(BASS_ERROR_INIT); }
BOOL BASS_Start() { return mixer ? (mixer->start(), ok()) : fail(BASS_ERROR_INIT); }

BOOL BASS_Update(DWORD length) {
    if (!mixer)
        return fail(BASS_ERROR_INIT);
    // A short length is raised by the mixer to a quarter of a second.
    mixer->update(length);
    return ok();
}

float BASS_GetCPU() { return mixer ? mixer->cpu() : 0.0f; }

HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, std::uint64_t offset, DWORD length, DWORD max, DWORD flags) {
    if (!canLoad(mem))
        return 0;
    int error = BASS_OK;
    // length counts from offset, not from the start of the file. error comes back as BASS_OK with
    // a handle, or as the reason with 0.
    HSAMPLE h = mixer->sampleLoad(static_cast<const char*>(file) + offset, length, max, flags, error);
    lastError = error;
    return h;
}

// Touches neither mixer nor lastError, which is what allows it on any thread.
bool BASS_SampleDecode(const void* file, DWORD length, BASS_DECODED_SAMPLE& out) {
    return BassMixer::decodeSample(file, length, out.pcm, out.scale, out.chans, out.freq);
}

HSAMPLE BASS_SampleLoadDecoded(BASS_DECODED_SAMPLE& decoded, DWORD max, DWORD flags) {
    if (!canLoad(TRUE))
        return 0;
    int error = BASS_OK;
    HSAMPLE h = mixer->sampleAdd(std::move(decoded.pcm), decoded.scale, decoded.chans, decoded.freq, max,
                                 flags, error);
    lastError = error;
    return h;
}

BOOL BASS_SampleGetInfo(HSAMPLE handle, BASS_SAMPLE* info) {
    if (!mixer)
        return fail(BASS_ERROR_INIT);
    // A null info is reported as BASS_ERROR_HANDLE too.
    return mixer->sampleInfo(handle, info) ? ok() : fail(BASS_ERROR_HANDLE);
}

HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlynew) {
    if (!mixer) {
        lastError = BASS_ERROR_INIT;
        return 0;
    }
    int error = BASS_OK;
    HCHANNEL h = mixer->sampleGetChannel(handle, onlynew != FALSE, error);
    lastError = error;
    return h;
}

BOOL BASS_SampleFree(HSAMPLE handle) {
    if (!mixer)
        return fail(BASS_ERROR_INIT);
    return mixer->sampleFree(handle) ? ok() : fail(BASS_ERROR_HANDLE);
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, std::uint64_t offset, std::uint64_t length, DWORD flags) {
    if (!canLoad(mem))
        return 0;
    int error = BASS_OK;
    HSTREAM h = mixer->streamCreate(static_cast<const char*>(file) + offset, length, flags, error);
    lastError = error;
    return h;
}

HSTREAM BASS_StreamCreateFileUser(DWORD system, DWORD flags, const BASS_FILEPROCS* procs, void* user) {
    if (!mixer) {
        lastError = BASS_ERROR_INIT;
        return 0;
    }
    if (system != STREAMFILE_NOBUFFER) {
        lastError = BASS_ERROR_NOTAVAIL;
        return 0;
    }
    // A missing callback is refused before the mixer opens the file, so none of the callbacks has
    // run on this failure.
    if (!procs || !procs->close || !procs->length || !procs->read || !procs->seek) {
        lastError = BASS_ERROR_ILLPARAM;
        return 0;
    }
    int error = BASS_OK;
    HSTREAM h = mixer->streamCreateUser(*procs, user, flags, error);
    lastError = error;
    return h;
}

BOOL BASS_StreamFree(HSTREAM handle) {
    if (!mixer)
        return fail(BASS_ERROR_INIT);
    return mixer->streamFree(handle) ? ok() : fail(BASS_ERROR_HANDLE);
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    if (!mixer)
        return fail(BASS_ERROR_INIT);
    return mixer->channelPlay(handle, restart != FALSE) ? ok() : fail(BASS_ERROR_HANDLE);
}

BOOL BASS_ChannelStop(DWORD handle) {
    if (!mixer)
        return fail(BASS_ERROR_INIT);
    return mixer->channelStop(handle) ? ok() : fail(BASS_ERROR_HANDLE);
}

BOOL BASS_ChannelPause(DWORD handle) {
    if (!mixer)
        return fail(BASS_ERROR_INIT);
    // One code covers both an unknown handle and a channel that is not playing. Pausing a paused
    // channel succeeds.
    return mixer->channelPause(handle) ? ok() : fail(BASS_ERROR_NOPLAY);
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    if (!mixer) {
        lastError = BASS_ERROR_INIT;
        return BASS_ACTIVE_STOPPED;
    }
    // Set before the lookup, so an unknown or zero handle reads as stopped with no error recorded.
    lastError = BASS_OK;
    return mixer->channelIsActive(handle);
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
    if (!mixer)
        return fail(BASS_ERROR_INIT);
    int error = BASS_OK;
    return mixer->setAttribute(handle, attrib, value, error) ? ok() : fail(error);
}

BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value) {
    if (!mixer)
        return fail(BASS_ERROR_INIT);
    int error = BASS_OK;
    return mixer->getAttribute(handle, attrib, value, error) ? ok() : fail(error);
}

BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time) {
    if (!mixer)
        return fail(BASS_ERROR_INIT);
    int error = BASS_OK;
    return mixer->slideAttribute(handle, attrib, value, time, error) ? ok() : fail(error);
}

BOOL BASS_ChannelIsSliding(DWORD handle, DWORD attrib) {
    if (!mixer)
        return fail(BASS_ERROR_INIT);
    // Leaves lastError as it was; an unknown handle or attribute reads as not sliding.
    return mixer->isSliding(handle, attrib) ? TRUE : FALSE;
}
