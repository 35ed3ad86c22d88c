#include "game/waves/legendaryGateSpawner.h"

namespace {

// Columns are the kinds by id: Zombie, TankSoldier, Goblin, Werewolf, DarkKnight, Snake, Demon,
// Statue.
// Statues never walk through a legendary gate: their weight is not touched.
constexpr KindWeights kDefaultWeights{5, 3, 2, 1, 1, 0, 0, kWeightKept};
constexpr WaveWeightRow kWeights[] = {
    {1, 3, {0, 3, 0, 1, 3, 0, 0, kWeightKept}}, {4, 6, {0, 3, 0, 3, 1, 0, 0, kWeightKept}},
    {7, 7, {0, 3, 0, 5, 0, 1, 0, kWeightKept}}, {8, 8, {0, 3, 0, 5, 0, 2, 0, kWeightKept}},
    {9, 9, {0, 1, 0, 4, 0, 2, 0, kWeightKept}}, {10, 10, {0, 0, 0, 0, 0, 0, 1, kWeightKept}},
};
constexpr WaveCountRow kCounts[] = {
    {1, 3, 9},
    {4, 7, 11},
    {8, 9, 13},
    {10, 10, 1},
};
constexpr WaveTable kWaves{kDefaultWeights, kWeights, kCounts};

constexpr GateRun kRun{
    .gateIdWhenStarted = GateSceneId::Legendary,
    .backgroundWhenStarted = 3,
    .gateId = GateSceneId::Legendary,
    .backgroundChange = std::nullopt,
    .waves = &kWaves,
};

}  // namespace

legendaryGateSpawner::legendaryGateSpawner() {
    // Takes the place of the infinite run's delayed start.
    Expose("StartWaveCoroutine", [this] { StartWaveCoroutine(); });
}

void legendaryGateSpawner::OnStart() {
    StartGateRun(kRun);
}

void legendaryGateSpawner::StartWaveCoroutine() {
    StartRoutine(SpawnWave());
    ShowGateColour(kRun);
}

engine::Routine legendaryGateSpawner::SpawnWave() {
    return RunGateWaves(kRun);
}

void legendaryGateSpawner::SetWaveWeights(int waveNumber) {
    ApplyWaveWeights(*kRun.waves, waveNumber);
}

void legendaryGateSpawner::SetCustomEnemyCount(int waveGateCounter) {
    ApplyCustomEnemyCount(*kRun.waves, waveGateCounter);
}
