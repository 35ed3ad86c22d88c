// The eight enemy kinds and their own numbers, by enemy kind id (1 Zombie .. 8 Statue; 0 is an
// empty summon slot). This is the one place an enemy's numbers live: the kinds read their start
// values from here, and every other per-kind table of the game keys on the same id.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace engine {
class GameObject;
}
class BaseEnemy;

struct EnemyKind {
    int id;
    std::string_view className;    // the component that carries the kind ("DarkKnight")
    std::string_view displayName;  // how the kind is written for the player ("Dark Knight")
    int baseHealth;
    float healthMultiplier;
    float ESpeed;  // walking speed before the difficulty and wave scaling
    int EAttack;
    float EAtkSpeed;  // seconds between hits before the difficulty and wave scaling
    int XPValue;
};

namespace EnemyKinds {

inline constexpr int kFirstId = 1;
inline constexpr int kLastId = 8;
inline constexpr int kCount = kLastId - kFirstId + 1;

// In id order: kAll[id - 1] is the kind of `id`.
inline constexpr std::array<EnemyKind, kCount> kAll{{
    // id  class          display          health  mult  speed  atk  interval  xp
    {1, "Zombie", "Zombie", 6, 2.0f, 0.9f, 2, 3.0f, 10},
    {2, "TankSoldier", "Tank Soldier", 25, 2.0f, 0.6f, 3, 2.5f, 30},
    {3, "Goblin", "Goblin", 6, 2.0f, 0.9f, 2, 3.0f, 10},
    {4, "Werewolf", "Werewolf", 12, 2.0f, 2.4f, 5, 3.0f, 22},
    {5, "DarkKnight", "Dark Knight", 13, 2.0f, 0.9f, 5, 2.0f, 28},
    {6, "Snake", "Snake", 50, 2.0f, 0.4f, 10, 5.0f, 200},
    {7, "Demon", "Demon", 100, 4.0f, 0.9f, 20, 3.0f, 666},
    {8, "Statue", "Statue", 175, 4.0f, 0.9f, 30, 3.0f, 666},
}};

// The table is read by position, so every row must sit at its id.
static_assert([] {
    for (std::size_t i = 0; i < kAll.size(); ++i)
        if (kAll[i].id != static_cast<int>(i) + kFirstId) return false;
    return true;
}());

constexpr bool IsKindId(int id) {
    return id >= kFirstId && id <= kLastId;
}

// The kind of an enemy kind id, or nullptr for an empty slot or an unknown id.
constexpr const EnemyKind* ById(int id) {
    return IsKindId(id) ? &kAll[static_cast<std::size_t>(id - kFirstId)] : nullptr;
}

// How much tougher and faster enemies are on a difficulty: easy 0.9, hard 1.05, anything else 1.
// The wave spawner's DifficultyByID answers with this.
constexpr float DifficultyFactor(int difficultyId) {
    return difficultyId == 1 ? 0.9f : (difficultyId == 3 ? 1.05f : 1.0f);
}

// How the time between an enemy's hits stretches on a difficulty: easy waits longer (1.05), hard
// hits sooner (0.95).
constexpr float AttackIntervalFactor(int difficultyId) {
    return difficultyId == 1 ? 1.05f : (difficultyId == 3 ? 0.95f : 1.0f);
}

// Adds the component of kind `id` (Zombie for 1 ... Statue for 8) to an object, for the enemy
// templates. nullptr for any other id, and nothing is added.
BaseEnemy* AddComponentOfKind(engine::GameObject& object, int id);

}  // namespace EnemyKinds
