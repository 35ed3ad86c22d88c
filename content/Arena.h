// The world of a game scene: camera, the hero with the attack box and hit box, the spawn box and
// gate spot, the summon slots with their hit boxes, the gate shrine and the five background sets.
#pragma once

#include "engine/scene.h"

class BackgroundManager;
class GateController;
class Summoner;

namespace content {

struct Arena {
    engine::GameObject* player = nullptr;
    engine::GameObject* attackBox = nullptr;
    engine::GameObject* hitBox = nullptr;
    engine::GameObject* spawnPointA = nullptr;
    engine::GameObject* spawnPointB = nullptr;
    engine::GameObject* gateSpawnPoint = nullptr;
    GateController* gateController = nullptr;  // the scene's own gate (the shrine)
    Summoner* summoner = nullptr;
    BackgroundManager* backgrounds = nullptr;
    engine::GameObject* backgroundSets[5] = {};
};

struct ArenaOptions {
    engine::Vec3 origin{0, 0, 0};  // where the hero stands; enemies come from -z
    bool summons = true;
    bool shrine = true;
};

Arena BuildArena(engine::Scene& scene, const ArenaOptions& options = {});

// Where the hero stands and which way the world is laid out.
inline constexpr float kSpawnNearZ = -8.0f;
inline constexpr float kSpawnFarZ = -9.5f;
inline constexpr float kLaneHalfWidth = 2.3f;

}  // namespace content
