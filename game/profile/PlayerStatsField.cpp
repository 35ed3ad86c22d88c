/*
 * Builds the constant table that ties each field of the player record to its name, its member
 * pointer and, where a section starts, a heading. Callers walk the whole table, look up one entry
 * by exact name, or ask which section an index falls in. All of them get views or pointers into
 * the same array, so nothing is copied or freed.
 */
#include "game/profile/PlayerStatsField.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace {

// The name is the member spelled out, so a field can never be listed under another name.
#define STAT(member)                      \
    PlayerStatsField {                    \
#member, &PlayerStats::member, {} \
    }
// For the first field of a section. Fields after it carry an empty heading and belong to it by
// position, so a new first field must take the heading over.
#define STAT_UNDER(heading, member)            \
    PlayerStatsField {                         \
#member, &PlayerStats::member, heading \
    }

// The size must match the list: an extra entry does not compile, but a missing one leaves a last
// element with an empty name and a null member pointer.
const std::array<PlayerStatsField, 56> kFields{{
    STAT_UNDER("General Stats", IsNewGame),
    STAT(DifficultyID),
    STAT(IsInfinite),
    STAT(InfiniteWaveCount),
    STAT(InfiniteHighscore),

    STAT_UNDER("Player Stats", PlayerMaxHealth),
    STAT(PlayerHealth),
    STAT(PlayerXP),
    STAT(PAtkDam),
    STAT(PAtkSpeed),
    STAT(PAtkRangeIncrease),
    STAT(PAtkRange),
    STAT(PAtkRangePosition),
    STAT(PAtkRangeCount),

    STAT_UNDER("Summons", Summon1ID),
    STAT(Summon2ID),
    STAT(Summon3ID),

    STAT_UNDER("Summon Count", zombieSummon),
    STAT(tankSummon),
    STAT(goblinSummon),
    STAT(wolfSummon),
    STAT(snakeSummon),
    STAT(dKnightSummon),
    STAT(demonSummon),
    STAT(statueSummon),

    STAT_UNDER("Infinite Kill Tracker", zombieKills),
    STAT(tankKills),
    STAT(goblinKills),
    STAT(wolfKills),
    STAT(dKnightKills),
    STAT(snakeKills),
    STAT(demonKills),
    STAT(statueKills),

    STAT_UNDER("Gate Kill Tracker", zombieGateKills),
    STAT(tankGateKills),
    STAT(goblinGateKills),
    STAT(wolfGateKills),
    STAT(dKnightGateKills),
    STAT(snakeGateKills),
    STAT(demonGateKills),
    STAT(statueGateKills),

    STAT_UNDER("Gates Rolled", commonGatesRolled),
    STAT(rareGatesRolled),
    STAT(legendaryGatesRolled),
    STAT(mythicGatesRolled),

    STAT_UNDER("Gates Entered", commonGatesEntered),
    STAT(rareGatesEntered),
    STAT(legendaryGatesEntered),
    STAT(mythicGatesEntered),

    STAT_UNDER("Gates Complete", commonGatesCompleted),
    STAT(rareGatesCompleted),
    STAT(legendaryGatesCompleted),
    STAT(mythicGatesCompleted),

    STAT_UNDER("Objectives", completedObjectives),

    STAT_UNDER("Settings", isTutorialComplete),
    STAT(isSoundOn),
}};

#undef STAT
#undef STAT_UNDER

}  // namespace

std::span<const PlayerStatsField> PlayerStatsField::All() {
    return kFields;
}

const PlayerStatsField* PlayerStatsField::Find(std::string_view fieldName) {
    // Goals read their fields by name every frame: the table is indexed by name once.
    static const std::unordered_map<std::string_view, const PlayerStatsField*> byName = [] {
        // Keys view the string literals made by the macros and values point into kFields, so
        // neither dangles.
        std::unordered_map<std::string_view, const PlayerStatsField*> m;
        for (const auto& f : kFields) m.emplace(f.name, &f);  // the first of a name, as a search finds
        return m;
    }();
    auto it = byName.find(fieldName);
    return it != byName.end() ? it->second : nullptr;
}

// Keeps the last heading met up to the index: for 7 (PlayerXP) it passes "General Stats" at 0 and
// returns "Player Stats" from 5. An index of 56 or more gives an empty view.
std::string_view PlayerStatsField::SectionOf(std::size_t index) {
    std::string_view heading;
    for (std::size_t i = 0; i < kFields.size() && i <= index; ++i)
        if (!kFields[i].heading.empty()) heading = kFields[i].heading;
    return index < kFields.size() ? heading : std::string_view{};
}

const char* PlayerStatsFieldTypeName(PlayerStatsFieldType type) {
    switch (type) {
        case PlayerStatsFieldType::Bool:
            return "bool";
        case PlayerStatsFieldType::Int:
            return "int";
        case PlayerStatsFieldType::Float:
            return "float";
        case PlayerStatsFieldType::Vector:
            return "vector";
        case PlayerStatsFieldType::BoolArray:
            return "bool array";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}
