// Public face of the sound layer: the game's own small mixer on OpenAL Soft (sounds decoded whole
// or streamed, plays on free channels, forward and forward-backward loops, a listener at the eye
// and sounds placed in the level, a wall's muffling, volumes by group, HRTF on headphones, a
// silent output where no device exists), and the game's use of its sounds.
#pragma once

#include "state/State.h"

#include <vector>

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace brelt::audio {

// What a call of the sound layer gives back; the numbers show in the fatal message.
enum class Result : int {
    Ok = 0,
    NoOutput = 1,       // the mixer could not start any output, not even a silent one
    FileUnreadable = 2, // a sound file could not be opened or decoded
    BadArgument = 3,    // a null sound or an argument out of range
    NotOpen = 4,        // the mixer is not open
    NoFreeChannel = 5,  // every channel is busy
    NotAFile = 6,       // a sound file that is no regular file (a pipe would block) or too large
};
// One sentence for a result, for messages.
const char* describe(Result result);

enum class Loop { Forward, ForwardBackward };
// Whose volume a sound is under, beside the master volume: the music's or the effects'.
enum class Group { Music = 0, Effects = 1 };

class Mixer;
class Sound;
struct Stream;

// One playback. A failed play hands out a channel that ignores every call, so callers need not
// test the result.
class Channel {
public:
    void setVolume(float volume); // 0 silent to 1 full, under its group's and the master volume
    float volume() const { return volume_; }
    // Heard from that place in the level (a play starts with the listener, wherever it goes).
    void setPlace(glm::vec3 at);
    // A wall between: the share of its high frequencies kept, 1 open to 0 all cut (a low-pass).
    void setMuffle(float highsKept);
    float muffle() const { return muffle_; }
    bool isPlaying() const;
    void stop();

private:
    friend class Mixer;
    void start(Sound* sound, bool looped, bool backAndForth);
    void applyGain();
    void hold(bool held);
    void release();
    Mixer* mixer_ = nullptr;
    unsigned source_ = 0, filter_ = 0; // OpenAL's names; 0 on the silent output and the dead channel
    // On the silent output a play lasts as long as its sound would (a loop until it is stopped),
    // so that channels are handed out and tell whether they play as on a device.
    bool silentPlay_ = false, looped_ = false;
    double silentEnd_ = 0.0; // seconds on the steady clock
    Stream* stream_ = nullptr;
    Sound* sound_ = nullptr;
    float volume_ = 1.0f, muffle_ = 1.0f;
    bool held_ = false; // paused with everything
};

class Mixer {
public:
    // Opens the output with `channels` channels for overlapping sounds (1 to 4093), made for
    // headphones or for speakers. Where no audio device can be opened the mix goes to a silent
    // output instead (said in one line).
    static Result open(int channels, Headphones headphones, Mixer** mixer);
    // The music, decoded while it plays, and the other sounds, decoded whole at once. On failure
    // the sound is null and plays as silence.
    Result loadStream(const char* path, Sound** sound);
    Result loadSound(const char* path, Sound** sound);
    // Plays once on a free channel, at full volume, with the listener.
    Result play(Sound* sound, Channel** channel);
    // Plays without end, forward or forward then backward in turn, at full volume.
    Result startLoop(Sound* sound, Loop loop, Channel** channel);
    // Holds every sound where it is (a paused game) or lets them all go on.
    void pauseAll(bool paused);
    // Where the sounds are heard from: the eye, facing along the view, up the level's up.
    void setListener(glm::vec3 eye, glm::vec3 view);
    // The player's volume over everything, and over one group's sounds, 0 silent to 1 full.
    void setMasterVolume(float volume);
    void setGroupVolume(Group group, float volume);
    float groupVolume(Group group) const;
    // True when no audio device could be opened and the mix goes to a silent output.
    bool isSilentOutput() const { return silent_; }
    // True when the output is made for headphones (HRTF).
    bool forHeadphones() const { return headphones_; }
    // Stops everything, frees every sound and channel and the mixer itself.
    void close();
    // Called last on a thread of the game's own that opened a mixer or loaded sounds.
    static void leaveThread();

private:
    Mixer() = default;
    ~Mixer();
    Result start(int channels, Headphones headphones);
    Result load(const char* path, bool stream, Sound** sound);
    Result begin(Sound* sound, bool looped, bool backAndForth, Channel** channel);
    bool open_ = false, silent_ = false, headphones_ = false, paused_ = false;
    ALCdevice_struct* device_ = nullptr;
    ALCcontext_struct* context_ = nullptr;
    int channelCount_ = 0;
    Channel* channels_ = nullptr;    // one record per channel
    Channel* deadChannel_ = nullptr; // handed out when a play fails
    Sound* sounds_ = nullptr;        // every sound made, freed by close
    float groupVolume_[2] = {1.0f, 1.0f};
};

} // namespace brelt::audio

