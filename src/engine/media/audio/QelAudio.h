#pragma once
// The engine's audio service: opens the output device (falling back through
// the system's devices, and running muted when none works), keeps the mute
// state that every sound and stream consults when it is made, the global
// music volume and the one music stream that is playing, and pauses and
// resumes all output with the display mode. Main thread only.
#include <string>

struct ClassInfo;
class SoundStream;

class QelAudio {
public:
    QelAudio();
    // Writes the sample rate to the configuration, then frees the device.
    virtual ~QelAudio();
    virtual const ClassInfo* getClassInfo() const;
    virtual void onQELmodeChange(int fromMode, int toMode);

    // 1.0 is full volume; sets the music and stream volumes. Held to 0..1
    // (NaN is silence) before it is scaled to the mixer's whole numbers.
    void setVolume(float volume);
    // Makes the stream the current music; the same stream is not restarted.
    void playMusic(SoundStream* pStream);
    void stopMusic();
    // Fades the current music; volume is held to 0..1 (NaN gives 0), and a
    // fade to 0 forgets it at once while it fades on.
    void fadeMusic(float volume, double seconds);

    // The name of an audio error code; an unknown code is fatal.
    static std::string getBASSErrorString(int code);
    // The same name, but an unknown code is named rather than fatal: the
    // device fall-back must not end the run it exists to save.
    static std::string describeBASSError(int code);
    // Why a sound or music file could not be loaded, in plain words, for the
    // log line that names the file before the fatal box.
    static std::string explainLoadFailure(int code);
    // The capability report of the open device.
    void dumpInfo();

    int frequency = 0;
    bool bMute = false;
    SoundStream* pMusic = nullptr;
};
