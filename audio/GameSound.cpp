// The game's sounds: set-up (begun first in start-up, finished last), volumes per frame, footsteps
// and shots, and the sounds from places in the level heard from where they are.
#include "audio/Audio.h"
#include "audio/Sounds.h"
#include "state/State.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace brelt {

SoundRecord sounds;

const SoundRecord& soundState() {
    return sounds;
}

void exitOnSoundError(audio::Result result) {
    if (result == audio::Result::Ok) return;
    std::printf("Sound error! (%d) %s\n", int(result), audio::describe(result));
    std::fflush(stdout);
    std::exit(-1);
}

namespace {

// Every sound the game plays, read at start-up: the music streamed, the others decoded whole.
struct SoundFile {
    bool stream;
    const char* path;
    audio::Sound* SoundRecord::*slot;
};
const SoundFile soundFiles[] = {
    {true, "Brelt/Sounds/music.ogg", &SoundRecord::musicSound},
    {false, "Brelt/Sounds/gunfire.mp3", &SoundRecord::gunfireSound},
    {false, "Brelt/Sounds/footstep.wav", &SoundRecord::footstepSound},
    {false, "Brelt/Sounds/darkness.ogg", &SoundRecord::darknessSound},
    {false, "Brelt/Sounds/breathing.ogg", &SoundRecord::breathingSound},
    {false, "Brelt/Sounds/fall.wav", &SoundRecord::fallSound},
    {false, "Brelt/Sounds/hurt.wav", &SoundRecord::hurtSound},
    {false, "Brelt/Sounds/creature.wav", &SoundRecord::creatureSound},
    {false, "Brelt/Sounds/strike.wav", &SoundRecord::strikeSound},
};

// Opening the output probes every sound driver on a machine without a sound card (a sixth of a
// second here), so the mixer is opened and the sounds read on a thread of their own while the
// renderer starts and the level loads. Only that thread touches the sound record until
// startSound has waited for it; the first sound it could not read is told then.
struct Unreadable {
    std::string path; // empty: every sound was read
    audio::Result result = audio::Result::Ok;
};
struct SoundOpening {
    std::thread thread;
    Unreadable unreadable;
};
SoundOpening* opening = nullptr;

void openAndRead(Unreadable& unreadable, Headphones headphones) {
    sounds.soundResult = audio::Mixer::open(soundChannels, headphones, &sounds.soundSystem);
    if (sounds.soundResult == audio::Result::Ok)
        for (const SoundFile& file : soundFiles) {
            audio::Sound** sound = &(sounds.*file.slot);
            const audio::Result result = file.stream ? sounds.soundSystem->loadStream(file.path, sound)
                                                     : sounds.soundSystem->loadSound(file.path, sound);
            if (result != audio::Result::Ok && unreadable.path.empty()) unreadable = Unreadable{file.path, result};
        }
    audio::Mixer::leaveThread();
}

// Waits for the opening begun, if any; what it could not read is handed back.
Unreadable finishOpening() {
    if (!opening) return Unreadable{};
    opening->thread.join();
    const Unreadable unreadable = opening->unreadable;
    delete opening;
    opening = nullptr;
    return unreadable;
}

} // namespace

void beginSoundStart(Headphones headphones) {
    if (opening || sounds.soundSystem) return;
    opening = new SoundOpening();
    opening->thread = std::thread(openAndRead, std::ref(opening->unreadable), headphones);
}

void startSound(Headphones headphones) {
    beginSoundStart(headphones);
    const Unreadable unreadable = finishOpening();
    exitOnSoundError(sounds.soundResult);
    // A sound that cannot be read is broken content, as a model or a shader would be: the game
    // says which one and ends.
    if (!unreadable.path.empty())
        fatalError("Failed to load sound " + unreadable.path + ": " + audio::describe(unreadable.result));
    std::fflush(stdout);

    using audio::Loop;
    sounds.soundSystem->startLoop(sounds.darknessSound, Loop::ForwardBackward, &sounds.darknessChannel);
    sounds.soundSystem->startLoop(sounds.breathingSound, Loop::ForwardBackward, &sounds.breathingChannel);
    sounds.soundSystem->startLoop(sounds.musicSound, Loop::Forward, &sounds.musicChannel);
    sounds.breathingChannel->setVolume(walkBreathingVolume);
}

float darknessVolumeFor(float distance) {
    float d = distance;
    if (d < darknessNear) d = darknessNear;
    else if (d > darknessFar) d = darknessFar;
    const float v = 1.0f - (d - darknessNear) / (darknessFar - darknessNear);
    return float(double(v * v) * double(darknessLoudest));
}

float loudnessAt(float distance, float near, float far, float farthest) {
    if (!(distance > near)) return 1.0f;
    if (distance >= far) return farthest;
    return 1.0f - (1.0f - farthest) * (distance - near) / (far - near);
}

float creatureLoudness(float distance, bool behindWall) {
    const float open = loudnessAt(distance, creatureHeardNear, enemyChaseRange, creatureHeardFarthest);
    return behindWall ? open * wallMuffleShare : open;
}

