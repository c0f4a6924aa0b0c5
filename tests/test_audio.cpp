// The sound layer on OpenAL Soft, measured through its wave writer, which mixes as a device would
// and writes the mix to a file: volumes and groups, forward-backward loops, looping streams,
// overlapping plays, missing files, the silent fallback and the fatal failure; sounds placed about
// the listener, a wall's muffling, HRTF on headphones; and the game's mix, the threat heard over the
// music.
#include "support/TestSupport.h"

#include "audio/Audio.h"

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace brelt::audio;
using testing_support::GameFolder;
using testing_support::rms;
namespace fs = std::filesystem;

namespace {

constexpr double rate = 44100.0;

void writeWav(const std::string& path, const std::vector<short>& samples) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4); u32(36 + bytes); out.write("WAVEfmt ", 8); u32(16); u16(1); u16(1);
    u32(44100); u32(88200); u16(2); u16(16); out.write("data", 4); u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(bytes));
}

std::vector<short> tone(double seconds, double hz, double amplitude) {
    std::vector<short> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = short(amplitude * 32767 * std::sin(2 * M_PI * hz * double(i) / rate));
    return s;
}

// White noise, the same every run: every frequency present, for what a filter or the ears change.
std::vector<short> noise(double seconds, double amplitude) {
    std::vector<short> s(size_t(seconds * rate));
    std::uint32_t state = 12345;
    for (short& sample : s) {
        state = state * 1664525u + 1013904223u;
        sample = short(amplitude * 32767 * (double(state >> 8) / double(1u << 24) * 2.0 - 1.0));
    }
    return s;
}

// The mix file of this test's process, and the library told to write it (read once a process).
struct MixCapture {
    std::string folder, file;
    MixCapture() {
        char pattern[] = "/tmp/brelt-mix-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        file = folder + "/mix.wav";
        testing_support::captureMixTo(folder, file);
    }
    ~MixCapture() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};
const std::string& mixFile() {
    static const MixCapture capture;
    return capture.file;
}

// One sound session on the wave writer; the mix (stereo, 16 bits, 44.1 kHz) is read back once the
// session is released.
class WaveSession {
public:
    explicit WaveSession(brelt::Headphones headphones = brelt::Headphones::Off) {
        const std::string& file = mixFile();
        EXPECT_EQ(Mixer::open(512, headphones, &system), Result::Ok);
        EXPECT_FALSE(system->isSilentOutput()) << "no mix written to " << file;
        system->setListener(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
    }
    ~WaveSession() { close(); }

    std::vector<short> finish() {
        close();
        return testing_support::readLeftChannel(mixFile());
    }
    std::vector<short> finishRight() {
        close();
        return testing_support::readRightChannel(mixFile());
    }

    // Loads a file and starts it, once or looped for ever; null when either fails.
    Channel* start(const char* file, bool looped) {
        Sound* sound = nullptr;
        EXPECT_EQ(system->loadSound(file, &sound), Result::Ok) << file;
        Channel* channel = nullptr;
        EXPECT_EQ(looped ? system->startLoop(sound, Loop::Forward, &channel) : system->play(sound, &channel), Result::Ok);
        return channel;
    }

    Mixer* system = nullptr;

private:
    void close() {
        if (!system) return;
        system->close();
        system = nullptr;
    }
};

void wait(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Where a sound begins in the mix, whatever silence a busy machine mixed before it.
size_t onsetOf(const std::vector<short>& mix) {
    size_t onset = 0;
    while (onset < mix.size() && std::abs(int(mix[onset])) < 2) ++onset;
    return onset;
}

// The loudness of a sound's own samples, from `after` seconds after it begins in the mix for
// `seconds`; 0 when the mix ends first.
double loudnessAfterOnset(const std::vector<short>& mix, double after, double seconds) {
    const size_t from = onsetOf(mix) + size_t(after * rate), to = from + size_t(seconds * rate);
    return to <= mix.size() ? rms(mix, from, to) : 0.0;
}

// A tone's loudness from a tenth of a second after it begins for a quarter of a second.
double toneLoudness(const std::vector<short>& mix) {
    return loudnessAfterOnset(mix, 0.1, 0.25);
}

double decibels(double a, double b) {
    return 20.0 * std::log10(std::max(a, 1e-9) / std::max(b, 1e-9));
}

// The energy of a stretch of samples between two frequencies, from its spectrum (a Hann window
// over a power of two of samples).
double bandEnergy(const std::vector<short>& mix, size_t from, double lowHz, double highHz) {
    constexpr size_t n = 8192;
    if (from + n > mix.size()) return 0.0;
    std::vector<std::complex<double>> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = double(mix[from + i]) * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n)));
    for (size_t i = 1, j = 0; i < n; ++i) { // the bit-reversed order, then the butterflies
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * M_PI / double(length));
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k, w *= step) {
                const std::complex<double> u = x[i + k], v = x[i + k + length / 2] * w;
                x[i + k] = u + v;
                x[i + k + length / 2] = u - v;
            }
        }
    }
    double energy = 0.0;
    for (size_t k = size_t(lowHz / rate * n); k < size_t(highHz / rate * n) && k < n / 2; ++k) energy += std::norm(x[k]);
    return energy;
}

