#pragma once
// The audio library interface the engine's sound classes are written
// against: an output device, samples decoded whole, streams decoded as they
// play, and channels with frequency, pan and volume attributes.
//
// Our implementation mixes in software on SDL2's audio device (Ogg Vorbis
// through libvorbisfile). Calls come from the main thread; the mixer runs on
// SDL's audio thread and a decoder thread refills streams. Calls on zero,
// stale or unknown handles fail quietly with BASS_ERROR_HANDLE: a muted run
// relies on that.
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <vector>

using HSAMPLE = DWORD;
using HCHANNEL = DWORD;
using HSTREAM = DWORD;

// Error codes.
constexpr int BASS_OK = 0;
constexpr int BASS_ERROR_MEM = 1;
constexpr int BASS_ERROR_FILEOPEN = 2;
constexpr int BASS_ERROR_DRIVER = 3;
constexpr int BASS_ERROR_BUFLOST = 4;
constexpr int BASS_ERROR_HANDLE = 5;
constexpr int BASS_ERROR_FORMAT = 6;
constexpr int BASS_ERROR_POSITION = 7;
constexpr int BASS_ERROR_INIT = 8;
constexpr int BASS_ERROR_START = 9;
constexpr int BASS_ERROR_ALREADY = 14;
constexpr int BASS_ERROR_NOCHAN = 18;
constexpr int BASS_ERROR_ILLTYPE = 19;
constexpr int BASS_ERROR_ILLPARAM = 20;
constexpr int BASS_ERROR_NO3D = 21;
constexpr int BASS_ERROR_NOEAX = 22;
constexpr int BASS_ERROR_DEVICE = 23;
constexpr int BASS_ERROR_NOPLAY = 24;
constexpr int BASS_ERROR_FREQ = 25;
constexpr int BASS_ERROR_NOTFILE = 27;
constexpr int BASS_ERROR_NOHW = 29;
constexpr int BASS_ERROR_EMPTY = 31;
constexpr int BASS_ERROR_NONET = 32;
constexpr int BASS_ERROR_CREATE = 33;
constexpr int BASS_ERROR_NOFX = 34;
constexpr int BASS_ERROR_NOTAVAIL = 37;
constexpr int BASS_ERROR_DECODE = 38;
constexpr int BASS_ERROR_DX = 39;
constexpr int BASS_ERROR_TIMEOUT = 40;
constexpr int BASS_ERROR_FILEFORM = 41;
constexpr int BASS_ERROR_SPEAKER = 42;
constexpr int BASS_ERROR_VERSION = 43;
constexpr int BASS_ERROR_CODEC = 44;
constexpr int BASS_ERROR_ENDED = 45;
constexpr int BASS_ERROR_UNKNOWN = -1;

// Device flags.
constexpr DWORD BASS_DEVICE_ENABLED = 1;
constexpr DWORD BASS_DEVICE_DEFAULT = 2;
constexpr DWORD BASS_DEVICE_INIT = 4;
constexpr DWORD BASS_DEVICE_3D = 4; // BASS_Init flag: accepted, no 3D processing is done

// Sample and stream flags.
constexpr DWORD BASS_SAMPLE_LOOP = 4;
constexpr DWORD BASS_SAMPLE_VAM = 0x40;
constexpr DWORD BASS_SAMPLE_OVER_POS = 0x20000;

// Configuration options (global volumes on 0..10000).
constexpr DWORD BASS_CONFIG_GVOL_SAMPLE = 4;
constexpr DWORD BASS_CONFIG_GVOL_STREAM = 5;
constexpr DWORD BASS_CONFIG_GVOL_MUSIC = 6;

// Channel attributes.
constexpr DWORD BASS_ATTRIB_FREQ = 1;
constexpr DWORD BASS_ATTRIB_VOL = 2;
constexpr DWORD BASS_ATTRIB_PAN = 3;

// BASS_ChannelIsActive results.
constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
constexpr DWORD BASS_ACTIVE_STALLED = 2;
constexpr DWORD BASS_ACTIVE_PAUSED = 3;

// Capability flags reported in BASS_INFO::flags.
constexpr DWORD DSCAPS_CONTINUOUSRATE = 0x10;
constexpr DWORD DSCAPS_EMULDRIVER = 0x20;
constexpr DWORD DSCAPS_CERTIFIED = 0x40;
constexpr DWORD DSCAPS_SECONDARYMONO = 0x100;
constexpr DWORD DSCAPS_SECONDARYSTEREO = 0x200;
constexpr DWORD DSCAPS_SECONDARY8BIT = 0x400;
constexpr DWORD DSCAPS_SECONDARY16BIT = 0x800;

