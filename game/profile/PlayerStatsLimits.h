// What play can make of the player record. A save file is the player's to edit, and an edited (or
// damaged) value beyond these bounds would stop the game: a wave so late that the enemies outrun
// the physics, no health to refill, a price that cannot be counted. Such a value is brought into
// the range play reaches when the file is read, and the writer never puts a value outside it (nor a
// number JSON cannot hold) into the file.
#pragma once

#include <string>
#include <vector>

#include "game/profile/PlayerStats.h"

class PlayerStatsLimits {
  public:
    // More than a lifetime of play: a billion kills, XP, damage or upgrades.
    static constexpr int kMostPlayReaches = 1'000'000'000;
    // The latest wave that still plays: enemies walk faster with every wave, and far beyond this
    // they cross the player between two physics steps and never fight. Days of play away.
    static constexpr float kHighestWave = 10'000.0f;
    // The lowest: anything that rounds to wave 0.
    static constexpr float kLowestWave = -0.5f;
    // The attack box's size and place, and the other floats of the player: the range upgrade stops
    // at 12 wide, just beside the player.
    static constexpr float kFarthestBox = 1000.0f;

    struct Change {
        std::string field;  // the field's name
        std::string from;   // its value before, as text
        std::string to;     // after
    };
    // Brings every value into the range play reaches (a number that is not finite too), and says
    // what changed, in table order. The attack box's size and place go back to a new record's
    // together, as play moves them together. Ids (difficulty, summon slots) are left alone: a bad id
    // gets its own warning where it is used and changes nothing.
    static std::vector<Change> Clamp(PlayerStats& stats);
    // "InfiniteWaveCount 3e+38 to 10000, PAtkDam -2147483648 to 1".
    static std::string Describe(const std::vector<Change>& changes);
};
