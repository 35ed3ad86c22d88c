// What play can make of the player record. A save file is the player's to edit: a value beyond
// these bounds is still used (the counters and prices that meet it saturate), but it is reported
// once when the file is read.
#pragma once

#include <string>
#include <vector>

#include "game/profile/PlayerStats.h"

class PlayerStatsLimits {
  public:
    // More than a lifetime of play: a billion kills, waves, XP or upgrades.
    static constexpr int kMostPlayReaches = 1'000'000'000;
    // The wave numbers are whole numbers held in floats; a float counts whole numbers exactly up to
    // 2^24, far beyond any wave a player reaches.
    static constexpr float kHighestWave = 16'777'216.0f;
    // The attack box's size and place: the range upgrade stops at 12.
    static constexpr float kFarthestBox = 1000.0f;

    // The names of the fields, in table order, whose values play cannot produce.
    static std::vector<std::string> OutOfReach(const PlayerStats& stats);
};
