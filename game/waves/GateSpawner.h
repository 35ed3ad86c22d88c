// A gate scene's waves: ten waves from the gate's own table, then back to the infinite run. One
// implementation; each gate has its own face, a class of the name the scenes and the save know it
// by, that hands it the gate's run (game/waves/GateRuns.cpp).
#pragma once

#include "engine/routine.h"
#include "game/waves/GateRun.h"
#include "game/waves/InfiniteSpawner.h"

class GateSpawner : public InfiniteSpawner {
  public:
    explicit GateSpawner(const GateRun& run);

    void OnStart() override;

  protected:
    void SetWaveWeights(int waveNumber) override;
    void SetCustomEnemyCount(int waveGateCounter) override;

  private:
    void StartWaveCoroutine();
    engine::Routine SpawnWave();

    const GateRun& run_;
};

// The lower-case class names are intended: the gate spawners keep the names they are known by.
class commonGateSpawner : public GateSpawner {
  public:
    commonGateSpawner();
};
class rareGateSpawner : public GateSpawner {
  public:
    rareGateSpawner();
};
class legendaryGateSpawner : public GateSpawner {
  public:
    legendaryGateSpawner();
};
class mythicGateSpawner : public GateSpawner {
  public:
    mythicGateSpawner();
};
