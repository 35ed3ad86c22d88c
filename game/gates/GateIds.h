// The two ways a gate's rarity is numbered. The roll of the infinite mode draws a roll id (and counts
// it in the ...GatesRolled counters); a placed gate and the gate scenes carry a scene id, which picks
// the gate's colour, the scene to load and the ...GatesEntered / ...GatesCompleted counters. The two
// meet only in the scene id each gate template carries. Keeping them as separate types makes passing
// one where the other belongs a compile error instead of a miscounted rarity.
#pragma once

#include <optional>

// Drawn by the infinite spawner's gate roll: 1 common, 2 rare, 3 legendary, 4 mythic.
enum class GateRollId : int { Common = 1, Rare = 2, Legendary = 3, Mythic = 4 };

// Held in GateController::GateID: 1 rare, 2 mythic, 3 legendary, 4 common.
enum class GateSceneId : int { Rare = 1, Mythic = 2, Legendary = 3, Common = 4 };

constexpr int ToInt(GateRollId id) {
    return static_cast<int>(id);
}
constexpr int ToInt(GateSceneId id) {
    return static_cast<int>(id);
}

// The roll id of a plain number, or nothing for a number outside 1 to 4.
constexpr std::optional<GateRollId> GateRollIdFrom(int id) {
    if (id < 1 || id > 4) return std::nullopt;
    return static_cast<GateRollId>(id);
}

// The scene id of a plain number, or nothing for a number outside 1 to 4.
constexpr std::optional<GateSceneId> GateSceneIdFrom(int id) {
    if (id < 1 || id > 4) return std::nullopt;
    return static_cast<GateSceneId>(id);
}

// The scene id each gate template carries for its roll, so that the rarity rolled is the rarity
// entered and completed.
constexpr GateSceneId SceneIdOfRoll(GateRollId roll) {
    switch (roll) {
        case GateRollId::Common:
            return GateSceneId::Common;
        case GateRollId::Rare:
            return GateSceneId::Rare;
        case GateRollId::Legendary:
            return GateSceneId::Legendary;
        case GateRollId::Mythic:
            return GateSceneId::Mythic;
    }
    return GateSceneId::Common;
}
