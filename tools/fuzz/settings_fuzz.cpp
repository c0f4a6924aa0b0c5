// Fuzz target for the settings file's reader: any bytes as settings.toml must be read into
// settings in their ranges, or told, never a crash, a hang or undefined behaviour; and what
// leaving the settings screen writes for them must read back as the same settings.
#include "keep/Keep.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool sameSettings(const brelt::SettingsRecord& a, const brelt::SettingsRecord& b) {
    for (int action = 0; action < brelt::playKeyCount; ++action)
        if (a.keys.key[action] != b.keys.key[action]) return false;
    return a.mouseSensitivity == b.mouseSensitivity && a.invertLook == b.invertLook && a.volume == b.volume &&
           a.fullscreen == b.fullscreen && a.darknessVignette == b.darknessVignette && a.captions == b.captions &&
           a.difficulty == b.difficulty && a.fieldOfView == b.fieldOfView && a.motionBlur == b.motionBlur &&
           a.ghost == b.ghost && a.musicVolume == b.musicVolume && a.effectsVolume == b.effectsVolume &&
           a.headphones == b.headphones && a.brightness == b.brightness && a.compass == b.compass &&
           a.minimap == b.minimap && a.minimapTurns == b.minimapTurns && a.renderScale == b.renderScale;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    brelt::SettingsRecord read;
    const std::vector<std::string> toldFirst = brelt::readSettingsText("settings.toml", text, read);
    // Written whole as the settings screen writes it, with what the file held that is no setting.
    const std::string written = brelt::settingsText(read, brelt::keptSettingsText(text));
    brelt::SettingsRecord again;
    // Nothing new is told: the lines kept that are no settings, or what the first reading told
    // (an action whose default key another has taken has none).
    for (const std::string& told : brelt::readSettingsText("written.toml", written, again)) {
        const std::string same = "settings.toml" + told.substr(std::string("written.toml").size());
        if (told.find("no setting is called") == std::string::npos &&
            std::find(toldFirst.begin(), toldFirst.end(), same) == toldFirst.end())
            __builtin_trap();
    }
    if (!sameSettings(read, again)) __builtin_trap();
    return 0;
}
