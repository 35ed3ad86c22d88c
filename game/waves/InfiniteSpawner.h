// The infinite mode's waves: each wave's enemy mix and size come from the wave number, the enemies
// walk in one by one from random points of the spawn box, and the next wave follows once the last
// one is down. Every tenth wave may roll and place a gate. It also counts every enemy death into
// the record's kill counters and holds the difficulty factor of the enemies' health. The four gate
// spawners build on it and replace its start, its wave routine and its wave tables.
#pragma once

#include "engine/audio.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "game/waves/GateRun.h"
#include "game/waves/WaveTable.h"

class BackgroundManager;
class BaseEnemy;
class GameManager;
class GateController;
class PlayerController;
class PlayerData;
class UIManager;
class WaveTransitionEffect;

class InfiniteSpawner : public engine::Component {
  public:
    InfiniteSpawner();

  protected:
    // Partners, found when the spawner starts; any of them may be missing.
    engine::Ref<BaseEnemy> baseEnemy;  // an enemy already standing at start; only tested for life
    engine::Ref<PlayerController> playerController;
    engine::Ref<GateController> gateController;
    engine::Ref<UIManager> uiManager;
    engine::Ref<GameManager> gameManager;
    engine::Ref<PlayerData> playerData;
    engine::Ref<BackgroundManager> backgroundManager;

  public:
    // ---- authored with the scene ----
    engine::Ref<WaveTransitionEffect> waveTransitionEffect;

    engine::Template testEnemy;  // a leftover nothing places
    // Enemy templates for kind ids 1 to 8.
    engine::Template zombieEnemy;
    engine::Template tankSoldierEnemy;
    engine::Template goblinEnemy;
    engine::Template werewolfEnemy;
    engine::Template darkknightEnemy;  // all lower case on purpose: the template's established name
    engine::Template snakeEnemy;
    engine::Template demonEnemy;
    engine::Template statueEnemy;

    // Weights of the enemy draw for kind ids 1 to 8; every wave writes them from the wave table.
    int zombieWeight = 5;
    int tankSoldierWeight = 3;
    int goblinWeight = 2;
    int werewolfWeight = 1;
    int darkknightWeight = 1;
    int snakeWeight = 0;
    int demonWeight = 0;
    int statueWeight = 0;

    engine::Ref<engine::AudioSource> waveHorn;    // sounds at every infinite wave start
    engine::Ref<engine::AudioSource> spawnSound;  // not played
    // Opposite corners of the box the enemies walk in from.
    engine::Ref<engine::GameObject> spawnPointA;
    engine::Ref<engine::GameObject> spawnPointB;

    // The pause between two infinite waves is drawn from this range, in seconds.
    float minWaveTime = 0.5f;
    float maxWaveTime = 0.8f;
    // Enemies in a wave that asks for no count of its own.
    int enemiesPerWave = 5;
    // The wave's own count when above 0 (set per wave from the wave table).
    int customEnemiesPerWave = 0;

    // Gate templates for roll ids 1 to 4 (common, rare, legendary, mythic).
    engine::Template gateCommon;
    engine::Template gateRare;
    engine::Template gateLegendary;
    engine::Template gateMythic;
    engine::Ref<engine::GameObject> gateSpawnPoint;  // where a rolled gate stands
    int gateCommonWeight = 10;
    int gateRareWeight = 5;
    int gateLegendaryWeight = 2;
    int gateMythicWeight = 1;

    // ---- state others read and write ----
    bool IsInfiniteScene = true;  // false in a gate scene: deaths there are gate kills too
    int waveCounter = 0;          // the current infinite wave
    int waveGateCounter = 0;      // the current gate wave (gate scenes only)

    // The start step; each gate spawner has its own.
    void OnStart() override;

    // How much tougher enemies are on a difficulty: 0.9 easy (1), 1.05 hard (3), else 1.
    static float DifficultyByID(int id);
    // The template of enemy kind id 1 to 8; empty for any other id or a template left unset.
    engine::Template SpawnEnemyByID(int id) const;
    void TrackEnemyKill(int enemyID);
    void TrackEnemyGateKill(int enemyID);
    // The infinite kill counter of a kind; 0 for an id outside 1 to 8.
    int GetKillCount(int enemyID) const;
    // A kind id drawn by the eight weights.
    int GetRandomEnemyID();
    // A random point of the spawn box, world coordinates.
    engine::Vec3 GetRandomPosition();
    bool AreAllEnemiesDead() const;
    // A gate roll id drawn by the four gate weights.
    int GetRandomGateID();
    // The gate template of roll id 1 to 4; empty otherwise.
    engine::Template SpawnGateByID(int id) const;
    // Rolls a gate, counts the roll, places the gate and opens the gate menu.
    void OpenGateEvent();

  protected:
    virtual void SetWaveWeights(int waveNumber);
    virtual void SetCustomEnemyCount(int waveNumber);

    // ---- shared by the infinite run and the gate runs ----
    void FindPartners();
    void ApplyWaveWeights(const WaveTable& table, int waveNumber);
    void ApplyCustomEnemyCount(const WaveTable& table, int waveNumber);
    int EnemiesThisWave() const { return customEnemiesPerWave > 0 ? customEnemiesPerWave : enemiesPerWave; }
    // Clears the blood and hit effects of the last wave, when the enemy seen at start still stands.
    void ClearLastWaveEffects();
    // Places one drawn enemy, if its kind has a template.
    void PlaceRandomEnemy();

    // A gate spawner's start step, the second half of its delayed start, and its wave routine.
    void StartGateRun(const GateRun& run);
    void ShowGateColour(const GateRun& run);
    engine::Routine RunGateWaves(const GateRun& run);

  private:
    void StartWaveCoroutine();
    engine::Routine SpawnWave();

    // The enemy AreAllEnemiesDead last found standing. The waves ask every frame until the last
    // one is down: while that one still stands (alive, shown, tagged "Enemy") it answers alone.
    mutable engine::Ref<engine::GameObject> standingEnemy_;
};
