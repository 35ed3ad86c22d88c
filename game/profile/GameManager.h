// Holds the scripted spawner's wave number. Its other members have no effect on the game: they are
// kept so scenes that author them still load.
#pragma once

#include "engine/handle.h"
#include "game/profile/Singleton.h"

class InfiniteSpawner;

class GameManager : public Singleton<GameManager> {
  public:
    // The unused record of an older save scheme.
    struct SaveData {
        int LastCompletedWave = 0;
        int HighestWaveReached = 0;
        int waveNumber = 0;
    };

    // The scripted spawner's current wave; the run screen's next-wave button raises it.
    int CurrentWave = 0;
    int LastCompletedWave = 0;
    int HighestWaveReached = 0;

    void OnStart() override;
    void OnFrame() override;

    void WriteData() {}
    void LoadData() {}

  private:
    engine::Ref<InfiniteSpawner> infiniteSpawner;
};
