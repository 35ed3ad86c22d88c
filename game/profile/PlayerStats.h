// The player's whole persistent progress: one plain record whose field names are also the save
// file's member names and the names objectives read by. Fields stay in this order; the field table
// (PlayerStatsField) lists them in the same order and drives the file writer and reader.
// Every field but the claims is a bool, int, float or Vec3: the goals' progress stamp
// (ObjectiveManager) compares those by their bytes, so a field of another kind needs a look there.
#pragma once

#include <optional>
#include <vector>

#include "engine/math.h"

struct PlayerStats {
    // General Stats
    bool IsNewGame = false;
    int DifficultyID = 1;
    bool IsInfinite = true;
    float InfiniteWaveCount = 0;
    float InfiniteHighscore = 0;

    // Player Stats
    int PlayerMaxHealth = 100;
    int PlayerHealth = 100;
    int PlayerXP = 0;
    int PAtkDam = 1;
    float PAtkSpeed = 1.0f;
    float PAtkRangeIncrease = 0.25f;
    engine::Vec3 PAtkRange{1.6f, 1.0f, 5.2f};
    // -0.8699999, not -0.87: the box was placed by hand and the saved games carry this value.
    engine::Vec3 PAtkRangePosition{-0.8699999f, 0.12f, 0.036f};
    int PAtkRangeCount = 1;

    // Summons
    int Summon1ID = 0;
    int Summon2ID = 0;
    int Summon3ID = 0;

    // Summon Count (the Snake comes before the DarkKnight here, unlike the kill counters)
    int zombieSummon = 0;
    int tankSummon = 0;
    int goblinSummon = 0;
    int wolfSummon = 0;
    int snakeSummon = 0;
    int dKnightSummon = 0;  // "dKnight" is intended: the save file's key, as in dKnightKills
    int demonSummon = 0;
    int statueSummon = 0;

    // Infinite Kill Tracker
    int zombieKills = 0;
    int tankKills = 0;
    int goblinKills = 0;
    int wolfKills = 0;
    int dKnightKills = 0;
    int snakeKills = 0;
    int demonKills = 0;
    int statueKills = 0;

    // Gate Kill Tracker
    int zombieGateKills = 0;
    int tankGateKills = 0;
    int goblinGateKills = 0;
    int wolfGateKills = 0;
    int dKnightGateKills = 0;
    int snakeGateKills = 0;
    int demonGateKills = 0;
    int statueGateKills = 0;

    // Gates Rolled
    int commonGatesRolled = 0;
    int rareGatesRolled = 0;
    int legendaryGatesRolled = 0;
    int mythicGatesRolled = 0;

    // Gates Entered
    int commonGatesEntered = 0;
    int rareGatesEntered = 0;
    int legendaryGatesEntered = 0;
    int mythicGatesEntered = 0;

    // Gates Complete
    int commonGatesCompleted = 0;
    int rareGatesCompleted = 0;
    int legendaryGatesCompleted = 0;
    int mythicGatesCompleted = 0;

    // Objectives: one claim flag per objective of the list, in list order. Absent until the
    // objective list first sizes it.
    std::optional<std::vector<bool>> completedObjectives;

    // Settings
    bool isTutorialComplete = false;
    bool isSoundOn = false;

    bool operator==(const PlayerStats&) const = default;
};

// How many allies of an enemy kind (1 Zombie .. 8 Statue) the player owns; 0 for any other id.
inline int OwnedSummons(const PlayerStats& s, int kindId) {
    switch (kindId) {
        case 1:
            return s.zombieSummon;
        case 2:
            return s.tankSummon;
        case 3:
            return s.goblinSummon;
        case 4:
            return s.wolfSummon;
        case 5:
            return s.dKnightSummon;
        case 6:
            return s.snakeSummon;
        case 7:
            return s.demonSummon;
        case 8:
            return s.statueSummon;
        default:
            return 0;
    }
}
