// Public face of the sound layer: the game's own small mixer on SDL2_mixer (sounds loaded whole or
// streamed, plays on free channels, forward and forward-backward loops, channel volumes and each
// ear's share, a silent output where no device exists), and the game's use of its sounds, those
// from a place in the level heard from where they are.
#pragma once

#include "state/State.h"

#include <vector>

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

class Mixer;
class Sound;

// One playback. A failed play hands out a channel that ignores every call, so callers need not
// test the result.
class Channel {
public:
    void setVolume(float volume); // 0 silent to 1 full
    float volume() const { return volume_; }
    // Each ear's share of the sound, 0 silent to 1 full (both full when it starts).
    void setEars(float left, float right);
    bool isPlaying() const;
    void stop();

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
    // Called last on a thread of the game's own that opened a mixer or loaded sounds: the sound
    // library keeps a record for each thread it is called on, which such a thread gives back.
    static void leaveThread();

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
};
// The game's sounds as they stand, to read.
const SoundRecord& soundState();

// How a sound from a place in the level is heard: each ear's share, 0 to 1.
struct EarShares {
    float left = 1.0f, right = 1.0f;
};
// For a sound on `side` of the listener's view (see sideOnView) at `loudness` (0 to 1): the ear
// away from it keeps soundFarEarShare of it when it is straight to one side, and a sound behind
// is a little quieter than one ahead (soundBehindShare).
EarShares earsFor(ViewSide side, float loudness);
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

// Begins opening the mixer and reading the game's sounds on a thread of their own; startSound
// finishes. Nothing reads the sound record meanwhile.
void beginSoundStart();
// Opens the mixer and loads the game's sounds (or waits for beginSoundStart's thread to), then
// starts the three loops. A mixer that cannot open prints "Sound error! (%d) %s" and exits with
// -1; a sound that cannot be read is fatal, named.
void startSound();
// Sound-layer failure: prints "Sound error! (%d) %s" and ends the process with -1 (no "PAUSE").
void exitOnSoundError(audio::Result result);
// Volume of the darkness loop for a distance: 0.9 within 13, silent from 50, square fall-off.
float darknessVolumeFor(float distance);
// Per updated frame: the darkness loop's volume for its distance, heard from where it is, and the
// breathing's volume (the pace's).
void updateSoundVolumes(const Listener& listener, glm::vec3 darknessAt, float darknessDistance, float breathingVolume);
// Per updated frame: each creature chasing is heard from where it is, its loop started when it
// begins and stopped when it is no longer in the list (shot, out of range, or the game over).
void placeCreatureSounds(const Listener& listener, const std::vector<HeardCreature>& creatures);
void playFootstep();
void playGunfire();
// A shot creature's cry as it falls where it stood; a shot striking a wall or a crate there; the
// player hurt by a touch from a creature there. Each heard from where it is.
void playEnemyFall(const Listener& listener, glm::vec3 at);
void playStrike(const Listener& listener, glm::vec3 at);
void playHurt(const Listener& listener, glm::vec3 from);
// A paused game is silent; its sounds go on from where they were when it resumes.
void pauseSound(bool paused);
// The player's volume setting, 0 to 100.
void setSoundVolume(int volume);
void releaseSound();

} // namespace brelt