// How much quieter a sound's highs (above 4 kHz) are than its lows (below 1 kHz), in dB, from a
// quarter of a second after it begins.
double highsUnderLows(const std::vector<short>& mix) {
    const size_t from = onsetOf(mix) + size_t(0.25 * rate);
    return 10.0 * std::log10(std::max(bandEnergy(mix, from, 50.0, 1000.0), 1e-9) /
                             std::max(bandEnergy(mix, from, 4000.0, 16000.0), 1e-9));
}

// Where the environment's entries live: a variable written, even back to what it was, moves.
std::vector<char*> environmentEntries() {
    std::vector<char*> entries;
    for (char** entry = environ; *entry; ++entry) entries.push_back(*entry);
    return entries;
}

} // namespace

TEST(SoundLayer, PlayedSoundsAreAudibleAndChannelVolumeScales) {
    GameFolder folder;
    writeWav("tone.wav", tone(0.5, 440, 0.5));
    double loudness[2];
    for (int run = 0; run < 2; ++run) {
        WaveSession session;
        Channel* channel = session.start("tone.wav", false);
        ASSERT_NE(channel, nullptr);
        if (run == 1) channel->setVolume(0.25f);
        wait(0.7);
        loudness[run] = toneLoudness(session.finish());
    }
    EXPECT_GT(loudness[0], 3000.0);
    EXPECT_NEAR(loudness[1] / loudness[0], 0.25, 0.03);
}

TEST(SoundLayer, BidiLoopPlaysForwardThenBackward) {
    GameFolder folder;
    // A rising ramp of 0.05 s: forward it rises, backward it falls.
    std::vector<short> ramp(2205);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = short(100 + 10 * i);
    writeWav("ramp.wav", ramp);
    WaveSession session;
    Sound* sound = nullptr;
    ASSERT_EQ(session.system->loadSound("ramp.wav", &sound), Result::Ok);
    Channel* channel = nullptr;
    session.system->startLoop(sound, Loop::ForwardBackward, &channel);
    wait(0.5);
    EXPECT_TRUE(channel->isPlaying());
    const std::vector<short> mix = session.finish();
    // From the first top (the loudest sample), the samples fall all the way down the ramp, then rise
    // again: the ramp backward, then forward.
    const size_t from = onsetOf(mix);
    ASSERT_LT(from + 4 * ramp.size(), mix.size());
    size_t top = from;
    for (size_t i = from; i < from + 2 * ramp.size(); ++i)
        if (mix[i] > mix[top]) top = i;
    const size_t bottom = top + ramp.size() - 1;
    int falling = 0, rising = 0;
    for (size_t i = top; i + 1 < bottom; ++i) falling += mix[i + 1] < mix[i];
    for (size_t i = bottom; i + 1 < bottom + ramp.size() - 2; ++i) rising += mix[i + 1] > mix[i];
    EXPECT_GT(falling, int(ramp.size()) * 9 / 10) << "backward after the top";
    EXPECT_GT(rising, int(ramp.size()) * 9 / 10) << "forward again after the bottom";
    EXPECT_LT(mix[bottom], mix[top] / 4);
}

