// The hit box in front of one summon slot: every enemy that walks into it is struck once by the
// summon standing there, harder at higher infinite waves. The Dark Knight and the Snake strike a
// second time a moment later.
#pragma once

#include <map>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/routine.h"

class BaseEnemy;
class EnemySpawner;
class PlayerData;
class Summoner;

class SummonDamage : public engine::Component {
  public:
    engine::Ref<EnemySpawner> waveManager;  // authored with some scenes; nothing reads it
    engine::Ref<Summoner> summoner;
    engine::Ref<PlayerData> playerData;
    // Kind standing in the slot this hit box serves; 0 is an empty slot, which never strikes.
    int summonID = 0;
    // How much harder than its base damage each kind strikes.
    std::map<int, float> damageMultipliers;

    // Seconds until the second strike of the kinds that strike twice.
    static constexpr float kDelayedHitSeconds = 1.5f;

    SummonDamage();

    void OnStart() override;
    void OnContactStart(engine::Collider& other) override;

    float GetDamageMultiplierByID(int enemyID) const;
    // The strike before rounding: base damage × multiplier + the infinite wave × 0.2.
    float CalculateSummonDamage(int enemyID) const;
    // Shows or hides this hit box.
    void SetActive(bool isActive);

    // Whether a summon of the kind strikes a second time.
    static bool StrikesTwice(int enemyID) { return enemyID == 5 || enemyID == 6; }

  private:
    engine::Routine DelayedDamage(engine::Ref<BaseEnemy> enemy, int damage);
};
