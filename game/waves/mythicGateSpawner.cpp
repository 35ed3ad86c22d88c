/*
 * Describes a ten-wave gate run as constant tables and hands them to the shared gate helpers.
 * OnStart passes kRun on, StartWaveCoroutine starts the wave routine, and both overrides read
 * their tables through the same kRun.
 */
#include "game/waves/mythicGateSpawner.h"

namespace {

// Columns are the kinds by id: Zombie, TankSoldier, Goblin, Werewolf, DarkKnight, Snake, Demon,
// Statue.
constexpr KindWeights kDefaultWeights{5, 3, 2, 1, 1, 0, 0, 0};
// Each row opens with its first and last wave, both included; wave 5 takes the 4 to 6 row.
constexpr WaveWeightRow kWeights[] = {
    {1, 2, {0, 3, 0, 5, 0, 0, 0, 0}},   {3, 3, {0, 3, 0, 5, 0, 1, 0, 0}}, {4, 6, {0, 1, 0, 5, 0, 1, 0, 0}},
    {7, 7, {0, 0, 0, 4, 0, 2, 1, 0}},   {8, 8, {0, 0, 0, 3, 0, 2, 2, 0}}, {9, 9, {0, 0, 0, 2, 0, 2, 2, 0}},
    {10, 10, {0, 0, 0, 0, 0, 0, 0, 1}},
};
// Wave 10's count of one pairs with its weights, where only the statue is above zero; change them
// together.
constexpr WaveCountRow kCounts[] = {
    {1, 3, 11},
    {4, 6, 13},
    {7, 9, 15},
    {10, 10, 1},
};
constexpr WaveTable kWaves{kDefaultWeights, kWeights, kCounts};

constexpr GateRun kRun{
    .gateIdWhenStarted = GateSceneId::Mythic,
    .backgroundWhenStarted = 4,
    .gateId = GateSceneId::Mythic,
    .backgroundChange = GateRun::BackgroundChange{9, 5},
    .waves = &kWaves,
};

}  // namespace

// The lambda holds a bare this, so it must not run after the spawner is destroyed.
mythicGateSpawner::mythicGateSpawner() {
    // Takes the place of the infinite run's delayed start.
    Expose("StartWaveCoroutine", [this] { StartWaveCoroutine(); });
}

void mythicGateSpawner::OnStart() {
    StartGateRun(kRun);
}

void mythicGateSpawner::StartWaveCoroutine() {
    StartRoutine(SpawnWave());
    ShowGateColour(kRun);
}

engine::Routine mythicGateSpawner::SpawnWave() {
    return RunGateWaves(kRun);
}

void mythicGateSpawner::SetWaveWeights(int waveNumber) {
    ApplyWaveWeights(*kRun.waves, waveNumber);
}

void mythicGateSpawner::SetCustomEnemyCount(int waveGateCounter) {
    ApplyCustomEnemyCount(*kRun.waves, waveGateCounter);
}