namespace {
// Eases `value` toward `target` over about `seconds` (a share of the way each frame, whatever the
// frame rate).
float eased(float value, float target, float frameSeconds, float seconds) {
    return value + (target - value) * (1.0f - std::exp(-frameSeconds / seconds));
}

void hearFrom(const Listener& listener) {
    sounds.soundSystem->setListener(listener.eye, listener.view);
}

// Plays a sound once from a place in the level, as loud as its distance lets it be.
void playFrom(audio::Sound* sound, audio::Channel*& channel, const Listener& listener, glm::vec3 at) {
    if (!sounds.soundSystem) return;
    hearFrom(listener);
    sounds.soundSystem->play(sound, &channel);
    channel->setPlace(at);
    channel->setVolume(loudnessAt(pointDistance(listener.eye, at), pointSoundNear, pointSoundFar, pointSoundFarthest));
}
} // namespace

void updateSoundVolumes(const Listener& listener, glm::vec3 darknessAt, float darknessDistance, float breathingVolume,
                        float frameSeconds) {
    if (!sounds.darknessChannel || !sounds.breathingChannel) return; // no sound system (tools and tests)
    hearFrom(listener);
    sounds.darknessChannel->setVolume(darknessVolumeFor(darknessDistance));
    sounds.darknessChannel->setPlace(darknessAt);
    // The threat heard over the music and the breathing.
    const bool threat = !sounds.creatureLoops.empty() || darknessVolumeFor(darknessDistance) > 0.0f;
    sounds.musicShare = eased(sounds.musicShare, threat ? musicDuckedShare : 1.0f, frameSeconds,
                              threat ? musicDuckSeconds : musicRiseSeconds);
    if (sounds.musicChannel) sounds.musicChannel->setVolume(sounds.musicShare);
    sounds.breathingChannel->setVolume(breathingVolume * (threat ? breathingUnderThreatShare : 1.0f));
}

void placeCreatureSounds(const Listener& listener, const std::vector<HeardCreature>& creatures, float frameSeconds) {
    if (!sounds.soundSystem) return;
    hearFrom(listener);
    auto& loops = sounds.creatureLoops;
    // Those no longer chasing fall silent; their channels go back to the mixer.
    for (size_t i = 0; i < loops.size();) {
        const bool heard = std::any_of(creatures.begin(), creatures.end(),
                                       [&](const HeardCreature& c) { return c.number == loops[i].number; });
        if (heard) {
            ++i;
            continue;
        }
        loops[i].channel->stop();
        loops.erase(loops.begin() + long(i));
    }
    for (const HeardCreature& creature : creatures) {
        auto loop = std::find_if(loops.begin(), loops.end(),
                                 [&](const SoundRecord::CreatureLoop& l) { return l.number == creature.number; });
        if (loop == loops.end()) {
            audio::Channel* channel = nullptr;
            if (sounds.soundSystem->startLoop(sounds.creatureSound, audio::Loop::Forward, &channel) != audio::Result::Ok)
                continue;
            loop = loops.insert(loops.end(), {creature.number, channel});
            // A loop begun behind a wall starts muffled.
            channel->setMuffle(creature.behindWall ? wallHighsKept : 1.0f);
        }
        audio::Channel* channel = loop->channel;
        channel->setPlace(creature.at);
        channel->setVolume(creatureSoundVolume *
                           creatureLoudness(pointDistance(listener.eye, creature.at), creature.behindWall));
        channel->setMuffle(eased(channel->muffle(), creature.behindWall ? wallHighsKept : 1.0f, frameSeconds,
                                 wallOpensSeconds));
    }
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

void playEnemyFall(const Listener& listener, glm::vec3 at) {
    playFrom(sounds.fallSound, sounds.fallChannel, listener, at);
}

void playStrike(const Listener& listener, glm::vec3 at) {
    playFrom(sounds.strikeSound, sounds.strikeChannel, listener, at);
}

void playHurt(const Listener& listener, glm::vec3 from) {
    // The blow is the player's own, at full loudness, from the creature's side, an arm's length away.
    if (!sounds.soundSystem) return;
    hearFrom(listener);
    sounds.soundSystem->play(sounds.hurtSound, &sounds.hurtChannel);
    const glm::vec3 away = from - listener.eye;
    const float length = glm::length(away);
    sounds.hurtChannel->setPlace(length > 0.0f ? listener.eye + away / length : listener.eye);
}

void pauseSound(bool paused) {
    if (sounds.soundSystem) sounds.soundSystem->pauseAll(paused);
}

void setSoundVolumes(const SettingsRecord& settings) {
    if (!sounds.soundSystem) return;
    const auto share = [](int volume) { return float(std::clamp(volume, 0, 100)) / 100.0f; };
    sounds.soundSystem->setMasterVolume(share(settings.volume));
    sounds.soundSystem->setGroupVolume(audio::Group::Music, share(settings.musicVolume));
    sounds.soundSystem->setGroupVolume(audio::Group::Effects, share(settings.effectsVolume));
}

void releaseSound() {
    finishOpening(); // a start cut short by a fatal error is waited for before the mixer closes
    if (sounds.soundSystem) sounds.soundSystem->close();
    sounds = SoundRecord{};
}

} // namespace brelt