struct BASS_DEVICEINFO {
    const char* name;   // null when the device has no name
    const char* driver; // null when unknown
    DWORD flags;
};

struct BASS_INFO {
    DWORD flags;
    DWORD hwsize;
    DWORD hwfree;
    DWORD freesam;
    DWORD free3d;
    DWORD minrate;
    DWORD maxrate;
    BOOL eax;
    DWORD minbuf;
    DWORD dsver;
    DWORD latency;
    DWORD initflags;
    DWORD speakers;
    DWORD freq;
};

struct BASS_SAMPLE {
    DWORD freq;   // default playback rate in Hz
    float volume; // default volume 0..1
    float pan;    // default pan -1..1
    DWORD flags;
    DWORD length; // bytes of decoded 16-bit data
    DWORD max;    // simultaneous playbacks
    DWORD origres;
    DWORD chans;  // 1 mono, 2 stereo
};

DWORD BASS_GetVersion();
int BASS_ErrorGetCode();

// Device 0 is the no-sound device; 1.. are the system's output devices; -1
// (only for BASS_Init) is the system default.
BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO* info);
BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND win, const void* clsid);
BOOL BASS_GetInfo(BASS_INFO* info);
BOOL BASS_Free();

BOOL BASS_SetConfig(DWORD option, DWORD value);
DWORD BASS_GetConfig(DWORD option);

BOOL BASS_Pause();
BOOL BASS_Start();
// Refills the streams' decode buffers by up to length milliseconds ahead.
BOOL BASS_Update(DWORD length);
// Share of the last mixing period spent mixing, in percent.
float BASS_GetCPU();

// Only memory sources are supported (mem must be true); file holds the whole
// Ogg Vorbis file and is copied (samples) or must outlive the stream (streams).
HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, std::uint64_t offset, DWORD length, DWORD max, DWORD flags);
// A sample file decoded whole ahead of its load: decoding needs no device and
// shares nothing, so any thread may run it; the load stays a main-thread call.
struct BASS_DECODED_SAMPLE {
    std::vector<std::int16_t> pcm; // interleaved frames, each value times scale / 32768
    float scale = 1;
    int chans = 0;
    DWORD freq = 0;
};
// False when the bytes are not an Ogg Vorbis file with sound in it (the error
// BASS_SampleLoad would report for them is BASS_ERROR_FILEFORM).
bool BASS_SampleDecode(const void* file, DWORD length, BASS_DECODED_SAMPLE& out);
// BASS_SampleLoad of a decoded file; its frames are moved into the sample.
HSAMPLE BASS_SampleLoadDecoded(BASS_DECODED_SAMPLE& decoded, DWORD max, DWORD flags);
BOOL BASS_SampleGetInfo(HSAMPLE handle, BASS_SAMPLE* info);
HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlynew);
BOOL BASS_SampleFree(HSAMPLE handle);

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, std::uint64_t offset, std::uint64_t length, DWORD flags);
// A stream whose file is read through the caller's callbacks, a piece at a
// time as the decoder needs it, so that nothing holds the whole file. The
// callbacks get the user value; they are called by one thread at a time, from
// the main thread or the mixer's decoder thread, from the creation until the
// stream is freed, when close is called once (by BASS_StreamFree, or by
// BASS_Free for a stream still there). A creation that fails calls close
// neither. Only the unbuffered system (STREAMFILE_NOBUFFER) is supported.
struct BASS_FILEPROCS {
    void (*close)(void* user);
    std::uint64_t (*length)(void* user);
    // Up to length bytes from the current position; 0 at the end or on failure.
    DWORD (*read)(void* buffer, DWORD length, void* user);
    // Moves to offset bytes from the start; false when it cannot.
    BOOL (*seek)(std::uint64_t offset, void* user);
};
constexpr DWORD STREAMFILE_NOBUFFER = 0;
HSTREAM BASS_StreamCreateFileUser(DWORD system, DWORD flags, const BASS_FILEPROCS* procs, void* user);
BOOL BASS_StreamFree(HSTREAM handle);

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelStop(DWORD handle);
BOOL BASS_ChannelPause(DWORD handle);
DWORD BASS_ChannelIsActive(DWORD handle);
BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value);
// Moves the attribute to value over time milliseconds. A volume slide to a
// negative value fades to silence and then stops the channel.
BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time);
BOOL BASS_ChannelIsSliding(DWORD handle, DWORD attrib);
