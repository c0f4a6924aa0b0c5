// The game's sounds: set-up at the end of start-up, volumes per frame, footsteps and shots.
#include "audio/Audio.h"
#include "state/State.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace brelt {

SoundRecord sounds;

void exitOnSoundError(audio::Result result) {
    if (result == audio::Result::Ok) return;
    std::printf("Sound error! (%d) %s\n", int(result), audio::describe(result));
    std::fflush(stdout);
    std::exit(-1);
}

void startSound() {
    sounds.soundResult = audio::Mixer::open(soundChannels, &sounds.soundSystem);
    exitOnSoundError(sounds.soundResult);

    // A sound that cannot be loaded stays silent; the game goes on and says which one.
    auto load = [](bool stream, const char* path, audio::Sound** sound) {
        const audio::Result result =
            stream ? sounds.soundSystem->loadStream(path, sound) : sounds.soundSystem->loadSound(path, sound);
        if (result != audio::Result::Ok) std::printf("Failed to load sound %s: %s\n", path, audio::describe(result));
    };
    load(true, "Brelt/Sounds/music.ogg", &sounds.musicSound);
    load(false, "Brelt/Sounds/gunfire.mp3", &sounds.gunfireSound);
    load(false, "Brelt/Sounds/footstep.wav", &sounds.footstepSound);
    load(false, "Brelt/Sounds/darkness.ogg", &sounds.darknessSound);
    load(false, "Brelt/Sounds/breathing.ogg", &sounds.breathingSound);
    load(false, "Brelt/Sounds/fall.wav", &sounds.fallSound);
    load(false, "Brelt/Sounds/hurt.wav", &sounds.hurtSound);
    std::fflush(stdout);

    using audio::Loop;
    sounds.soundSystem->startLoop(sounds.darknessSound, Loop::ForwardBackward, &sounds.darknessChannel);
    sounds.soundSystem->startLoop(sounds.breathingSound, Loop::ForwardBackward, &sounds.breathingChannel);
    sounds.soundSystem->startLoop(sounds.musicSound, Loop::Forward, &sounds.musicChannel);
    sounds.breathingChannel->setVolume(breathingVolume);
}

float darknessVolumeFor(float distance) {
    float d = distance;
    if (d < darknessNear) d = darknessNear;
    else if (d > darknessFar) d = darknessFar;
    const float v = 1.0f - (d - darknessNear) / (darknessFar - darknessNear);
    return float(double(v * v) * double(darknessLoudest));
}

void updateSoundVolumes(float darknessDistance) {
    if (!sounds.darknessChannel || !sounds.breathingChannel) return; // no sound system (tools and tests)
    sounds.darknessChannel->setVolume(darknessVolumeFor(darknessDistance));
    sounds.breathingChannel->setVolume(breathingVolume);
}

void playFootstep() {
    if (!sounds.soundSystem) return;
    sounds.soundSystem->play(sounds.footstepSound, &sounds.footstepChannel);
    sounds.footstepChannel->setVolume(footstepVolume);
}

void playGunfire() {
    if (!sounds.soundSystem) return;
    sounds.soundSystem->play(sounds.gunfireSound, &sounds.gunfireChannel);
}

void playEnemyFall() {
    if (sounds.soundSystem) sounds.soundSystem->play(sounds.fallSound, &sounds.fallChannel);
}

void playHurt() {
    if (sounds.soundSystem) sounds.soundSystem->play(sounds.hurtSound, &sounds.hurtChannel);
}

void pauseSound(bool paused) {
    if (sounds.soundSystem) sounds.soundSystem->pauseAll(paused);
}

void setSoundVolume(int volume) {
    if (sounds.soundSystem) sounds.soundSystem->setMasterVolume(float(std::clamp(volume, 0, 100)) / 100.0f);
}

void releaseSound() {
    if (sounds.soundSystem) sounds.soundSystem->close();
    sounds.soundSystem = nullptr;
    sounds.musicSound = sounds.gunfireSound = sounds.footstepSound = sounds.darknessSound = sounds.breathingSound =
        sounds.fallSound = sounds.hurtSound = nullptr;
    sounds.musicChannel = sounds.gunfireChannel = sounds.footstepChannel = sounds.darknessChannel =
        sounds.breathingChannel = sounds.fallChannel = sounds.hurtChannel = nullptr;
}

} // namespace brelt
