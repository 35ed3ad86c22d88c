// The mythic gate's run: werewolves, snakes and demons, the scenery turning at the ninth wave, and a
// lone statue as its tenth.
#pragma once

#include "engine/routine.h"
#include "game/waves/InfiniteSpawner.h"

// The lower-case class name is intended: the gate spawners keep the names they are known by.
class mythicGateSpawner : public InfiniteSpawner {
  public:
    mythicGateSpawner();

    void OnStart() override;

  protected:
    void SetWaveWeights(int waveNumber) override;
    void SetCustomEnemyCount(int waveGateCounter) override;

  private:
    void StartWaveCoroutine();
    engine::Routine SpawnWave();
};
