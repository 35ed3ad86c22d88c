// The common gate's run: ten waves of zombies and goblins, with dark knights joining the last.
#pragma once

#include "engine/routine.h"
#include "game/waves/InfiniteSpawner.h"

// The lower-case class name is intended: the gate spawners keep the names they are known by.
class commonGateSpawner : public InfiniteSpawner {
  public:
    commonGateSpawner();

    void OnStart() override;

  protected:
    void SetWaveWeights(int waveNumber) override;
    void SetCustomEnemyCount(int waveGateCounter) override;

  private:
    void StartWaveCoroutine();
    engine::Routine SpawnWave();
};
