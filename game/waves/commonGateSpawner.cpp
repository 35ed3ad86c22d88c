#include "game/waves/commonGateSpawner.h"

namespace {

// Columns are the kinds by id: Zombie, TankSoldier, Goblin, Werewolf, DarkKnight, Snake, Demon,
// Statue.
// Demons and statues never walk through a common gate: their weights are not touched.
constexpr KindWeights kDefaultWeights{5, 3, 2, 1, 1, 0, kWeightKept, kWeightKept};
constexpr WaveWeightRow kWeights[] = {
    {1, 9, {5, 0, 5, 0, 0, 0, kWeightKept, kWeightKept}},
    {10, 10, {2, 0, 2, 0, 4, 0, kWeightKept, kWeightKept}},
};
constexpr WaveCountRow kCounts[] = {
    {1, 3, 3},
    {4, 6, 5},
    {7, 9, 7},
    {10, 10, 9},
};
constexpr WaveTable kWaves{kDefaultWeights, kWeights, kCounts};

constexpr GateRun kRun{
    .gateIdWhenStarted = std::nullopt,
    .backgroundWhenStarted = 2,
    .gateId = GateSceneId::Common,
    .backgroundChange = std::nullopt,
    .waves = &kWaves,
};

}  // namespace

commonGateSpawner::commonGateSpawner() {
    // Takes the place of the infinite run's delayed start.
    Expose("StartWaveCoroutine", [this] { StartWaveCoroutine(); });
}

void commonGateSpawner::OnStart() {
    StartGateRun(kRun);
}

void commonGateSpawner::StartWaveCoroutine() {
    StartRoutine(SpawnWave());
    ShowGateColour(kRun);
}

engine::Routine commonGateSpawner::SpawnWave() {
    return RunGateWaves(kRun);
}

void commonGateSpawner::SetWaveWeights(int waveNumber) {
    ApplyWaveWeights(*kRun.waves, waveNumber);
}

void commonGateSpawner::SetCustomEnemyCount(int waveGateCounter) {
    ApplyCustomEnemyCount(*kRun.waves, waveGateCounter);
}
