// The sound layer on SDL2_mixer: a streamed music channel, sounds loaded whole and played on
// channels of their own, forward and forward-backward loops, channel volumes, and a silent
// output where no audio device exists.
#include "audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace FMOD {

class Sound {
public:
    Mix_Chunk* chunk = nullptr;      // a sound loaded whole
    Mix_Chunk* bidiChunk = nullptr;  // the same samples forward then backward, built on demand
    Uint8* bidiSamples = nullptr;
    Mix_Music* music = nullptr;      // a stream
    Sound* next = nullptr;

    Mix_Chunk* chunkFor(FMOD_MODE mode) {
        if (mode != FMOD_LOOP_BIDI || !chunk) return chunk;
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
int toMixerVolume(float volume) {
    if (!(volume > 0.0f)) return 0;
    if (volume >= 1.0f) return MIX_MAX_VOLUME;
    return int(volume * MIX_MAX_VOLUME + 0.5f);
}
} // namespace

FMOD_RESULT System::init(int maxChannels, FMOD_INITFLAGS, void*) {
    if (initialised_) return FMOD_ERR_INITIALIZATION;
    if (maxChannels <= 0 || maxChannels > 4093) return FMOD_ERR_INVALID_PARAM;
    bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
                  Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    if (!opened) {
        // No usable device: mix into SDL's dummy driver, which plays nothing.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        const char* previous = SDL_getenv("SDL_AUDIODRIVER");
        std::string saved = previous ? previous : "";
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
        if (previous) SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
        if (!opened) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return FMOD_ERR_INITIALIZATION;
        }
        silent_ = true;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    channelCount_ = Mix_AllocateChannels(maxChannels);
    channels_ = new Channel[size_t(channelCount_)];
    for (int i = 0; i < channelCount_; ++i) {
        channels_[i].index_ = i;
        // Newly allocated mixer channels start at full volume; keep them in step with the records.
        Mix_Volume(i, toMixerVolume(channels_[i].volume_));
    }
    musicChannel_ = new Channel();
    musicChannel_->music_ = true;
    deadChannel_ = new Channel();
    initialised_ = true;
    return FMOD_OK;
}

FMOD_RESULT System::createSample(const char* path, bool stream, Sound** sound) {
    if (!sound) return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!initialised_) return FMOD_ERR_UNINITIALIZED;
    if (!path) return FMOD_ERR_INVALID_PARAM;
    Sound* made = new Sound();
    if (stream) made->music = Mix_LoadMUS(path);
    else made->chunk = Mix_LoadWAV(path);
    if (!made->music && !made->chunk) {
        delete made;
        return FMOD_ERR_FILE_NOTFOUND;
    }
    made->next = sounds_;
    sounds_ = made;
    *sound = made;
    return FMOD_OK;
}

FMOD_RESULT System::createStream(const char* path, FMOD_MODE, void*, Sound** sound) {
    return createSample(path, true, sound);
}

FMOD_RESULT System::createSound(const char* path, FMOD_MODE, void*, Sound** sound) {
    return createSample(path, false, sound);
}

FMOD_RESULT System::playSound(Sound* sound, void*, bool, Channel** channel) {
    if (channel) *channel = deadChannel_;
    if (!initialised_) return FMOD_ERR_UNINITIALIZED;
    if (!sound) return FMOD_ERR_INVALID_PARAM;
    Channel* target = nullptr;
    if (sound->music) {
        target = musicChannel_;
    } else {
        // Overlapping plays each get a free channel of their own.
        for (int i = 0; i < channelCount_ && !target; ++i)
            if (!Mix_Playing(i)) target = &channels_[i];
        if (!target) return FMOD_ERR_CHANNEL_ALLOC;
    }
    target->sound_ = sound;
    target->mode_ = FMOD_DEFAULT;
    target->loopCount_ = 0;
    target->volume_ = 1.0f;
    target->restart();
    if (channel) *channel = target;
    return FMOD_OK;
}

FMOD_RESULT System::update() {
    return initialised_ ? FMOD_OK : FMOD_ERR_UNINITIALIZED;
}

FMOD_RESULT System::release() {
    delete this;
    return FMOD_OK;
}

System::~System() {
    if (initialised_) {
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
    if (initialised_) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void Channel::restart() {
    if (!sound_) return;
    const bool looping = mode_ == FMOD_LOOP_NORMAL || mode_ == FMOD_LOOP_BIDI;
    const int loops = looping ? (loopCount_ < 0 ? -1 : loopCount_) : 0;
    if (music_) {
        Mix_VolumeMusic(toMixerVolume(volume_));
        Mix_PlayMusic(sound_->music, loops);
        return;
    }
    if (index_ < 0) return;
    Mix_Volume(index_, toMixerVolume(volume_));
    Mix_PlayChannel(index_, sound_->chunkFor(mode_), loops);
}

FMOD_RESULT Channel::setMode(FMOD_MODE mode) {
    if (!sound_) return FMOD_ERR_INVALID_PARAM;
    if (mode == mode_) return FMOD_OK;
    mode_ = mode;
    restart();
    return FMOD_OK;
}

FMOD_RESULT Channel::setLoopCount(int count) {
    if (!sound_) return FMOD_ERR_INVALID_PARAM;
    if (count == loopCount_) return FMOD_OK;
    loopCount_ = count;
    if (mode_ == FMOD_LOOP_NORMAL || mode_ == FMOD_LOOP_BIDI) restart();
    return FMOD_OK;
}

FMOD_RESULT Channel::setVolume(float volume) {
    if (!sound_) return FMOD_ERR_INVALID_PARAM;
    volume_ = volume;
    if (music_) Mix_VolumeMusic(toMixerVolume(volume));
    else if (index_ >= 0) Mix_Volume(index_, toMixerVolume(volume));
    return FMOD_OK;
}

FMOD_RESULT Channel::getVolume(float* volume) const {
    if (!volume) return FMOD_ERR_INVALID_PARAM;
    *volume = volume_;
    return sound_ ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

bool Channel::isPlaying() const {
    if (!sound_) return false;
    if (music_) return Mix_PlayingMusic() != 0;
    return index_ >= 0 && Mix_Playing(index_) != 0;
}

} // namespace FMOD

FMOD_RESULT FMOD_System_Create(FMOD::System** system) {
    if (!system) return FMOD_ERR_INVALID_PARAM;
    *system = new FMOD::System();
    return FMOD_OK;
}

const char* FMOD_ErrorString(FMOD_RESULT result) {
    switch (result) {
    case FMOD_OK: return "No errors.";
    case FMOD_ERR_INITIALIZATION: return "The sound output could not be started.";
    case FMOD_ERR_FILE_NOTFOUND: return "The sound file could not be opened or decoded.";
    case FMOD_ERR_INVALID_PARAM: return "An invalid parameter was passed to this function.";
    case FMOD_ERR_UNINITIALIZED: return "The sound system was not initialised.";
    case FMOD_ERR_CHANNEL_ALLOC: return "No free channel to play the sound on.";
    case FMOD_ERR_MEMORY: return "Not enough memory or resources.";
    }
    return "Unknown error.";
}
