// One goal over a field of the player's record (a counter to reach, a float to reach or a flag to
// take) with its XP reward. It keeps nothing between calls: every answer is read afresh from the
// record the profile store holds at that moment.
#pragma once

#include <string>

class PlayerData;

class Objective {
  public:
    std::string description;
    // The exact (case-sensitive) name of a field of the player's record.
    std::string targetVariableName;
    // "int", "float" or "bool": which of the three targets below applies.
    std::string targetVariableType;
    int targetValue = 0;
    float targetFloatValue = 0;
    bool targetBoolValue = false;
    int xpReward = 0;
    // Set when claimed; the claim that is saved is the record's completedObjectives, not this.
    bool isClaimed = false;

    // A store that is missing, a field the record does not have, or a type name that is not one
    // of the three (or does not match the field) all read as "not started".
    bool IsComplete(const PlayerData* playerData) const;
    // How far along the player is, from 0 to 1.
    float GetProgress(const PlayerData* playerData) const;
    // "12/50", "3.5/10.0", "Complete"/"Incomplete"; "0/?" for an unknown field, "?" for an
    // unknown type name.
    std::string GetProgressText(const PlayerData* playerData) const;
};
