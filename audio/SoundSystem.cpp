// The sound layer on OpenAL Soft, decoding with libsndfile: a listener at the eye, sounds placed
// in the level or with the listener, a low-pass filter for a wall between, the music streamed on
// a thread of its own, forward and forward-backward loops, volumes by group, HRTF for headphones,
// and a silent output where no audio device exists.
#define AL_ALEXT_PROTOTYPES
#include "audio/Audio.h"
#include "state/State.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brelt::audio {

namespace {
constexpr int maxChannels = 4093;
constexpr int sampleRate = 44100;
// A sound file larger than this is none of the game's (its longest, the music, is under 2 MB).
constexpr std::uintmax_t largestSoundFile = 64u << 20;
// The music is streamed in this many buffers of this many frames (a quarter of a second queued),
// refilled this often.
constexpr int streamBuffers = 4;
constexpr sf_count_t streamBufferFrames = 2756;
constexpr auto streamRefill = std::chrono::milliseconds(20);

// Up to `frames` frames of the file as 16-bit mono (fewer at its end): a sound with a place comes
// from one point.
std::vector<short> nextMonoFrames(SNDFILE* file, const SF_INFO& info, sf_count_t frames) {
    std::vector<short> interleaved(size_t(frames) * size_t(info.channels));
    const sf_count_t read = sf_readf_short(file, interleaved.data(), frames);
    std::vector<short> mono(size_t(std::max<sf_count_t>(read, 0)));
    for (size_t f = 0; f < mono.size(); ++f) {
        int sum = 0;
        for (int c = 0; c < info.channels; ++c) sum += interleaved[f * size_t(info.channels) + size_t(c)];
        mono[f] = short(sum / info.channels);
    }
    return mono;
}

ALuint bufferOf(const std::vector<short>& samples, int rate) {
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), ALsizei(samples.size() * sizeof(short)), rate);
    return buffer;
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ALCint hrtfRequest(Headphones headphones) {
    switch (headphones) {
    case Headphones::On: return ALC_TRUE;
    case Headphones::Off: return ALC_FALSE;
    case Headphones::Auto: break;
    }
    return ALC_DONT_CARE_SOFT;
}
} // namespace

// A sound read: decoded whole into a buffer (with its forward-backward form made when first
// looped so), or a file streamed from.
class Sound {
public:
    Group group = Group::Effects;
    ALuint buffer = 0;
    ALuint backAndForth = 0;
    std::vector<short> samples; // kept for the forward-backward form
    int rate = sampleRate;
    double seconds = 0.0;
    std::string streamPath; // a stream's file, opened afresh by each play
    Sound* next = nullptr;

    ALuint bufferFor(bool bidi) {
        if (!bidi || samples.size() < 3) return buffer;
        if (!backAndForth) {
            // OpenAL has no ping-pong loop: the backward half is made from the decoded frames,
            // the end frames not repeated at the turns.
            std::vector<short> both(samples);
            both.insert(both.end(), samples.rbegin() + 1, samples.rend() - 1);
            backAndForth = bufferOf(both, rate);
        }
        return backAndForth;
    }
    ~Sound() {
        if (buffer) alDeleteBuffers(1, &buffer);
        if (backAndForth) alDeleteBuffers(1, &backAndForth);
    }
};

// The music's stream: its own source fed by a thread that refills the buffers played.
struct Stream {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    ALuint source = 0;
    ALuint buffers[streamBuffers] = {};
    bool looped = false;
    std::atomic<bool> stopping{false}, paused{false};
    std::thread feeder;

    // Fills a buffer with the next frames (from the start again when looped); false at the end.
    bool fill(ALuint buffer) {
        std::vector<short> next = nextMonoFrames(file, info, streamBufferFrames);
        if (next.empty() && looped) {
            sf_seek(file, 0, SEEK_SET);
            next = nextMonoFrames(file, info, streamBufferFrames);
        }
        if (next.empty()) return false;
        alBufferData(buffer, AL_FORMAT_MONO16, next.data(), ALsizei(next.size() * sizeof(short)), info.samplerate);
        return true;
    }
    void feed() {
        while (!stopping) {
            ALint processed = 0;
            alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
            bool ended = false;
            while (processed-- > 0) {
                ALuint buffer = 0;
                alSourceUnqueueBuffers(source, 1, &buffer);
                if (fill(buffer)) alSourceQueueBuffers(source, 1, &buffer);
                else ended = true;
            }
            ALint state = AL_STOPPED, queued = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
            // A busy machine let the queue run dry: it plays on from where the file is.
            if (state == AL_STOPPED && queued > 0 && !ended && !paused) alSourcePlay(source);
            if (state == AL_STOPPED && queued == 0) return;
            std::this_thread::sleep_for(streamRefill);
        }
    }
    ~Stream() {
        stopping = true;
        if (feeder.joinable()) feeder.join();
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteBuffers(streamBuffers, buffers);
        if (file) sf_close(file);
    }
};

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
    // OpenAL keeps no record for a thread that only made calls on the process's context.
}

