#include "content/SoundCue.h"

#include "engine/audio.h"
#include "engine/scene.h"
#include "game/effects/SoundCues.h"

namespace content {

void SoundCue::OnStart() {
    auto* source = GetComponent<engine::AudioSource>();
    if (!source) source = &gameObject().AddComponent<engine::AudioSource>();
    source->clip = clip;
    sound::FollowSettings(scene(), *source);
    source->Play();
}

}  // namespace content
