// The sound layer on SDL2_mixer: a streamed music channel, sounds loaded whole and played on
// channels of their own, forward and forward-backward loops, channel volumes, and a silent
// output where no audio device exists.
#include "audio/Audio.h"
#include "state/State.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace brelt::audio {

class Sound {
public:
    Mix_Chunk* chunk = nullptr;      // a sound loaded whole
    Mix_Chunk* bidiChunk = nullptr;  // the same samples forward then backward, built on demand
    Uint8* bidiSamples = nullptr;
    Mix_Music* music = nullptr;      // a stream
    Sound* next = nullptr;

    Mix_Chunk* chunkFor(bool backAndForth) {
        if (!backAndForth || !chunk) return chunk;
        if (!bidiChunk) buildBidi();
        return bidiChunk ? bidiChunk : chunk;
    }

    // The mixer has no ping-pong loop: the backward half is made from the decoded frames.
    void buildBidi() {
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        if (!Mix_QuerySpec(&frequency, &format, &channels)) return;
        const Uint32 frameBytes = Uint32(SDL_AUDIO_BITSIZE(format) / 8 * channels);
        const Uint32 frames = chunk->alen / frameBytes;
        if (frames < 3) return;
        const Uint32 backFrames = frames - 2; // the end frames are not repeated at the turns
        const Uint32 bytes = (frames + backFrames) * frameBytes;
        bidiSamples = static_cast<Uint8*>(SDL_malloc(bytes));
        if (!bidiSamples) return;
        std::memcpy(bidiSamples, chunk->abuf, size_t(frames) * frameBytes);
        Uint8* out = bidiSamples + size_t(frames) * frameBytes;
        for (Uint32 f = frames - 2; f >= 1; --f, out += frameBytes)
            std::memcpy(out, chunk->abuf + size_t(f) * frameBytes, frameBytes);
        bidiChunk = Mix_QuickLoad_RAW(bidiSamples, bytes);
    }

    ~Sound() {
        if (chunk) Mix_FreeChunk(chunk);
        if (bidiChunk) Mix_FreeChunk(bidiChunk);
        SDL_free(bidiSamples);
        if (music) Mix_FreeMusic(music);
    }
};

namespace {
constexpr int maxChannels = 4093;
constexpr int sampleRate = 44100;
constexpr int bufferFrames = 1024;
// A sound file larger than this is none of the game's (its longest, the music, is under 2 MB).
constexpr std::uintmax_t largestSoundFile = 64u << 20;

// The player's volume over everything (one mixer at a time: SDL_mixer's output is one).
float masterVolume = 1.0f;

int toMixerVolume(float volume) {
    if (!(volume > 0.0f)) return 0;
    if (volume >= 1.0f) return MIX_MAX_VOLUME;
    return int(volume * MIX_MAX_VOLUME + 0.5f);
}

bool openOutput() {
    // SDL would otherwise take over SIGINT and SIGTERM for a quit notice the game never reads;
    // the game ends on them itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(sampleRate, AUDIO_S16SYS, 2, bufferFrames) == 0;
}
} // namespace

const char* describe(Result result) {
    switch (result) {
    case Result::Ok: return "No errors.";
    case Result::NoOutput: return "The sound output could not be started.";
    case Result::FileUnreadable: return "The sound file could not be opened or decoded.";
    case Result::BadArgument: return "An invalid parameter was passed to this function.";
    case Result::NotOpen: return "The sound system was not initialised.";
    case Result::NoFreeChannel: return "No free channel to play the sound on.";
    case Result::NotAFile: return "The sound file is no regular file (a pipe or a device) or larger than 64 MB.";
    }
    return "Unknown error.";
}

void Mixer::leaveThread() {
    SDL_TLSCleanup();
}

Result Mixer::open(int channels, Mixer** mixer) {
    if (!mixer) return Result::BadArgument;
    *mixer = nullptr;
    Mixer* made = new Mixer();
    const Result result = made->start(channels);
    if (result != Result::Ok) {
        delete made;
        return result;
    }
    *mixer = made;
    return Result::Ok;
}

Result Mixer::start(int channels) {
    if (channels <= 0 || channels > maxChannels) return Result::BadArgument;
    bool opened = openOutput();
    if (!opened) {
        // No usable device: mix into SDL's dummy driver, which plays nothing. It is named as an
        // SDL hint, not in the process's environment: the mixer opens on a thread of its own while
        // the renderer starts, and the GL driver reads the environment then (a change to it
        // under a reader is a crash).
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        opened = openOutput();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!opened) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return Result::NoOutput;
        }
        silent_ = true;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    channelCount_ = Mix_AllocateChannels(channels);
    channels_ = new Channel[size_t(channelCount_)];
    for (int i = 0; i < channelCount_; ++i) {
        channels_[i].index_ = i;
        // Newly allocated mixer channels start at full volume; keep them in step with the records.
        Mix_Volume(i, toMixerVolume(channels_[i].volume_));
    }
    musicChannel_ = new Channel();
    musicChannel_->music_ = true;
    deadChannel_ = new Channel();
    open_ = true;
    return Result::Ok;
}

