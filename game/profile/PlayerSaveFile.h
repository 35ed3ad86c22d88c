// The save file on the device: where it lives, the crash-safe write, and the read that copes with
// a missing, damaged or partly readable file without ever stopping the game.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/services.h"
#include "game/profile/PlayerStats.h"

class PlayerSaveFile {
  public:
    static constexpr std::string_view kFileName = "PlayerStatsData.json";

    // The per-user data directory followed directly by "/PlayerStatsData.json".
    static std::string Path(const engine::Storage& storage);

    struct WriteResult {
        bool ok = false;
        std::string error;  // the failure's own message when !ok
    };
    // Replaces the whole file with the record's compact JSON; a crash at any moment leaves the old
    // file or the new one. On failure the old file is untouched. Logs nothing.
    static WriteResult Write(engine::Storage& storage, const PlayerStats& stats);

    enum class LoadStatus {
        Missing,     // no file: nothing to do
        Loaded,      // a record was read (maybe with some members left at their defaults)
        Damaged,     // not one JSON object; the file was moved aside (see movedTo)
        Unreadable,  // the file exists but could not be read; left where it is
    };
    struct LoadResult {
        LoadStatus status = LoadStatus::Missing;
        PlayerStats stats;                       // the record read when Loaded
        std::vector<std::string> unreadMembers;  // Loaded: members that kept a new record's value
        std::string problem;                     // Damaged / Unreadable: why
        std::string movedTo;                     // Damaged: where the file now is ("" if it stayed)
    };
    // Reads the file. A damaged file is moved aside (PlayerStatsData.json.bad, .bad1, ...; never
    // deleted) so that the next save cannot destroy what may still be recovered from it. Logs one
    // warning for a damaged or unreadable file and one naming the members that could not be read.
    static LoadResult Load(engine::Storage& storage);
};
