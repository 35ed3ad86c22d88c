/*
 * Ties a gate's GateRun to the wave code of InfiniteSpawner: the delayed start reaches
 * StartWaveCoroutine by its exposed name, the routine runs RunGateWaves, and that calls back into
 * the two table overrides here.
 */
#include "game/waves/GateSpawner.h"

GateSpawner::GateSpawner(const GateRun& run) : run_(run) {
    // Takes the place of the infinite run's delayed start.
    Expose("StartWaveCoroutine", [this] { StartWaveCoroutine(); });
}

void GateSpawner::OnStart() {
    StartGateRun(run_);
}

void GateSpawner::StartWaveCoroutine() {
    StartRoutine(SpawnWave());
    ShowGateColour(run_);
}

engine::Routine GateSpawner::SpawnWave() {
    return RunGateWaves(run_);
}

void GateSpawner::SetWaveWeights(int waveNumber) {
    ApplyWaveWeights(*run_.waves, waveNumber);
}

void GateSpawner::SetCustomEnemyCount(int waveGateCounter) {
    ApplyCustomEnemyCount(*run_.waves, waveGateCounter);
}