Result Mixer::load(const char* path, bool stream, Sound** sound) {
    if (!sound) return Result::BadArgument;
    *sound = nullptr;
    if (!open_) return Result::NotOpen;
    if (!path) return Result::BadArgument;
    // A pipe would keep the decoder (and the start-up that waits for it) waiting for ever; a missing
    // file is the decoder's to tell.
    std::error_code missing;
    if (std::filesystem::exists(path, missing) && !contentFileRefusal(path, largestSoundFile).empty())
        return Result::NotAFile;
    Sound* made = new Sound();
    if (stream) {
        made->music = Mix_LoadMUS(path);
    } else if (SDL_RWops* file = SDL_RWFromFile(path, "rb")) {
        // The file is closed here, whatever the decoder made of it: given a file it cannot read,
        // SDL_mixer 2.6 leaves open one it was asked to close.
        made->chunk = Mix_LoadWAV_RW(file, 0);
        SDL_RWclose(file);
    }
    if (!made->music && !made->chunk) {
        delete made;
        return Result::FileUnreadable;
    }
    made->next = sounds_;
    sounds_ = made;
    *sound = made;
    return Result::Ok;
}

Result Mixer::loadStream(const char* path, Sound** sound) {
    return load(path, true, sound);
}

Result Mixer::loadSound(const char* path, Sound** sound) {
    return load(path, false, sound);
}

Result Mixer::begin(Sound* sound, int loops, bool backAndForth, Channel** channel) {
    if (channel) *channel = deadChannel_;
    if (!open_) return Result::NotOpen;
    if (!sound) return Result::BadArgument;
    Channel* target = nullptr;
    if (sound->music) {
        target = musicChannel_;
    } else {
        // Overlapping plays each get a free channel of their own.
        for (int i = 0; i < channelCount_ && !target; ++i)
            if (!Mix_Playing(i)) target = &channels_[i];
        if (!target) return Result::NoFreeChannel;
    }
    target->start(sound, loops, backAndForth);
    if (channel) *channel = target;
    return Result::Ok;
}

Result Mixer::play(Sound* sound, Channel** channel) {
    return begin(sound, 0, false, channel);
}

Result Mixer::startLoop(Sound* sound, Loop loop, Channel** channel) {
    return begin(sound, -1, loop == Loop::ForwardBackward, channel);
}

void Mixer::pauseAll(bool paused) {
    if (!open_) return;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

void Mixer::setMasterVolume(float volume) {
    if (!open_) return;
    masterVolume = volume;
    Mix_MasterVolume(toMixerVolume(volume)); // the channels; the music has a volume of its own
    if (musicChannel_->sound_) Mix_VolumeMusic(toMixerVolume(musicChannel_->volume_ * masterVolume));
}

void Mixer::close() {
    delete this;
}

Mixer::~Mixer() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    while (sounds_) {
        Sound* next = sounds_->next;
        delete sounds_;
        sounds_ = next;
    }
    delete[] channels_;
    delete musicChannel_;
    delete deadChannel_;
    if (open_) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void Channel::start(Sound* sound, int loops, bool backAndForth) {
    sound_ = sound;
    volume_ = 1.0f;
    if (music_) {
        Mix_VolumeMusic(toMixerVolume(volume_ * masterVolume));
        Mix_PlayMusic(sound_->music, loops);
        return;
    }
    Mix_Volume(index_, toMixerVolume(volume_));
    // Both ears full: whatever an earlier sound on this channel was given goes.
    Mix_SetPanning(index_, 255, 255);
    Mix_PlayChannel(index_, sound_->chunkFor(backAndForth), loops);
}

void Channel::setEars(float left, float right) {
    if (!sound_ || music_ || index_ < 0) return;
    const auto share = [](float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    Mix_SetPanning(index_, share(left), share(right));
}

void Channel::stop() {
    if (!sound_) return;
    if (music_) Mix_HaltMusic();
    else if (index_ >= 0) Mix_HaltChannel(index_);
}

void Channel::setVolume(float volume) {
    if (!sound_) return;
    volume_ = volume;
    if (music_) Mix_VolumeMusic(toMixerVolume(volume * masterVolume));
    else if (index_ >= 0) Mix_Volume(index_, toMixerVolume(volume));
}

bool Channel::isPlaying() const {
    if (!sound_) return false;
    if (music_) return Mix_PlayingMusic() != 0;
    return index_ >= 0 && Mix_Playing(index_) != 0;
}

} // namespace brelt::audio
