#include "game/waves/rareGateSpawner.h"

namespace {

// Columns are the kinds by id: Zombie, TankSoldier, Goblin, Werewolf, DarkKnight, Snake, Demon,
// Statue.
// Demons and statues never walk through a rare gate: their weights are not touched.
constexpr KindWeights kDefaultWeights{5, 3, 2, 1, 1, 0, kWeightKept, kWeightKept};
constexpr WaveWeightRow kWeights[] = {
    {1, 3, {2, 0, 2, 0, 3, 0, kWeightKept, kWeightKept}},
    {4, 6, {1, 0, 1, 0, 5, 0, kWeightKept, kWeightKept}},
    {7, 9, {1, 3, 1, 0, 5, 0, kWeightKept, kWeightKept}},
    {10, 10, {0, 6, 0, 1, 8, 0, kWeightKept, kWeightKept}},
};
constexpr WaveCountRow kCounts[] = {
    {1, 3, 7},
    {4, 6, 9},
    {7, 9, 11},
    {10, 10, 13},
};
constexpr WaveTable kWaves{kDefaultWeights, kWeights, kCounts};

constexpr GateRun kRun{
    .gateIdWhenStarted = GateSceneId::Rare,
    .backgroundWhenStarted = 1,
    .gateId = GateSceneId::Rare,
    .backgroundChange = std::nullopt,
    .waves = &kWaves,
};

}  // namespace

rareGateSpawner::rareGateSpawner() {
    // Takes the place of the infinite run's delayed start.
    Expose("StartWaveCoroutine", [this] { StartWaveCoroutine(); });
}

void rareGateSpawner::OnStart() {
    StartGateRun(kRun);
}

void rareGateSpawner::StartWaveCoroutine() {
    StartRoutine(SpawnWave());
    ShowGateColour(kRun);
}

engine::Routine rareGateSpawner::SpawnWave() {
    return RunGateWaves(kRun);
}

void rareGateSpawner::SetWaveWeights(int waveNumber) {
    ApplyWaveWeights(*kRun.waves, waveNumber);
}

void rareGateSpawner::SetCustomEnemyCount(int waveGateCounter) {
    ApplyCustomEnemyCount(*kRun.waves, waveGateCounter);
}
