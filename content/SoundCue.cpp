#include "content/SoundCue.h"

#include "engine/audio.h"
#include "engine/scene.h"
#include "game/frontend/SettingsManager.h"

namespace content {

void SoundCue::OnStart() {
    auto* source = GetComponent<engine::AudioSource>();
    if (!source) source = &gameObject().AddComponent<engine::AudioSource>();
    source->clip = clip;
    // Follow the scene's sound effects: the first source the settings panel drives.
    if (auto* settings = scene().FindFirst<SettingsManager>(true)) {
        for (auto& s : settings->sfxSources) {
            if (!s) continue;
            source->mute = s->mute;
            source->volume = s->volume;
            break;
        }
    }
    source->Play();
}

}  // namespace content
