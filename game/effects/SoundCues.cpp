#include "game/effects/SoundCues.h"

#include <map>
#include <string>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "game/frontend/SettingsManager.h"

namespace sound {
namespace {

// The scene's cues: a source each, and when each last sounded.
class CuePlayer : public engine::Component {
  public:
    std::map<std::string, double, std::less<>> lastPlayed;
};

}  // namespace

namespace {
// The first source the settings panel drives: its mute and volume are the scene's sound effects'.
const engine::AudioSource* SfxLead(engine::Scene& scene) {
    SettingsManager* settings = scene.FindFirst<SettingsManager>(true);
    if (!settings) return nullptr;
    for (auto& s : settings->sfxSources)
        if (s) return s.get();
    return nullptr;
}
}  // namespace

void FollowSettings(engine::Scene& scene, engine::AudioSource& source) {
    if (const engine::AudioSource* lead = SfxLead(scene)) {
        source.mute = lead->mute;
        source.volume = lead->volume;
    }
}

void PlayOneShot(engine::Scene& scene, std::string_view clip) {
    // As a fresh source that follows the settings and plays once would.
    bool mute = false;
    float volume = 1;
    if (const engine::AudioSource* lead = SfxLead(scene)) {
        mute = lead->mute;
        volume = lead->volume;
    }
    if (mute || clip.empty()) return;
    if (engine::AudioBackend* backend = scene.engine().audio()) backend->Play(clip, engine::Clamp01(volume));
}

void PlayCue(engine::Scene& scene, std::string_view clip) {
    if (clip.empty()) return;
    // One object holds a source per cue.
    engine::GameObject* cues = scene.FindByName("SoundCues", true);
    if (!cues) cues = &scene.CreateObject("SoundCues");
    auto* player = cues->GetComponent<CuePlayer>();
    if (!player) player = &cues->AddComponent<CuePlayer>();
    const double now = scene.engine().time().unscaledTime;
    auto last = player->lastPlayed.find(clip);
    if (last != player->lastPlayed.end() && now - last->second < kRepeatGap) return;
    if (last != player->lastPlayed.end())
        last->second = now;
    else
        player->lastPlayed.emplace(std::string(clip), now);
    // The last source of the cue's clip (there is one a clip).
    engine::AudioSource* source = nullptr;
    cues->FindComponent<engine::AudioSource>([&](engine::AudioSource& s) {
        if (s.clip == clip) source = &s;
        return false;
    });
    if (!source) {
        source = &cues->AddComponent<engine::AudioSource>();
        source->clip = std::string(clip);
    }
    FollowSettings(scene, *source);
    source->Play();
}

}  // namespace sound
