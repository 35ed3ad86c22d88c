#include "game/waves/EnemySpawner.h"

#include "engine/engine.h"
#include "game/profile/GameManager.h"
#include "game/runscreen/UIManager.h"

namespace {
using ES = EnemySpawner;
}

const std::array<EnemySpawner::Wave, 4>& EnemySpawner::Waves() {
    // One row per second of the wave; a row's enemies appear together, in the order listed.
    static const std::array<Wave, 4> waves{{
        {{{&ES::zombieEnemy},
          {&ES::zombieEnemy},
          {&ES::zombieEnemy},
          {&ES::zombieEnemy},
          {&ES::goblinEnemy},
          {&ES::zombieEnemy},
          {&ES::zombieEnemy, &ES::zombieEnemy},
          {&ES::goblinEnemy}}},
        {{{&ES::goblinEnemy},
          {&ES::goblinEnemy},
          {&ES::goblinEnemy},
          {&ES::goblinEnemy},
          {&ES::goblinEnemy},
          {&ES::goblinEnemy},
          {&ES::tankSoldierEnemy, &ES::goblinEnemy},
          {&ES::tankSoldierEnemy}}},
        {{{&ES::goblinEnemy},
          {&ES::goblinEnemy},
          {&ES::tankSoldierEnemy},
          {&ES::tankSoldierEnemy},
          {&ES::werewolfEnemy},
          {&ES::werewolfEnemy},
          {&ES::werewolfEnemy, &ES::tankSoldierEnemy},
          {&ES::darkknightEnemy}}},
        {{{&ES::werewolfEnemy},
          {&ES::werewolfEnemy, &ES::tankSoldierEnemy, &ES::tankSoldierEnemy},
          {&ES::goblinEnemy},
          {&ES::goblinEnemy},
          {&ES::goblinEnemy},
          {&ES::goblinEnemy},
          {&ES::tankSoldierEnemy, &ES::goblinEnemy},
          {&ES::tankSoldierEnemy}}},
    }};
    return waves;
}

void EnemySpawner::OnStart() {
    gameManager = scene().FindFirst<GameManager>();
    uiManager = scene().FindFirst<UIManager>();
    WaveStart = true;
}

void EnemySpawner::OnFrame() {
    // A wave clears WaveStart in its first step, which runs inside StartRoutine, so one request
    // starts one wave even though all four numbers are tested.
    if (GameManager* gm = gameManager.get()) {
        if (gm->CurrentWave == 1 && WaveStart) StartRoutine(WaveOne());
        if (gm->CurrentWave == 2 && WaveStart) StartRoutine(WaveTwo());
        if (gm->CurrentWave == 3 && WaveStart) StartRoutine(WaveThree());
        if (gm->CurrentWave == 4 && WaveStart) StartRoutine(WaveFour());
    }

    if (LastEnemySpawn && enemyCount <= 0 && !EndOfWaveMenuIsOn)
        if (UIManager* ui = uiManager.get()) ui->EndOfWaveMenuOn();
}

engine::Routine EnemySpawner::WaveOne() {
    return PlaceWave(Waves()[0]);
}
engine::Routine EnemySpawner::WaveTwo() {
    return PlaceWave(Waves()[1]);
}
engine::Routine EnemySpawner::WaveThree() {
    return PlaceWave(Waves()[2]);
}
engine::Routine EnemySpawner::WaveFour() {
    return PlaceWave(Waves()[3]);
}

engine::Routine EnemySpawner::PlaceWave(const Wave& wave) {
    LastEnemySpawn = false;
    WaveStart = false;
    co_await engine::Seconds(1.0f);
    for (const Step& step : wave) {
        for (EnemyTemplate enemy : step) PlaceEnemy(this->*enemy);
        co_await engine::Seconds(1.0f);
    }
    LastEnemySpawn = true;
}

void EnemySpawner::PlaceEnemy(const engine::Template& enemy) {
    const float x = engine().random().Range(kLineMinX, kLineMaxX);
    // Only an enemy that is really there can die and bring the count down again; counting a
    // template the scene left empty would keep the end-of-wave menu shut for good.
    if (scene().Instantiate(enemy, {x, kLineY, kLineZ}, engine::Quat::Identity())) enemyCount += 1;
}