TEST(SoundLayer, LoopingStreamPlaysPastItsEnd) {
    GameFolder folder;
    writeWav("short.wav", tone(0.2, 330, 0.5));
    WaveSession session;
    Sound* music = nullptr;
    ASSERT_EQ(session.system->loadStream("short.wav", &music), Result::Ok);
    Channel* channel = nullptr;
    session.system->startLoop(music, Loop::Forward, &channel);
    wait(0.9);
    EXPECT_TRUE(channel->isPlaying());
    // Twice past the end of its 0.2 s, it still sounds.
    EXPECT_GT(loudnessAfterOnset(session.finish(), 0.45, 0.15), 3000.0);
}

TEST(SoundLayer, OverlappingPlaysBothSound) {
    GameFolder folder;
    writeWav("tone.wav", tone(0.6, 440, 0.3));
    double loudness[2];
    for (int plays = 1; plays <= 2; ++plays) {
        WaveSession session;
        Sound* sound = nullptr;
        session.system->loadSound("tone.wav", &sound);
        Channel *first = nullptr, *second = nullptr;
        session.system->play(sound, &first);
        if (plays == 2) {
            session.system->play(sound, &second);
            EXPECT_NE(first, second);
            EXPECT_TRUE(second->isPlaying());
        }
        EXPECT_TRUE(first->isPlaying());
        wait(0.4);
        loudness[plays - 1] = loudnessAfterOnset(session.finish(), 0.05, 0.25);
    }
    // Started together, the two add up to twice the amplitude of one.
    EXPECT_NEAR(loudness[1] / loudness[0], 2.0, 0.15);
}

TEST(SoundLayer, MissingFileIsSilentAndHarmless) {
    GameFolder folder;
    folder.write("broken.wav", "RIFF, but nothing after it");
    WaveSession session;
    for (const char* file : {"missing.wav", "broken.wav"}) {
        Sound* sound = reinterpret_cast<Sound*>(1);
        EXPECT_EQ(session.system->loadSound(file, &sound), Result::FileUnreadable) << file;
        EXPECT_EQ(sound, nullptr);
        Channel* channel = nullptr;
        EXPECT_NE(session.system->play(sound, &channel), Result::Ok);
        ASSERT_NE(channel, nullptr);
        channel->setVolume(0.5f);
        channel->setPlace(glm::vec3(1.0f));
        EXPECT_NE(session.system->startLoop(sound, Loop::ForwardBackward, &channel), Result::Ok);
        ASSERT_NE(channel, nullptr);
        EXPECT_FALSE(channel->isPlaying());
    }
    wait(0.1);
    EXPECT_EQ(rms(session.finish()), 0.0);
}

// Without a device the game plays silent (said in one line); opening it writes nothing into the
// environment, which the GL driver reads on another thread meanwhile. A failed start is fatal
// with the sound system's message and exit code -1.
TEST(SoundLayer, NoDeviceFallsBackToSilence) {
    GameFolder folder;
    // No driver the library has: as a machine without a sound card.
    testing_support::captureMixTo(folder.path(), folder.path() + "/none.wav", "no-such-driver");
    const std::vector<char*> environmentBefore = environmentEntries();
    testing::internal::CaptureStderr();
    Mixer* system = nullptr;
    ASSERT_EQ(Mixer::open(512, brelt::Headphones::Auto, &system), Result::Ok);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(system->isSilentOutput());
    EXPECT_NE(told.find("No sound device could be opened: the game plays silent\n"), std::string::npos) << told;
    EXPECT_EQ(environmentEntries(), environmentBefore) << "the environment was written";
    writeWav("tone.wav", tone(0.2, 440, 0.5));
    Sound* sound = nullptr;
    EXPECT_EQ(system->loadSound("tone.wav", &sound), Result::Ok);
    // Silent, a play still lasts as long as its sound, and another play takes another channel.
    Channel *channel = nullptr, *other = nullptr;
    EXPECT_EQ(system->play(sound, &channel), Result::Ok);
    EXPECT_EQ(system->play(sound, &other), Result::Ok);
    EXPECT_NE(channel, other);
    EXPECT_TRUE(channel->isPlaying());
    wait(0.3);
    EXPECT_FALSE(channel->isPlaying()) << "past the end of its 0.2 s";
    system->close();
    // With the silent fallback no missing device can make it fail, so an invalid channel count
    // stands in.
    const auto result = testing_support::run(std::string(BRELT_PROBE) + " sound-init 0");
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_EQ(result.output.substr(result.output.find("Sound error")),
              "Sound error! (3) An invalid parameter was passed to this function.\n");
}

