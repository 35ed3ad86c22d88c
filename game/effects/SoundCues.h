// The game's one-shot sounds at their moments (the player hurt, a refused purchase, a gate
// opening, a summon taking its place, a heal): each plays as the scene's sound effects do, muted
// and turned down with them by the settings panel.
#pragma once

#include <string_view>

namespace engine {
class AudioSource;
class Scene;
}  // namespace engine

namespace sound {

// Gives `source` the mute and volume of the scene's sound effects (the first source the
// settings panel drives); a scene without a settings panel leaves it as it is.
void FollowSettings(engine::Scene& scene, engine::AudioSource& source);

// Plays `clip` once, as a source that follows the settings would, with no source left behind:
// for an effect's own sound, which ends with it. Never dropped as a repeat.
void PlayOneShot(engine::Scene& scene, std::string_view clip);

// Plays `clip` once. A cue played again within kRepeatGap seconds of real time is dropped, so a
// crowd of enemies striking together is one thud, not a roar.
inline constexpr double kRepeatGap = 0.12;
void PlayCue(engine::Scene& scene, std::string_view clip);

}  // namespace sound
