// The older scripted spawner: four hand-written waves picked by GameManager's CurrentWave, each
// placing its enemies one second apart along a fixed line. Once a wave has placed its last enemy
// and none of them is left alive it opens the run screen's end-of-wave menu. Every enemy death in
// the scene lowers enemyCount.
#pragma once

#include <array>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"

class GameManager;
class UIManager;

class EnemySpawner : public engine::Component {
  public:
    // Enemy templates, authored with the scene. testEnemy is a leftover nothing places.
    engine::Template testEnemy;
    engine::Template zombieEnemy;
    engine::Template tankSoldierEnemy;
    engine::Template goblinEnemy;
    engine::Template werewolfEnemy;
    engine::Template darkknightEnemy;  // all lower case on purpose: the template's established name

    // Enemies placed minus enemy deaths; every enemy lowers it by one when it dies.
    int enemyCount = 0;
    // Mirrors the run screen's end-of-wave menu; the run screen sets and clears it.
    bool EndOfWaveMenuIsOn = false;
    engine::Ref<UIManager> uiManager;
    // A request for the wave CurrentWave: set when started and by the next-wave button, cleared
    // by the wave that answers it.
    bool WaveStart = false;

    // Where the scripted line of enemies is placed: x is drawn per enemy, y and z are fixed.
    static constexpr float kLineMinX = 7.916f;
    static constexpr float kLineMaxX = 11.581f;
    static constexpr float kLineY = -2.875f;
    static constexpr float kLineZ = -9.547841f;
    static constexpr int kStepsPerWave = 8;

    int GetWaveCount() const { return waveCount; }

    void OnStart() override;
    void OnFrame() override;

  private:
    using EnemyTemplate = engine::Template EnemySpawner::*;
    using Step = std::vector<EnemyTemplate>;
    using Wave = std::array<Step, kStepsPerWave>;

    engine::Routine WaveOne();
    engine::Routine WaveTwo();
    engine::Routine WaveThree();
    engine::Routine WaveFour();
    engine::Routine PlaceWave(const Wave& wave);
    void PlaceEnemy(const engine::Template& enemy);

    static const std::array<Wave, 4>& Waves();

    int waveCount = 1;
    bool LastEnemySpawn = false;
    engine::Ref<GameManager> gameManager;
};