TEST(GameSound, DarknessVolumeByDistance) {
    const struct {
        float distance, volume;
    } cases[] = {{0, 0.9f}, {13, 0.9f}, {31.5f, 0.225f}, {50, 0.0f}, {80, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(brelt::darknessVolumeFor(c.distance), c.volume, 1e-6) << c.distance;
}

// A creature chasing, heard from where it is about the listener (at the origin looking along -z,
// its left -x): the ears' levels on the mix, with the creature's own loudness for its distance.
// To one side the near ear is much the louder; ahead and behind both ears alike; far off quieter,
// never silent.
TEST(GameSound, ACreaturesPlaceIsHeardInTheEars) {
    GameFolder folder;
    writeWav("tone.wav", tone(0.5, 440, 0.5));
    const struct {
        const char* where;
        glm::vec3 at;
        double leftOverRightDb; // at least, or at most when negative
    } cases[] = {{"ahead, near", {0, 0, -3}, 0.0},  {"left", {-3, 0, 0}, 9.0},        {"right", {3, 0, 0}, -9.0},
                 {"behind", {0, 0, 3}, 0.0},         {"ahead, far", {0, 0, -25}, 0.0}, {"left, far", {-25, 0, 0}, 9.0}};
    double nearLevel = 0.0;
    for (const auto& c : cases) {
        double left = 0.0, right = 0.0;
        {
            WaveSession session;
            Channel* channel = session.start("tone.wav", true);
            ASSERT_NE(channel, nullptr);
            channel->setPlace(c.at);
            channel->setVolume(brelt::creatureLoudness(glm::length(c.at), false));
            wait(0.6);
            right = toneLoudness(session.finishRight());
            left = toneLoudness(testing_support::readLeftChannel(mixFile()));
        }
        const double db = decibels(left, right);
        if (c.leftOverRightDb > 0.0) EXPECT_GE(db, c.leftOverRightDb) << c.where;
        else if (c.leftOverRightDb < 0.0) EXPECT_LE(db, c.leftOverRightDb) << c.where;
        else EXPECT_NEAR(db, 0.0, 1.0) << c.where;
        if (std::string(c.where) == "ahead, near") nearLevel = left + right;
        if (std::string(c.where) == "ahead, far") {
            EXPECT_NEAR((left + right) / nearLevel, brelt::creatureHeardFarthest, 0.05) << "far off, quieter";
        }
    }
}

// A wall between muffles: the same noise at the same place, behind a wall (its highs cut as the
// game cuts them) and in the open; above 4 kHz the walled one is at least 6 dB quieter against
// its lows than the open one.
TEST(GameSound, AWallBetweenCutsTheHighs) {
    GameFolder folder;
    writeWav("noise.wav", noise(1.0, 0.3));
    double underLows[2];
    for (int walled = 0; walled < 2; ++walled) {
        WaveSession session;
        Channel* channel = session.start("noise.wav", true);
        ASSERT_NE(channel, nullptr);
        channel->setPlace(glm::vec3(0.0f, 0.0f, -5.0f));
        if (walled) channel->setMuffle(brelt::wallHighsKept);
        wait(0.8);
        underLows[walled] = highsUnderLows(session.finish());
    }
    std::printf("highs under lows: open %.1f dB, behind a wall %.1f dB\n", underLows[0], underLows[1]);
    EXPECT_GE(underLows[1] - underLows[0], 6.0);
}

// On headphones (HRTF) a sound behind is heard otherwise than one ahead: their spectra differ.
// For speakers the two are panned alike.
TEST(GameSound, OnHeadphonesBehindSoundsOtherThanAhead) {
    GameFolder folder;
    writeWav("noise.wav", noise(1.0, 0.3));
    for (const brelt::Headphones headphones : {brelt::Headphones::On, brelt::Headphones::Off}) {
        double shape[2];
        for (int behind = 0; behind < 2; ++behind) {
            WaveSession session(headphones);
            if (headphones == brelt::Headphones::On) EXPECT_TRUE(session.system->forHeadphones());
            else EXPECT_FALSE(session.system->forHeadphones());
            Channel* channel = session.start("noise.wav", true);
            ASSERT_NE(channel, nullptr);
            channel->setPlace(glm::vec3(0.0f, 0.0f, behind ? 5.0f : -5.0f));
            wait(0.8);
            shape[behind] = highsUnderLows(session.finish());
        }
        const double apart = std::fabs(shape[1] - shape[0]);
        std::printf("%s: highs under lows ahead %.1f dB, behind %.1f dB\n", brelt::headphonesName(headphones), shape[0],
                    shape[1]);
        if (headphones == brelt::Headphones::On) EXPECT_GE(apart, 1.5) << "behind sounds as ahead";
        else EXPECT_LT(apart, 0.5) << "panned alike";
    }
}

// A paused game is silent: every sound holds where it is (the mix has a long silence) and goes on
// after; the player's volume scales every sound, and the music's and the effects' volumes each only
// their own.
TEST(SoundLayer, PauseHoldsEverySoundAndEachVolumeScalesItsOwn) {
    GameFolder folder;
    writeWav("tone.wav", tone(0.5, 440, 0.5));
    const struct {
        const char* volume;
        bool music; // the tone played as the music (a stream) or as an effect
        float master, musicVolume, effects;
        double share;
    } cases[] = {{"paused", false, 1, 1, 1, 1},          {"master", false, 0.25f, 1, 1, 0.25},
                 {"effects on an effect", false, 1, 1, 0.25f, 0.25}, {"music on an effect", false, 1, 0.25f, 1, 1},
                 {"music on the music", true, 1, 0.25f, 1, 0.25},    {"effects on the music", true, 1, 1, 0.25f, 1}};
    double full = 0.0;
    for (const auto& c : cases) {
        WaveSession session;
        Sound* sound = nullptr;
        ASSERT_EQ(c.music ? session.system->loadStream("tone.wav", &sound) : session.system->loadSound("tone.wav", &sound),
                  Result::Ok);
        Channel* channel = nullptr;
        session.system->startLoop(sound, Loop::Forward, &channel);
        session.system->setMasterVolume(c.master);
        session.system->setGroupVolume(Group::Music, c.musicVolume);
        session.system->setGroupVolume(Group::Effects, c.effects);
        wait(0.4);
        const bool paused = std::string(c.volume) == "paused";
        if (paused) {
            session.system->pauseAll(true);
            wait(0.8);
            EXPECT_TRUE(channel->isPlaying()) << "paused, not stopped";
            session.system->pauseAll(false);
            wait(0.4);
        }
        const std::vector<short> mix = session.finish();
        // The longest stretch of silence after the loop began, and the loudness of the sound after it.
        const size_t first = onsetOf(mix);
        size_t longest = 0, current = 0, end = first;
        for (size_t i = first; i < mix.size(); ++i) {
            current = std::abs(int(mix[i])) < 2 ? current + 1 : 0;
            if (current > longest) {
                longest = current;
                end = i;
            }
        }
        if (paused) {
            EXPECT_GT(double(longest) / rate, 0.5) << "no silence while paused";
            full = toneLoudness(std::vector<short>(mix.begin() + long(std::min(end + 1, mix.size())), mix.end()));
            EXPECT_GT(full, 1000.0) << "no sound after the pause";
        } else {
            EXPECT_LT(double(longest) / rate, 0.1) << c.volume << ": a silence with no pause";
            EXPECT_NEAR(toneLoudness(mix) / full, c.share, 0.05) << c.volume;
        }
    }
}

namespace {
// The game's sounds played for a while as the frame loop plays them, in real time: the listener
// at the origin looking along -z, the darkness far off, each stretch with the creatures chasing
// given (none, or one at a place); the mix's left and right channels after.
struct Stretch {
    double seconds;
    std::vector<glm::vec3> creatures;
};
struct GameMix {
    std::vector<short> left, right;
    std::vector<double> starts; // each stretch's start in the mix, in seconds
};
GameMix playTheGamesSounds(const std::vector<Stretch>& stretches, const brelt::SettingsRecord& settings) {
    const std::string& file = mixFile();
    brelt::startSound(settings.headphones);
    brelt::setSoundVolumes(settings);
    const brelt::Listener listener{glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f)};
    constexpr double frameSeconds = 1.0 / 60.0;
    GameMix mix;
    const auto began = std::chrono::steady_clock::now();
    const auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };
    for (const Stretch& stretch : stretches) {
        mix.starts.push_back(since());
        std::vector<brelt::HeardCreature> heard;
        for (const glm::vec3& at : stretch.creatures) heard.push_back({int(heard.size()), at, false});
        const double end = since() + stretch.seconds;
        while (since() < end) {
            brelt::placeCreatureSounds(listener, heard, float(frameSeconds));
            brelt::updateSoundVolumes(listener, glm::vec3(0.0f, 0.0f, 200.0f), 200.0f, brelt::walkBreathingVolume,
                                      float(frameSeconds));
            wait(frameSeconds);
        }
    }
    brelt::releaseSound();
    mix.left = testing_support::readLeftChannel(file);
    mix.right = testing_support::readRightChannel(file);
    return mix;
}

// The loudness of a channel from `from` to `to` seconds into the mix.
double levelBetween(const std::vector<short>& channel, double from, double to) {
    return rms(channel, size_t(from * rate), size_t(to * rate));
}
} // namespace

