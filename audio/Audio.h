// Public face of the sound layer: a small sound system on SDL2_mixer offering the operations
// the game uses (system, streams and sounds, channels with loop modes and volume), and the
// game's use of its five sounds.
#pragma once

enum FMOD_RESULT : int {
    FMOD_OK = 0,
    FMOD_ERR_INITIALIZATION = 1,   // the mixer could not start any output, not even a silent one
    FMOD_ERR_FILE_NOTFOUND = 2,    // a sound file could not be opened or decoded
    FMOD_ERR_INVALID_PARAM = 3,    // a null sound or channel, or an argument out of range
    FMOD_ERR_UNINITIALIZED = 4,    // the system was not initialised
    FMOD_ERR_CHANNEL_ALLOC = 5,    // every channel is busy
    FMOD_ERR_MEMORY = 6,           // out of memory
};

typedef unsigned int FMOD_MODE;
constexpr FMOD_MODE FMOD_DEFAULT = 0;
constexpr FMOD_MODE FMOD_LOOP_OFF = 1;
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 2;
constexpr FMOD_MODE FMOD_LOOP_BIDI = 4;
typedef unsigned int FMOD_INITFLAGS;
constexpr FMOD_INITFLAGS FMOD_INIT_NORMAL = 0;

namespace FMOD {
class System;
class Sound;
class Channel;
} // namespace FMOD

FMOD_RESULT FMOD_System_Create(FMOD::System** system);
const char* FMOD_ErrorString(FMOD_RESULT result);

namespace FMOD {

class System {
public:
    FMOD_RESULT init(int maxChannels, FMOD_INITFLAGS flags, void* driverData);
    FMOD_RESULT createStream(const char* path, FMOD_MODE mode, void* extraInfo, Sound** sound);
    FMOD_RESULT createSound(const char* path, FMOD_MODE mode, void* extraInfo, Sound** sound);
    FMOD_RESULT playSound(Sound* sound, void* channelGroup, bool paused, Channel** channel);
    FMOD_RESULT update();
    FMOD_RESULT release();
    // True when no audio device could be opened and the mix goes to a silent output.
    bool isSilentOutput() const { return silent_; }

private:
    friend FMOD_RESULT(::FMOD_System_Create)(System**);
    friend class Channel;
    System() = default;
    ~System();
    bool initialised_ = false;
    bool silent_ = false;
    int channelCount_ = 0;
    Channel* channels_ = nullptr;  // one record per mixer channel
    Channel* musicChannel_ = nullptr;
    Channel* deadChannel_ = nullptr; // handed out when a play fails; ignores every call
    Sound* sounds_ = nullptr;      // every sound made, freed by release
    FMOD_RESULT createSample(const char* path, bool stream, Sound** sound);
};

class Channel {
public:
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT setLoopCount(int count);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume) const;
    bool isPlaying() const;

private:
    friend class System;
    void restart();
    int index_ = -1;       // mixer channel; -1 for the dead channel
    bool music_ = false;
    Sound* sound_ = nullptr;
    FMOD_MODE mode_ = FMOD_DEFAULT;
    int loopCount_ = 0;
    float volume_ = 1.0f;
};

} // namespace FMOD

namespace brelt {

// Creates and initialises the system, loads the five sounds and starts the three loops.
// A failure of creation or initialisation prints "FMOD error! (%d) %s" and exits with -1.
void startSound();
// Sound-system failure: prints "FMOD error! (%d) %s" and ends the process with -1 (no "PAUSE").
void exitOnSoundError(FMOD_RESULT result);
// Volume of the darkness loop for a distance: 0.9 within 13, silent from 50, square fall-off.
float darknessVolumeFor(float distance);
// Per updated frame: darkness volume from the distance, breathing volume.
void updateSoundVolumes();
void updateSoundSystem();
void playFootstep();
void playGunfire();
void releaseSound();

} // namespace brelt
