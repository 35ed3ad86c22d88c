// The run screen of a game scene: the canvas with the HUD and every menu the run screen drives,
// the settings and objective screens, the wave banner and the damage flash.
#pragma once

#include <vector>

#include "content/Arena.h"
#include "engine/audio.h"
#include "engine/scene.h"
#include "engine/ui.h"

class UIManager;
class SettingsManager;
class WaveTransitionEffect;

namespace content {

enum class RunScreenKind { Infinite, Gate, Practice };

struct RunScreen {
    UIManager* ui = nullptr;
    WaveTransitionEffect* banner = nullptr;  // infinite scene only
    engine::GameObject* canvas = nullptr;
    std::vector<engine::Ref<engine::AudioSource>> sfx;  // sources the settings panel drives
};

RunScreen BuildRunScreen(engine::Scene& scene, const Arena& arena, RunScreenKind kind);

// The settings panel (mute and vibration toggles, volume slider) with its SettingsManager, under
// `canvas`; a modal one holds the player, its veil over the whole screen keeping everything behind
// it out of reach while it is up.
SettingsManager& BuildSettings(engine::GameObject& canvas,
                               const std::vector<engine::Ref<engine::AudioSource>>& sources,
                               engine::Button* openButton, bool modal);

}  // namespace content
