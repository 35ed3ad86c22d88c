/*
 * Builds the goal list by value, afresh on each call, through three helpers, one for each kind of
 * target. A helper sets the type name together with the one target that name selects and leaves
 * the other two targets at their defaults. Field names are plain strings, so a misspelt one still
 * compiles and its goal then reads as not started.
 */
#include "game/objectives/ShippedObjectives.h"

#include <string>

namespace {

// The named field must be an int of the record: a type name that does not match the field also
// reads as not started.
Objective Counter(std::string description, std::string field, int target, int reward) {
    Objective o;
    o.description = std::move(description);
    o.targetVariableName = std::move(field);
    o.targetVariableType = "int";
    o.targetValue = target;
    o.xpReward = reward;
    return o;
}

Objective Reach(std::string description, std::string field, float target, int reward) {
    Objective o;
    o.description = std::move(description);
    o.targetVariableName = std::move(field);
    o.targetVariableType = "float";
    o.targetFloatValue = target;
    o.xpReward = reward;
    return o;
}

Objective Flag(std::string description, std::string field, bool target, int reward) {
    Objective o;
    o.description = std::move(description);
    o.targetVariableName = std::move(field);
    o.targetVariableType = "bool";
    o.targetBoolValue = target;
    o.xpReward = reward;
    return o;
}

}  // namespace

// Rewards are sized against the shop: early goals pay for a first damage (65 XP) or range
// (110 XP) upgrade, the rare kills and gate clears for resurrecting the kind they took.
std::vector<Objective> ShippedObjectives() {
    // The length matters too: in a scene with no ObjectiveManager, PlayerData's LoadFromJson cuts
    // a longer claim array to it, so 20 saved flags would keep the first 17.
    return {
        Flag("Finish the tutorial", "isTutorialComplete", true, 50),
        Counter("Defeat 10 zombies", "zombieKills", 10, 50),
        Counter("Defeat 25 goblins", "goblinKills", 25, 80),
        Counter("Defeat 10 tank soldiers", "tankKills", 10, 120),
        Counter("Defeat 10 werewolves", "wolfKills", 10, 120),
        Counter("Defeat 5 dark knights", "dKnightKills", 5, 150),
        Counter("Defeat a snake", "snakeKills", 1, 300),
        Counter("Defeat a demon", "demonKills", 1, 1000),
        Counter("Defeat a statue", "statueKills", 1, 2000),
        Reach("Reach wave 10", "InfiniteHighscore", 10.0f, 100),
        Reach("Reach wave 30", "InfiniteHighscore", 30.0f, 300),
        Reach("Reach wave 60", "InfiniteHighscore", 60.0f, 800),
        Counter("Enter a common gate", "commonGatesEntered", 1, 100),
        Counter("Clear a common gate", "commonGatesCompleted", 1, 150),
        Counter("Clear a rare gate", "rareGatesCompleted", 1, 300),
        Counter("Clear a legendary gate", "legendaryGatesCompleted", 1, 800),
        Counter("Clear a mythic gate", "mythicGatesCompleted", 1, 1500),
    };
}