// In the game's own mix (the music, the breathing, the darkness far off), a creature chasing 12
// units away on the player's left makes the left channel at least 3 dB louder than the right, and
// the other way round on the right: the threat is heard over the music, which ducks under it.
TEST(GameSound, AChasingCreaturesSideIsHeardInTheWholeMix) {
    GameFolder folder;
    const GameMix mix = playTheGamesSounds({{1.0, {}}, {1.5, {{-12.0f, 0.0f, 0.0f}}}, {1.5, {{12.0f, 0.0f, 0.0f}}}},
                                           brelt::SettingsRecord{});
    ASSERT_GT(mix.left.size(), size_t(4.0 * rate));
    const double leftSide = decibels(levelBetween(mix.left, mix.starts[1] + 0.6, mix.starts[2]),
                                     levelBetween(mix.right, mix.starts[1] + 0.6, mix.starts[2]));
    const double rightSide = decibels(levelBetween(mix.left, mix.starts[2] + 0.6, mix.starts[2] + 1.4),
                                      levelBetween(mix.right, mix.starts[2] + 0.6, mix.starts[2] + 1.4));
    std::printf("left minus right: creature on the left %+.2f dB, on the right %+.2f dB\n", leftSide, rightSide);
    EXPECT_GE(leftSide, brelt::creatureSideHeardDb);
    EXPECT_LE(rightSide, -brelt::creatureSideHeardDb);
}

