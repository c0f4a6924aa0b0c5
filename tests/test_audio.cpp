// The sound layer on SDL2_mixer, measured through SDL's disk driver, which writes the mix to a
// file: volumes, forward-backward loops, looping streams, overlapping plays, missing files,
// the silent fallback and the fatal failure; and the darkness volume.
#include "support/TestSupport.h"

#include "audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace brelt::audio;
using testing_support::GameFolder;
using testing_support::rms;

namespace {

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
    std::vector<short> s(size_t(seconds * 44100));
    for (size_t i = 0; i < s.size(); ++i) s[i] = short(amplitude * 32767 * std::sin(2 * M_PI * hz * double(i) / 44100));
    return s;
}

// One sound session on the disk driver; the mix (stereo, 16 bits, 44.1 kHz) is read back.
class DiskSession {
public:
    explicit DiskSession(const std::string& file) : file_(file) {
        SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
        SDL_setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        EXPECT_EQ(Mixer::open(512, &system), Result::Ok);
        EXPECT_FALSE(system->isSilentOutput());
    }
    ~DiskSession() { finish(); }

    // Left channel of everything mixed so far, after the session is released.
    std::vector<short> finish() {
        close();
        return testing_support::readLeftChannel(file_);
    }
    // The right channel, after the session is released.
    std::vector<short> finishRight() {
        close();
        return testing_support::readRightChannel(file_);
    }

