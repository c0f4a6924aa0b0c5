// Inside the audio folder: the game's sounds and their channels, the sound layer's own record.
// Other folders read it through soundState.
#pragma once

#include "audio/Audio.h"

namespace brelt {

extern SoundRecord sounds;

} // namespace brelt