namespace brelt {

// The game's sounds and the channels they play on: the sound layer's own, made by startSound and
// released by releaseSound.
struct SoundRecord {
    audio::Mixer* soundSystem = nullptr;
    audio::Result soundResult{};
    audio::Sound *musicSound = nullptr, *gunfireSound = nullptr, *footstepSound = nullptr,
                 *darknessSound = nullptr, *breathingSound = nullptr, *fallSound = nullptr, *hurtSound = nullptr,
                 *creatureSound = nullptr, *strikeSound = nullptr;
    audio::Channel *musicChannel = nullptr, *gunfireChannel = nullptr, *footstepChannel = nullptr,
                   *darknessChannel = nullptr, *breathingChannel = nullptr, *fallChannel = nullptr,
                   *hurtChannel = nullptr, *strikeChannel = nullptr;
    // The loop of each creature heard chasing, by its number.
    struct CreatureLoop {
        int number;
        audio::Channel* channel;
    };
    std::vector<CreatureLoop> creatureLoops;
    float musicShare = 1.0f; // the music's volume as the threat ducks it
};
// The game's sounds as they stand, to read.
const SoundRecord& soundState();

// The loudness of a sound that far away: full within `near`, falling to `farthest` at `far`, and
// no quieter beyond.
float loudnessAt(float distance, float near, float far, float farthest);
// Where the sounds are heard from: the player's eye and view.
struct Listener {
    glm::vec3 eye{0.0f}, view{0.0f, 0.0f, 1.0f};
};
// A creature chasing the player, heard while it comes: its number, where it is, and whether a
// wall stands between it and the player (heard muffled).
struct HeardCreature {
    int number = 0;
    glm::vec3 at{0.0f};
    bool behindWall = false;
};
// How loud a chasing creature is heard: full within creatureHeardNear, creatureHeardFarthest at
// its chasing range, half that again behind a wall. A chasing creature is never silent.
float creatureLoudness(float distance, bool behindWall);

// Begins opening the mixer (for headphones or speakers) and reading the game's sounds on a thread
// of their own; startSound finishes. Nothing reads the sound record meanwhile.
void beginSoundStart(Headphones headphones);
// Opens the mixer and loads the game's sounds (or waits for beginSoundStart's thread to), then
// starts the three loops. A mixer that cannot open prints "Sound error! (%d) %s" and exits with
// -1; a sound that cannot be read is fatal, named.
void startSound(Headphones headphones);
// Sound-layer failure: prints "Sound error! (%d) %s" and ends the process with -1 (no "PAUSE").
void exitOnSoundError(audio::Result result);
// Volume of the darkness loop for a distance: 0.9 within 13, silent from 50, square fall-off.
float darknessVolumeFor(float distance);
// Per updated frame of `frameSeconds`, after placeCreatureSounds: the darkness loop's volume for
// its distance, heard from where it is, the breathing's volume (the pace's), and the music and the
// breathing ducked under a threat (a creature chasing, the darkness near).
void updateSoundVolumes(const Listener& listener, glm::vec3 darknessAt, float darknessDistance, float breathingVolume,
                        float frameSeconds);
// Per updated frame: each creature chasing is heard from where it is, its loop started when it
// begins and stopped when it is no longer in the list (shot, out of range, or the game over), and
// muffled behind a wall, opening up smoothly when the wall is no longer between.
void placeCreatureSounds(const Listener& listener, const std::vector<HeardCreature>& creatures, float frameSeconds);
void playFootstep();
void playGunfire();
// A shot creature's cry as it falls where it stood; a shot striking a wall or a crate there; the
// player hurt by a touch from a creature there. Each heard from where it is.
void playEnemyFall(const Listener& listener, glm::vec3 at);
void playStrike(const Listener& listener, glm::vec3 at);
void playHurt(const Listener& listener, glm::vec3 from);
// A paused game is silent; its sounds go on from where they were when it resumes.
void pauseSound(bool paused);
// The player's volume settings (every sound, the music, the effects), 0 to 100 each.
void setSoundVolumes(const SettingsRecord& settings);
void releaseSound();

} // namespace brelt