    // Loads tone.wav and starts it, once or looped for ever; null when either fails.
    Channel* startTone(bool looped) {
        Sound* sound = nullptr;
        EXPECT_EQ(system->loadSound("tone.wav", &sound), Result::Ok);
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
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    std::string file_;
};

// Where each of the process's environment entries lives: a variable written, even back to what it
// was, moves.
std::vector<char*> environmentEntries() {
    std::vector<char*> entries;
    for (char** entry = environ; *entry; ++entry) entries.push_back(*entry);
    return entries;
}

void wait(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The loudness of a sound's own samples, from `after` seconds after it begins in the mix for
// `seconds`, whatever silence a busy machine mixed before or after it; 0 when the mix ends first.
double loudnessAfterOnset(const std::vector<short>& mix, double after, double seconds) {
    size_t onset = 0;
    while (onset < mix.size() && std::abs(int(mix[onset])) < 2) ++onset;
    const size_t from = onset + size_t(after * 44100), to = from + size_t(seconds * 44100);
    return to <= mix.size() ? rms(mix, from, to) : 0.0;
}

// A tone's loudness from a tenth of a second after it begins (a volume set just after it started
// has long taken hold) for a quarter of a second.
double toneLoudness(const std::vector<short>& mix) {
    return loudnessAfterOnset(mix, 0.1, 0.25);
}

} // namespace

TEST(SoundLayer, PlayedSoundsAreAudibleAndChannelVolumeScales) {
    GameFolder folder;
    writeWav("tone.wav", tone(0.5, 440, 0.5));
    double loudness[2];
    for (int run = 0; run < 2; ++run) {
        DiskSession session(folder.path() + "/mix" + std::to_string(run) + ".raw");
        Channel* channel = session.startTone(false);
        ASSERT_NE(channel, nullptr);
        if (run == 1) channel->setVolume(0.25f);
        wait(0.7);
        loudness[run] = toneLoudness(session.finish());
    }
    EXPECT_GT(loudness[0], 1000.0);
    EXPECT_NEAR(loudness[1] / loudness[0], 0.25, 0.03);
}

TEST(SoundLayer, BidiLoopPlaysForwardThenBackward) {
    GameFolder folder;
    // A rising ramp of 0.05 s: forward it rises, backward it falls.
    std::vector<short> ramp(2205);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = short(100 + 10 * i);
    writeWav("ramp.wav", ramp);
    DiskSession session(folder.path() + "/mix.raw");
    Sound* sound = nullptr;
    ASSERT_EQ(session.system->loadSound("ramp.wav", &sound), Result::Ok);
    Channel* channel = nullptr;
    session.system->startLoop(sound, Loop::ForwardBackward, &channel);
    wait(0.5);
    EXPECT_TRUE(channel->isPlaying());
    const std::vector<short> mix = session.finish();
    // Find the first turn at the top (the ramp's last sample, then its last but one), then the
    // samples run back down in reverse order.
    const auto near = [](short a, short b) { return std::abs(int(a) - int(b)) <= 2; };
    size_t top = 0;
    while (top + 1 < mix.size() && !(near(mix[top], ramp.back()) && near(mix[top + 1], ramp[ramp.size() - 2]))) ++top;
    ASSERT_LT(top + 3 * ramp.size(), mix.size());
    EXPECT_NEAR(mix[top], ramp.back(), 2);
    for (size_t k = 1; k < ramp.size() - 1; k += 97) EXPECT_NEAR(mix[top + k], ramp[ramp.size() - 1 - k], 2) << k;
    // ...and up again: the turn at the bottom.
    const size_t bottom = top + ramp.size() - 1;
    EXPECT_NEAR(mix[bottom + 50], ramp[50], 2);
}

TEST(SoundLayer, LoopingStreamPlaysPastItsEnd) {
    GameFolder folder;
    writeWav("short.wav", tone(0.2, 330, 0.5));
    DiskSession session(folder.path() + "/mix.raw");
    Sound* music = nullptr;
    ASSERT_EQ(session.system->loadStream("short.wav", &music), Result::Ok);
    Channel* channel = nullptr;
    session.system->startLoop(music, Loop::Forward, &channel);
    wait(0.9);
    EXPECT_TRUE(channel->isPlaying());
    // Twice past the end of its 0.2 s, it still soundState().
    EXPECT_GT(loudnessAfterOnset(session.finish(), 0.45, 0.15), 3000.0);
}

TEST(SoundLayer, OverlappingPlaysBothSound) {
    GameFolder folder;
    writeWav("tone.wav", tone(0.6, 440, 0.3));
    DiskSession session(folder.path() + "/mix.raw");
    Sound* sound = nullptr;
    session.system->loadSound("tone.wav", &sound);
    Channel *first = nullptr, *second = nullptr;
    session.system->play(sound, &first);
    session.system->play(sound, &second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying());
    wait(0.4);
    // Started together, the two add up to twice the amplitude of one.
    EXPECT_NEAR(loudnessAfterOnset(session.finish(), 0.05, 0.25), 2 * 0.3 * 32767 / std::sqrt(2.0), 1500.0);
}

TEST(SoundLayer, MissingFileIsSilentAndHarmless) {
    GameFolder folder;
    DiskSession session(folder.path() + "/mix.raw");
    Sound* sound = reinterpret_cast<Sound*>(1);
    EXPECT_EQ(session.system->loadSound("missing.wav", &sound), Result::FileUnreadable);
    EXPECT_EQ(sound, nullptr);
    Channel* channel = nullptr;
    EXPECT_NE(session.system->play(sound, &channel), Result::Ok);
    ASSERT_NE(channel, nullptr);
    channel->setVolume(0.5f);
    EXPECT_NE(session.system->startLoop(sound, Loop::ForwardBackward, &channel), Result::Ok);
    ASSERT_NE(channel, nullptr);
    EXPECT_FALSE(channel->isPlaying());
    wait(0.1);
    EXPECT_EQ(rms(session.finish()), 0.0);
}

TEST(SoundLayer, NoDeviceFallsBackToSilence) {
    // Put in place as the test's own string: the C library would hand a rewrite back a string it
    // made itself before, so one made by setenv could not show a rewrite.
    static char noSuchDriver[] = "SDL_AUDIODRIVER=no-such-driver";
    putenv(noSuchDriver);
    // The game opens the mixer on a thread while the GL driver reads the environment on another:
    // the fallback must leave the environment as it stood, not write it and write it back.
    const std::vector<char*> environmentBefore = environmentEntries();
    Mixer* system = nullptr;
    ASSERT_EQ(Mixer::open(512, &system), Result::Ok);
    EXPECT_TRUE(system->isSilentOutput());
    EXPECT_STREQ(SDL_getenv("SDL_AUDIODRIVER"), "no-such-driver");
    EXPECT_EQ(environmentEntries(), environmentBefore) << "the environment was written";
    system->close();
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A failed initialisation is fatal with the sound system's message and exit code -1. With the
    // silent fallback no missing device can make it fail, so an invalid channel count stands in.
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

// A sound from a place in the level is heard from where it is, relative to the view (the listener
// at the origin looking along +z, whose right is -x): panned to its side with the far ear at a
// quarter, a little quieter behind than ahead, full near and quieter far off; a creature chasing
// is never silent, and behind a wall it is heard at half.
TEST(GameSound, APlacesSoundIsPannedAndQuieterFarOff) {
    using brelt::creatureLoudness;
    using brelt::earsFor;
    using brelt::sideOnView;
    const glm::vec3 eye(0.0f), view(0.0f, 0.0f, 1.0f);
    const float farthest = brelt::creatureHeardFarthest;
    const struct {
        const char* where;
        glm::vec3 at;
        bool behindWall;
        float left, right;
    } cases[] = {{"ahead, near", {0, 0, 3}, false, 1.0f, 1.0f},
                 {"ahead, far", {0, 0, 25}, false, farthest, farthest},
                 {"ahead, beyond its range", {0, 0, 40}, false, farthest, farthest},
                 {"left", {3, 0, 0}, false, 1.0f, 0.25f},
                 {"right", {-3, 0, 0}, false, 0.25f, 1.0f},
                 {"behind", {0, 0, -3}, false, 0.7f, 0.7f},
                 {"ahead-left", {2.5f, 0, 2.5f}, false, 1.0f, 1.0f - 0.75f * 0.70710678f},
                 {"left, far", {25, 0, 0}, false, farthest, 0.25f * farthest},
                 {"ahead, behind a wall", {0, 0, 3}, true, 0.5f, 0.5f}};
    for (const auto& c : cases) {
        const brelt::EarShares ears =
            earsFor(sideOnView(eye, view, c.at), creatureLoudness(brelt::pointDistance(eye, c.at), c.behindWall));
        EXPECT_NEAR(ears.left, c.left, 1e-4f) << c.where;
        EXPECT_NEAR(ears.right, c.right, 1e-4f) << c.where;
    }
    // Falling off between near and far, never below the farthest share.
    float before = 2.0f;
    for (float distance = 0.0f; distance < 40.0f; distance += 1.0f) {
        const float loudness = creatureLoudness(distance, false);
        EXPECT_LE(loudness, before) << distance;
        EXPECT_GE(loudness, farthest) << distance;
        before = loudness;
    }
}

// Each ear's share reaches the mix: a tone given the left ear in full and the right a quarter is
// four times as loud on the left.
TEST(SoundLayer, EachEarHearsItsShare) {
    GameFolder folder;
    writeWav("tone.wav", tone(0.5, 440, 0.5));
    const std::string file = folder.path() + "/mix.raw";
    double left = 0.0, right = 0.0;
    {
        DiskSession session(file);
        Channel* channel = session.startTone(false);
        ASSERT_NE(channel, nullptr);
        channel->setEars(1.0f, 0.25f);
        wait(0.7);
        right = toneLoudness(session.finishRight());
        left = toneLoudness(testing_support::readLeftChannel(file));
    }
    EXPECT_GT(left, 1000.0);
    EXPECT_NEAR(right / left, 0.25, 0.03);
    // The next sound on that channel is heard by both ears alike.
    DiskSession again(folder.path() + "/again.raw");
    Channel* first = again.startTone(false);
    first->setEars(0.0f, 1.0f);
    first->stop();
    Channel* second = again.startTone(false);
    EXPECT_EQ(first, second) << "the stopped channel serves again";
    wait(0.7);
    const double rightAgain = toneLoudness(again.finishRight());
    EXPECT_NEAR(toneLoudness(testing_support::readLeftChannel(folder.path() + "/again.raw")) / rightAgain, 1.0, 0.03);
}

// A paused game is silent: every sound holds where it is (the mix has a long silence) and goes on
// after; the player's volume scales every sound.
TEST(SoundLayer, PauseHoldsEverySoundAndTheMasterVolumeScalesThem) {
    GameFolder folder;
    writeWav("tone.wav", tone(0.5, 440, 0.5));
    double loudness[2];
    for (int run = 0; run < 2; ++run) {
        DiskSession session(folder.path() + "/mix" + std::to_string(run) + ".raw");
        Channel* channel = session.startTone(true);
        ASSERT_NE(channel, nullptr);
        if (run == 1) session.system->setMasterVolume(0.25f);
        wait(0.4);
        if (run == 0) {
            session.system->pauseAll(true);
            wait(0.8);
            EXPECT_TRUE(channel->isPlaying()) << "paused, not stopped";
            session.system->pauseAll(false);
            wait(0.4);
        }
        const std::vector<short> mix = session.finish();
        // The longest stretch of silence after the loop began, and the loudness of the sound after it.
        size_t first = 0;
        while (first < mix.size() && std::abs(int(mix[first])) < 2) ++first;
        size_t longest = 0, current = 0, end = first;
        for (size_t i = first; i < mix.size(); ++i) {
            current = std::abs(int(mix[i])) < 2 ? current + 1 : 0;
            if (current > longest) {
                longest = current;
                end = i;
            }
        }
        if (run == 0) {
            EXPECT_GT(double(longest) / 44100.0, 0.5) << "no silence while paused";
            loudness[run] = toneLoudness(std::vector<short>(mix.begin() + long(std::min(end + 1, mix.size())), mix.end()));
        } else {
            EXPECT_LT(double(longest) / 44100.0, 0.1) << "a silence with no pause";
            loudness[run] = toneLoudness(mix);
        }
    }
    EXPECT_GT(loudness[0], 1000.0) << "no sound after the pause";
    EXPECT_NEAR(loudness[1] / loudness[0], 0.25, 0.05);
}
