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

void FollowSettings(engine::Scene& scene, engine::AudioSource& source) {
    SettingsManager* settings = scene.FindFirst<SettingsManager>(true);
    if (!settings) return;
    for (auto& s : settings->sfxSources) {
        if (!s) continue;
        source.mute = s->mute;
        source.volume = s->volume;
        return;
    }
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
