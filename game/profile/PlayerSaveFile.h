// The save file on the device: where it lives, the crash-safe write, and the read that copes with
// a missing, damaged or partly readable file without ever stopping the game.
#pragma once

#include <set>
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
        bool refused = false;  // not tried: saving is off for this run (see SaveSession)
        std::string error;     // the failure's own message when !ok
    };
    // Replaces the whole file with the record's compact JSON; a crash at any moment leaves the old
    // file or the new one. On failure the old file is untouched. Logs nothing.
    static WriteResult Write(engine::Storage& storage, const PlayerStats& stats);

    enum class LoadStatus {
        Missing,     // nothing at the path: nothing to do
        Loaded,      // a record was read (maybe with some members left at their defaults)
        Damaged,     // not one JSON object
        Unreadable,  // something stands at the path but could not be read (a read error, a folder)
    };
    struct LoadResult {
        LoadStatus status = LoadStatus::Missing;
        PlayerStats stats;                       // the record read when Loaded
        std::vector<std::string> unreadMembers;  // Loaded: members that kept a new record's value
        std::vector<std::string> outOfReach;     // Loaded: members beyond what play can reach
        // Loaded with unreadMembers: the file's own bytes, which a save must keep aside before it
        // replaces them.
        std::string originalText;
        std::string problem;  // Damaged / Unreadable: why
        // Damaged / Unreadable: where the file now is. Empty when it could not be moved aside; it
        // must then not be overwritten (blocked).
        std::string movedTo;
        bool blocked = false;
    };
    // Reads the file. A damaged or unreadable file is moved aside (PlayerStatsData.json.bad,
    // .bad1, ...; never deleted) so that the next save cannot destroy what may still be recovered
    // from it; one that cannot be moved is reported as blocked. Logs one line for a damaged or
    // unreadable file (an error when blocked), one naming the members that could not be read and
    // one naming the values beyond what play can reach.
    // With `told`, a line already in it is not logged again (and each logged line is added): a
    // file read at every scene start is reported once a run.
    static LoadResult Load(engine::Storage& storage, std::set<std::string>* told = nullptr);

    // Writes `text` beside the save under the first free aside name, unless an aside file already
    // holds exactly these bytes. Returns the file that holds them, or "" with the reason in *error.
    static std::string KeepAside(engine::Storage& storage, const std::string& text, std::string* error);
};
