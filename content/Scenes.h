// The game's scenes, registered by name and build index: "StartScreen" 0, "InfiniteScene" 1,
// "CommonGate" 2, "RareGate" 3, "LegendaryGate" 4, "MythicGate" 5, and the practice ground
// "PracticeScene" 6 with the four scripted waves.
#pragma once

#include "engine/engine.h"

namespace content {

void RegisterGameScenes(engine::Engine& engine);

void BuildStartScreen(engine::Scene& scene);
void BuildInfiniteScene(engine::Scene& scene);
// Gate scene by gate roll id: 1 common, 2 rare, 3 legendary, 4 mythic.
void BuildGateScene(engine::Scene& scene, int gateRollId);
void BuildPracticeScene(engine::Scene& scene);

}  // namespace content
