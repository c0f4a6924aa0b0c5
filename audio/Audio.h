// Public face of the sound layer: the game's own small mixer on SDL2_mixer (sounds loaded whole or
// streamed, plays on free channels, forward and forward-backward loops, channel volumes, a silent
// output where no device exists), and the game's use of its five sounds.
#pragma once

namespace brelt::audio {

// What a call of the sound layer gives back; the numbers show in the fatal message.
enum class Result : int {
    Ok = 0,
    NoOutput = 1,       // the mixer could not start any output, not even a silent one
    FileUnreadable = 2, // a sound file could not be opened or decoded
    BadArgument = 3,    // a null sound or an argument out of range
    NotOpen = 4,        // the mixer is not open
    NoFreeChannel = 5,  // every channel is busy
};
// One sentence for a result, for messages.
const char* describe(Result result);

enum class Loop { Forward, ForwardBackward };

class Mixer;
class Sound;

// One playback. A failed play hands out a channel that ignores every call, so callers need not
// test the result.
class Channel {
public:
    void setVolume(float volume); // 0 silent to 1 full
    float volume() const { return volume_; }
    bool isPlaying() const;

private:
    friend class Mixer;
    void start(Sound* sound, int loops, bool backAndForth);
    int index_ = -1; // mixer channel; -1 for the music and for the channel of failed plays
    bool music_ = false;
    Sound* sound_ = nullptr;
    float volume_ = 1.0f;
};

class Mixer {
public:
    // Opens the output with `channels` channels for overlapping sounds (1 to 4093). Where no audio
    // device can be opened the mix goes to a silent output instead.
    static Result open(int channels, Mixer** mixer);
    // The music, decoded while it plays, and the other sounds, decoded whole at once. On failure
    // the sound is null and plays as silence.
    Result loadStream(const char* path, Sound** sound);
    Result loadSound(const char* path, Sound** sound);
    // Plays once on a free channel (the stream on its own), at full volume.
    Result play(Sound* sound, Channel** channel);
    // Plays without end, forward or forward then backward in turn, at full volume.
    Result startLoop(Sound* sound, Loop loop, Channel** channel);
    // Holds every sound where it is (a paused game) or lets them all go on.
    void pauseAll(bool paused);
    // The player's volume over everything, 0 silent to 1 full.
    void setMasterVolume(float volume);
    // True when no audio device could be opened and the mix goes to a silent output.
    bool isSilentOutput() const { return silent_; }
    // Stops everything, frees every sound and channel and the mixer itself.
    void close();

private:
    Mixer() = default;
    ~Mixer();
    Result start(int channels);
    Result load(const char* path, bool stream, Sound** sound);
    Result begin(Sound* sound, int loops, bool backAndForth, Channel** channel);
    bool open_ = false;
    bool silent_ = false;
    int channelCount_ = 0;
    Channel* channels_ = nullptr;  // one record per mixer channel
    Channel* musicChannel_ = nullptr;
    Channel* deadChannel_ = nullptr; // handed out when a play fails
    Sound* sounds_ = nullptr;        // every sound made, freed by close
};

} // namespace brelt::audio

namespace brelt {

// The game's sounds and the channels they play on: the sound layer's own, made by startSound and
// released by releaseSound.
struct SoundRecord {
    audio::Mixer* soundSystem = nullptr;
    audio::Result soundResult{};
    audio::Sound *musicSound = nullptr, *gunfireSound = nullptr, *footstepSound = nullptr,
                 *darknessSound = nullptr, *breathingSound = nullptr, *fallSound = nullptr, *hurtSound = nullptr;
    audio::Channel *musicChannel = nullptr, *gunfireChannel = nullptr, *footstepChannel = nullptr,
                   *darknessChannel = nullptr, *breathingChannel = nullptr, *fallChannel = nullptr,
                   *hurtChannel = nullptr;
};
extern SoundRecord sounds;

// Opens the mixer, loads the game's sounds and starts the three loops. A mixer that cannot open
// prints "Sound error! (%d) %s" and exits with -1.
void startSound();
// Sound-layer failure: prints "Sound error! (%d) %s" and ends the process with -1 (no "PAUSE").
void exitOnSoundError(audio::Result result);
// Volume of the darkness loop for a distance: 0.9 within 13, silent from 50, square fall-off.
float darknessVolumeFor(float distance);
// Per updated frame: the darkness loop's volume for its distance, the breathing's volume.
void updateSoundVolumes(float darknessDistance);
void playFootstep();
void playGunfire();
// A shot creature falling; the player hurt by a touch.
void playEnemyFall();
void playHurt();
// A paused game is silent; its sounds go on from where they were when it resumes.
void pauseSound(bool paused);
// The player's volume setting, 0 to 100.
void setSoundVolume(int volume);
void releaseSound();

} // namespace brelt
