// The rare gate's run: ten waves led by dark knights, with tank soldiers from the seventh on.
#pragma once

#include "engine/routine.h"
#include "game/waves/InfiniteSpawner.h"

// The lower-case class name is intended: the gate spawners keep the names they are known by.
class rareGateSpawner : public InfiniteSpawner {
  public:
    rareGateSpawner();

    void OnStart() override;

  protected:
    void SetWaveWeights(int waveNumber) override;
    void SetCustomEnemyCount(int waveGateCounter) override;

  private:
    void StartWaveCoroutine();
    engine::Routine SpawnWave();
};