Result Mixer::open(int channels, Headphones headphones, Mixer** mixer) {
    if (!mixer) return Result::BadArgument;
    *mixer = nullptr;
    Mixer* made = new Mixer();
    const Result result = made->start(channels, headphones);
    if (result != Result::Ok) {
        delete made;
        return result;
    }
    *mixer = made;
    return Result::Ok;
}

Result Mixer::start(int channels, Headphones headphones) {
    if (channels <= 0 || channels > maxChannels) return Result::BadArgument;
    channelCount_ = channels;
    channels_ = new Channel[size_t(channels)];
    for (int i = 0; i < channels; ++i) channels_[i].mixer_ = this;
    deadChannel_ = new Channel();
    open_ = true;
    device_ = alcOpenDevice(nullptr);
    if (!device_) {
        // No usable device: the game plays on, silent.
        silent_ = true;
        std::fprintf(stderr, "No sound device could be opened: the game plays silent\n");
        return Result::Ok;
    }
    const ALCint attributes[] = {ALC_FREQUENCY, sampleRate, ALC_MONO_SOURCES, channels + 1, ALC_STEREO_SOURCES, 1,
                                 ALC_HRTF_SOFT, hrtfRequest(headphones), 0};
    context_ = alcCreateContext(device_, attributes);
    if (!context_ || !alcMakeContextCurrent(context_)) return Result::NoOutput;
    ALCint hrtf = ALC_FALSE;
    alcGetIntegerv(device_, ALC_HRTF_SOFT, 1, &hrtf);
    headphones_ = hrtf == ALC_TRUE;
    // The game gives each sound its loudness for its distance itself; OpenAL places it.
    alDistanceModel(AL_NONE);
    for (int i = 0; i < channels; ++i) {
        alGetError();
        alGenSources(1, &channels_[i].source_);
        if (alGetError() != AL_NO_ERROR) {
            channels_[i].source_ = 0;
            break;
        }
    }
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
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file) return Result::FileUnreadable;
    Sound* made = new Sound();
    made->rate = info.samplerate;
    made->seconds = info.samplerate > 0 ? double(info.frames) / info.samplerate : 0.0;
    bool read = info.frames > 0 && info.channels > 0;
    if (stream) {
        made->group = Group::Music;
        made->streamPath = path;
    } else if (read) {
        made->samples = nextMonoFrames(file, info, info.frames);
        read = !made->samples.empty();
        if (read && !silent_) made->buffer = bufferOf(made->samples, info.samplerate);
    }
    sf_close(file);
    if (!read) {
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

Result Mixer::begin(Sound* sound, bool looped, bool backAndForth, Channel** channel) {
    if (channel) *channel = deadChannel_;
    if (!open_) return Result::NotOpen;
    if (!sound) return Result::BadArgument;
    Channel* target = nullptr;
    // Overlapping plays each get a free channel of their own.
    for (int i = 0; i < channelCount_ && !target; ++i)
        if (!channels_[i].isPlaying() && !channels_[i].held_) target = &channels_[i];
    if (!target) return Result::NoFreeChannel;
    target->start(sound, looped, backAndForth);
    if (channel) *channel = target;
    return Result::Ok;
}

Result Mixer::play(Sound* sound, Channel** channel) {
    return begin(sound, false, false, channel);
}

Result Mixer::startLoop(Sound* sound, Loop loop, Channel** channel) {
    return begin(sound, true, loop == Loop::ForwardBackward, channel);
}

void Mixer::pauseAll(bool paused) {
    if (!open_ || paused_ == paused) return;
    paused_ = paused;
    for (int i = 0; i < channelCount_; ++i) channels_[i].hold(paused);
}

void Mixer::setListener(glm::vec3 eye, glm::vec3 view) {
    if (silent_) return;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const ALfloat orientation[] = {view.x, view.y, view.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, eye.x, eye.y, eye.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

void Mixer::setMasterVolume(float volume) {
    if (!open_) return;
    if (!silent_) alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f)); // the listener's gain is over every source
}

void Mixer::setGroupVolume(Group group, float volume) {
    if (!open_) return;
    groupVolume_[int(group)] = std::clamp(volume, 0.0f, 1.0f);
    for (int i = 0; i < channelCount_; ++i) channels_[i].applyGain();
}

void Mixer::close() {
    delete this;
}

Mixer::~Mixer() {
    for (int i = 0; i < channelCount_; ++i) channels_[i].stop();
    while (sounds_) {
        Sound* next = sounds_->next;
        delete sounds_;
        sounds_ = next;
    }
    for (int i = 0; i < channelCount_; ++i) channels_[i].release();
    delete[] channels_;
    delete deadChannel_;
    if (context_) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
}

float Mixer::groupVolume(Group group) const {
    return groupVolume_[int(group)];
}

void Channel::start(Sound* sound, bool looped, bool backAndForth) {
    stop();
    sound_ = sound;
    volume_ = 1.0f;
    muffle_ = 1.0f;
    held_ = false;
    looped_ = looped;
    if (!source_) {
        silentPlay_ = true;
        silentEnd_ = steadySeconds() + sound->seconds * (backAndForth ? 2.0 : 1.0);
        return;
    }
    // With the listener until it is given a place; nothing of an earlier sound's filter stays.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(source_, AL_DIRECT_FILTER, AL_FILTER_NULL);
    applyGain();
    if (!sound->streamPath.empty()) {
        stream_ = new Stream();
        stream_->source = source_;
        stream_->looped = looped;
        stream_->file = sf_open(sound->streamPath.c_str(), SFM_READ, &stream_->info);
        alSourcei(source_, AL_LOOPING, AL_FALSE);
        if (!stream_->file) return;
        alGenBuffers(streamBuffers, stream_->buffers);
        int filled = 0;
        while (filled < streamBuffers && stream_->fill(stream_->buffers[filled])) ++filled;
        alSourceQueueBuffers(source_, filled, stream_->buffers);
        alSourcePlay(source_);
        stream_->feeder = std::thread(&Stream::feed, stream_);
        return;
    }
    alSourcei(source_, AL_BUFFER, ALint(sound->bufferFor(backAndForth)));
    alSourcei(source_, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
    alSourcePlay(source_);
}

void Channel::applyGain() {
    if (!source_ || !sound_ || !mixer_) return;
    alSourcef(source_, AL_GAIN, volume_ * mixer_->groupVolume(sound_->group));
}

void Channel::setPlace(glm::vec3 at) {
    if (!source_ || !sound_) return;
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(source_, AL_POSITION, at.x, at.y, at.z);
}

void Channel::setMuffle(float highsKept) {
    if (!source_ || !sound_) return;
    highsKept = std::clamp(highsKept, 0.0f, 1.0f);
    if (highsKept == muffle_) return;
    muffle_ = highsKept;
    if (!filter_) {
        alGenFilters(1, &filter_);
        alFilteri(filter_, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        alFilterf(filter_, AL_LOWPASS_GAIN, 1.0f);
    }
    alFilterf(filter_, AL_LOWPASS_GAINHF, std::max(highsKept, AL_LOWPASS_MIN_GAINHF));
    // A source takes a copy of its filter: given again after every change.
    alSourcei(source_, AL_DIRECT_FILTER, highsKept < 1.0f ? ALint(filter_) : AL_FILTER_NULL);
}

void Channel::hold(bool held) {
    if (!source_) {
        held_ = held && silentPlay_;
        return;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (held && state == AL_PLAYING) {
        alSourcePause(source_);
        held_ = true;
        if (stream_) stream_->paused = true;
    } else if (!held && held_) {
        held_ = false;
        alSourcePlay(source_);
        if (stream_) stream_->paused = false;
    }
}

void Channel::stop() {
    held_ = false;
    silentPlay_ = false;
    if (stream_) {
        delete stream_; // stops its source and takes its buffers back
        stream_ = nullptr;
    } else if (source_) {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
    }
}

void Channel::release() {
    stop();
    if (source_) alDeleteSources(1, &source_);
    if (filter_) alDeleteFilters(1, &filter_);
    source_ = filter_ = 0;
}

void Channel::setVolume(float volume) {
    if (!sound_) return;
    volume_ = volume;
    applyGain();
}

bool Channel::isPlaying() const {
    if (!sound_) return false;
    if (!source_) return silentPlay_ && (looped_ || held_ || steadySeconds() < silentEnd_);
    if (held_) return true;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

} // namespace brelt::audio
