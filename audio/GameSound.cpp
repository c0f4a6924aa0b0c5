// The game's five sounds: set-up at the end of start-up, volumes per frame, footsteps and shots.
#include "audio/Audio.h"
#include "state/State.h"
#include "scene/Scene.h"

#include <cstdio>
#include <cstdlib>

namespace brelt {

void exitOnSoundError(FMOD_RESULT result) {
    if (result == FMOD_OK) return;
    std::printf("FMOD error! (%d) %s\n", int(result), FMOD_ErrorString(result));
    std::fflush(stdout);
    std::exit(-1);
}

void startSound() {
    sounds.soundResult = FMOD_System_Create(&sounds.soundSystem);
    exitOnSoundError(sounds.soundResult);
    sounds.soundResult = sounds.soundSystem->init(512, FMOD_INIT_NORMAL, nullptr);
    exitOnSoundError(sounds.soundResult);

    // A sound that cannot be loaded stays silent; the game goes on and says which one.
    auto load = [](bool stream, const char* path, FMOD::Sound** sound) {
        const FMOD_RESULT result = stream ? sounds.soundSystem->createStream(path, FMOD_DEFAULT, nullptr, sound)
                                          : sounds.soundSystem->createSound(path, FMOD_DEFAULT, nullptr, sound);
        if (result != FMOD_OK) std::printf("Failed to load sound %s: %s\n", path, FMOD_ErrorString(result));
    };
    load(true, "Brelt/Sounds/music.ogg", &sounds.musicSound);
    load(false, "Brelt/Sounds/gunfire.mp3", &sounds.gunfireSound);
    load(false, "Brelt/Sounds/footstep.wav", &sounds.footstepSound);
    load(false, "Brelt/Sounds/darkness.ogg", &sounds.darknessSound);
    load(false, "Brelt/Sounds/breathing.ogg", &sounds.breathingSound);
    std::fflush(stdout);

    sounds.soundSystem->playSound(sounds.darknessSound, nullptr, false, &sounds.darknessChannel);
    sounds.darknessChannel->setMode(FMOD_LOOP_BIDI);
    sounds.darknessChannel->setLoopCount(-1);
    sounds.soundSystem->playSound(sounds.breathingSound, nullptr, false, &sounds.breathingChannel);
    sounds.breathingChannel->setMode(FMOD_LOOP_BIDI);
    sounds.breathingChannel->setLoopCount(-1);
    sounds.soundSystem->playSound(sounds.musicSound, nullptr, false, &sounds.musicChannel);
    sounds.musicChannel->setMode(FMOD_LOOP_NORMAL);
    sounds.musicChannel->setLoopCount(-1);
    sounds.breathingChannel->setVolume(sounds.breathingVolume);
}

float darknessVolumeFor(float distance) {
    float d = distance;
    if (d < darknessNear) d = darknessNear;
    else if (d > darknessFar) d = darknessFar;
    const float v = 1.0f - (d - darknessNear) / (darknessFar - darknessNear);
    return float(double(v * v) * double(darknessLoudest));
}

void updateSoundVolumes() {
    if (!sounds.darknessChannel || !sounds.breathingChannel) return; // no sound system (tools and tests)
    sounds.darknessChannel->setVolume(darknessVolumeFor(pointDistance(darkness->position, player->position)));
    sounds.breathingChannel->setVolume(sounds.breathingVolume);
}

void updateSoundSystem() {
    if (sounds.soundSystem) sounds.soundSystem->update();
}

void playFootstep() {
    if (!sounds.soundSystem) return;
    sounds.soundSystem->playSound(sounds.footstepSound, nullptr, false, &sounds.footstepChannel);
    sounds.footstepChannel->setVolume(footstepVolume);
}

void playGunfire() {
    if (!sounds.soundSystem) return;
    sounds.soundSystem->playSound(sounds.gunfireSound, nullptr, false, &sounds.gunfireChannel);
}

void releaseSound() {
    if (sounds.soundSystem) sounds.soundSystem->release();
    sounds.soundSystem = nullptr;
    sounds.musicSound = sounds.gunfireSound = sounds.footstepSound = sounds.darknessSound = sounds.breathingSound = nullptr;
    sounds.musicChannel = sounds.gunfireChannel = sounds.footstepChannel = sounds.darknessChannel = sounds.breathingChannel = nullptr;
}

} // namespace brelt
