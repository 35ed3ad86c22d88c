// The legendary gate's run: tank soldiers, werewolves and snakes, and a lone demon as its tenth wave.
#pragma once

#include "engine/routine.h"
#include "game/waves/InfiniteSpawner.h"

// The lower-case class name is intended: the gate spawners keep the names they are known by.
class legendaryGateSpawner : public InfiniteSpawner {
  public:
    legendaryGateSpawner();

    void OnStart() override;

  protected:
    void SetWaveWeights(int waveNumber) override;
    void SetCustomEnemyCount(int waveGateCounter) override;

  private:
    void StartWaveCoroutine();
    engine::Routine SpawnWave();
};
