// The game's five sounds: set-up at the end of start-up, volumes per frame, footsteps and shots.
#include "audio/Audio.h"
#include "app/App.h"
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
    soundResult = FMOD_System_Create(&soundSystem);
    exitOnSoundError(soundResult);
    soundResult = soundSystem->init(512, FMOD_INIT_NORMAL, nullptr);
    exitOnSoundError(soundResult);

    // A sound that cannot be loaded stays silent; the game goes on and says which one.
    auto load = [](bool stream, const char* path, FMOD::Sound** sound) {
        const FMOD_RESULT result = stream ? soundSystem->createStream(path, FMOD_DEFAULT, nullptr, sound)
                                          : soundSystem->createSound(path, FMOD_DEFAULT, nullptr, sound);
        if (result != FMOD_OK) std::printf("Failed to load sound %s: %s\n", path, FMOD_ErrorString(result));
    };
    load(true, "Brelt/Sounds/music.ogg", &musicSound);
    load(false, "Brelt/Sounds/gunfire.mp3", &gunfireSound);
    load(false, "Brelt/Sounds/footstep.wav", &footstepSound);
    load(false, "Brelt/Sounds/darkness.ogg", &darknessSound);
    load(false, "Brelt/Sounds/breathing.ogg", &breathingSound);
    std::fflush(stdout);

    soundSystem->playSound(darknessSound, nullptr, false, &darknessChannel);
    darknessChannel->setMode(FMOD_LOOP_BIDI);
    darknessChannel->setLoopCount(-1);
    soundSystem->playSound(breathingSound, nullptr, false, &breathingChannel);
    breathingChannel->setMode(FMOD_LOOP_BIDI);
    breathingChannel->setLoopCount(-1);
    soundSystem->playSound(musicSound, nullptr, false, &musicChannel);
    musicChannel->setMode(FMOD_LOOP_NORMAL);
    musicChannel->setLoopCount(-1);
    breathingChannel->setVolume(breathingVolume);
}

float darknessVolumeFor(float distance) {
    float d = distance;
    if (d < 13.0f) d = 13.0f;
    else if (d > 50.0f) d = 50.0f;
    const float v = 1.0f - (d - 13.0f) / 37.0f;
    return float(double(v * v) * 0.9);
}

void updateSoundVolumes() {
    if (!darknessChannel || !breathingChannel) return; // no sound system (tools and tests)
    darknessChannel->setVolume(darknessVolumeFor(pointDistance(darkness->position, player->position)));
    breathingChannel->setVolume(breathingVolume);
}

void updateSoundSystem() {
    if (soundSystem) soundSystem->update();
}

void playFootstep() {
    if (!soundSystem) return;
    soundSystem->playSound(footstepSound, nullptr, false, &footstepChannel);
    footstepChannel->setVolume(0.5f);
}

void playGunfire() {
    if (!soundSystem) return;
    soundSystem->playSound(gunfireSound, nullptr, false, &gunfireChannel);
}

void releaseSound() {
    if (soundSystem) soundSystem->release();
    soundSystem = nullptr;
    musicSound = gunfireSound = footstepSound = darknessSound = breathingSound = nullptr;
    musicChannel = gunfireChannel = footstepChannel = darknessChannel = breathingChannel = nullptr;
}

} // namespace brelt
