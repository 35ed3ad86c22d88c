/*
 * Turns a contact with an enemy into damage. OnContactStart filters out everything but enemies and
 * empty slots, strikes at once with the rounded result of CalculateSummonDamage, and for some
 * kinds starts a routine that strikes again later. Base damage comes from the Summoner and the
 * wave from PlayerData, both read at the moment of the strike. The run screen uses the same
 * calculation for its captions.
 */
#include "game/summons/SummonDamage.h"

#include "engine/log.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "game/enemies/BaseEnemy.h"
#include "game/profile/PlayerData.h"
#include "game/summons/Summoner.h"

SummonDamage::SummonDamage() {
    // Keyed by the same kind ids as the table in Summoner.cpp; a kind left out here strikes with
    // its plain base damage.
    damageMultipliers = {
        {1, 1.1f},   // Zombie
        {2, 1.3f},   // TankSoldier
        {3, 1.1f},   // Goblin
        {4, 1.4f},   // Werewolf
        {5, 1.4f},   // DarkKnight
        {6, 6.0f},   // Snake
        {7, 12.0f},  // Demon
        {8, 12.0f},  // Statue
    };
}

void SummonDamage::OnStart() {
    summoner = scene().FindFirst<Summoner>();
    playerData = scene().FindFirst<PlayerData>();
    if (!summoner) engine::Log::Error("Summoner script not found in the scene!");
}

float SummonDamage::GetDamageMultiplierByID(int enemyID) const {
    auto it = damageMultipliers.find(enemyID);
    return it != damageMultipliers.end() ? it->second : 1.0f;
}

float SummonDamage::CalculateSummonDamage(int enemyID) const {
    const Summoner* slots = summoner.get();
    // Covers a call made before OnStart has filled the handle.
    if (!slots) slots = scene().FindFirst<Summoner>(true);
    const float base = slots ? static_cast<float>(slots->GetDamageByID(enemyID)) : 0.0f;
    PlayerData* store = PlayerData::Instance();
    const float wave = store ? store->playerStats.InfiniteWaveCount : 0.0f;
    // The bonus is added after multiplying: kind 1 at wave 3 gives 2 × 1.1 + 0.6 = 2.8, which
    // strikes for 3.
    return base * GetDamageMultiplierByID(enemyID) + wave * 0.2f;
}

void SummonDamage::SetActive(bool isActive) {
    gameObject().SetActive(isActive);
}

void SummonDamage::OnContactStart(engine::Collider& other) {
    engine::GameObject& target = other.gameObject();
    if (!target.CompareTag("Enemy")) return;
    BaseEnemy* enemy = target.GetComponent<BaseEnemy>();
    Summoner* slots = summoner.get();
    if (!enemy || !slots) return;
    if (summonID == 0) return;

    const int base = slots->GetDamageByID(summonID);
    const int damage = engine::RoundHalfEven(CalculateSummonDamage(summonID));
    // A handle rather than the pointer goes to the routine, as the enemy may be gone when it
    // resumes.
    engine::Ref<BaseEnemy> struck(enemy);
    enemy->TakeDamage(damage);
    if (StrikesTwice(summonID)) StartRoutine(DelayedDamage(struck, base));
}

// Takes the base damage: 10 gives 5, and 5 gives 2.5, rounded to the even 2.
engine::Routine SummonDamage::DelayedDamage(engine::Ref<BaseEnemy> enemy, int damage) {
    co_await engine::Seconds(kDelayedHitSeconds);
    // An enemy killed meanwhile is already on its way out at the frame's end: no second strike.
    BaseEnemy* target = enemy.get();
    if (!target || target->gameObject().IsDestroyed()) co_return;
    // The second strike is half the base damage, without the multiplier or the wave bonus.
    target->TakeDamage(engine::RoundHalfEven(static_cast<float>(damage) * 0.5f));
}
