// The save file's text form of the player record: one compact JSON object, members in the order of
// the field table, floats in their shortest text that reads back to the same 32-bit value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/profile/PlayerStats.h"

class PlayerStatsJson {
  public:
    // A save file larger than this is not one of ours: the whole record is a few kilobytes even
    // with hundreds of objectives.
    static constexpr std::size_t kMaxBytes = 1u << 20;

    enum class Status {
        Ok,       // every member read
        Partial,  // a JSON object, but some members were missing or unreadable: they keep defaults
        Damaged,  // not one JSON object (empty, truncated, trailing bytes, too large, not JSON)
    };

    struct ReadResult {
        Status status = Status::Damaged;
        // The record read; for Partial, unreadable members hold a new record's values. Only
        // meaningful when status is not Damaged.
        PlayerStats stats;
        // Partial: the names of the members that could not be read, in table order.
        std::vector<std::string> unreadMembers;
        // Damaged: why.
        std::string problem;
    };

    static std::string Write(const PlayerStats& stats);
    static ReadResult Read(std::string_view text);
};