// The music ducks while a creature chases (down within about a third of a second, at least 6 dB)
// and comes back once it no longer does (within about a second and a half). The music here is a
// steady tone, the effects turned down to nothing so that it is heard alone.
TEST(GameSound, TheMusicDucksUnderAChaseAndComesBack) {
    GameFolder folder;
    fs::remove("Brelt/Sounds");
    fs::create_directory("Brelt/Sounds");
    for (const auto& entry : fs::directory_iterator(fs::path(BRELT_SOURCE_DIR) / "Brelt/Sounds"))
        fs::create_symlink(entry.path(), fs::path("Brelt/Sounds") / entry.path().filename());
    fs::remove("Brelt/Sounds/music.ogg");
    writeWav("Brelt/Sounds/music.ogg", tone(2.0, 220, 0.5)); // read by its content, whatever its name
    brelt::SettingsRecord settings;
    settings.effectsVolume = 0;
    const GameMix mix = playTheGamesSounds({{1.0, {}}, {1.2, {{0.0f, 0.0f, -10.0f}}}, {2.2, {}}}, settings);
    const double before = levelBetween(mix.left, mix.starts[0] + 0.5, mix.starts[1]);
    const double ducked = levelBetween(mix.left, mix.starts[1] + 0.4, mix.starts[2]);
    const double back = levelBetween(mix.left, mix.starts[2] + 1.6, mix.starts[2] + 2.1);
    std::printf("music %.0f, under the chase %.0f (%+.1f dB), after %.0f (%+.1f dB)\n", before, ducked,
                decibels(ducked, before), back, decibels(back, before));
    EXPECT_GT(before, 1000.0);
    EXPECT_LE(decibels(ducked, before), -6.0);
    EXPECT_NEAR(decibels(back, before), 0.0, 1.0);
}
