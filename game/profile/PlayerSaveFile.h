// The save file on the device: where it lives, the crash-safe write, and the read that copes with
// a missing, damaged or partly readable file without ever stopping the game.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services.h"
#include "game/profile/PlayerStats.h"
#include "game/profile/PlayerStatsJson.h"
#include "game/profile/PlayerStatsLimits.h"

class PlayerSaveFile {
  public:
    static constexpr std::string_view kFileName = "PlayerStatsData.json";

    // The per-user data directory followed directly by "/PlayerStatsData.json".
    static std::string Path(const engine::Storage& storage);

    // A save file's text and what reading it gives. Reading is a function of the text alone, so
    // a load that finds the same bytes again (the file this run's last save wrote, or the one it
    // read last) takes the result instead of parsing them anew.
    struct KnownText {
        std::string text;
        PlayerStatsJson::ReadResult read;
    };

    struct WriteResult {
        bool ok = false;
        bool refused = false;  // not tried: saving is off for this run (see SaveSession)
        std::string error;     // the failure's own message when !ok
        // Values of the record that no file may hold (a number that is not finite) and were
        // written within the game's limits instead: "PAtkSpeed infinity to 10".
        std::string adjusted;
    };
    // Replaces the whole file with the record's compact JSON; a crash at any moment leaves the old
    // file or the new one. Never writes what Load would refuse or correct: values beyond what play
    // reaches (a number that is not finite too) are written within the game's limits
    // (PlayerStatsLimits), and a record too large for a save file is not written at all (the old
    // file stays and the result says why). On failure the old file is untouched. Logs nothing.
    // With `known`, a write that succeeded leaves its text there with the record it reads back as:
    // the record as written, every member read (the writer's text reads back to the bit).
    static WriteResult Write(engine::Storage& storage, const PlayerStats& stats, KnownText* known = nullptr);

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
        // Loaded: values beyond what play can reach, brought within it.
        std::vector<PlayerStatsLimits::Change> clamped;
        // Loaded with unreadMembers or clamped values: the file's own bytes, which a save must
        // keep aside before it replaces them.
        std::string originalText;
        std::string problem;  // Damaged / Unreadable: why
        // Damaged / Unreadable: where the file now is. Empty when it was not moved aside; it must
        // then not be overwritten (blocked).
        std::string movedTo;
        bool blocked = false;
    };
    // Reads the file. A read error is tried again a few times (a busy card or a flaky cable);
    // a file that still cannot be read stays where it is and is reported as blocked: it may read
    // well at the next start. A damaged file, or something at the path that is not a file, is
    // moved aside (PlayerStatsData.json.bad, .bad1, ...; never deleted) so that the next save
    // cannot destroy what may still be recovered from it; one that cannot be moved is blocked too.
    // Values beyond what play can reach are brought within it. Logs one line for a damaged or
    // unreadable file (an error when blocked), one naming the members that could not be read and
    // one naming the values brought within reach.
    // With `told`, a line already in it is not logged again (and each logged line is added): a
    // file read at every scene start is reported once a run.
    // With `leaveInPlace` (the folder is another game's), nothing is moved: a damaged file is
    // reported and blocked.
    // With `known`, a file holding exactly its text is not parsed again, and a text parsed here
    // is kept there for the next load.
    static LoadResult Load(engine::Storage& storage, std::set<std::string>* told = nullptr,
                           bool leaveInPlace = false, KnownText* known = nullptr);

    // Writes `text` beside the save under the first free aside name, unless an aside file already
    // holds exactly these bytes. Returns the file that holds them, or "" with the reason in *error.
    static std::string KeepAside(engine::Storage& storage, const std::string& text, std::string* error);

    // The aside copies beside the save (PlayerStatsData.json.bad, .bad1, ...), newest last: in
    // the order they were put aside.
    static std::vector<std::string> AsideCopies(const engine::Storage& storage);
    // The newest aside copy whose every member reads, or "" if there is none.
    static std::string NewestWholeAsideCopy(const engine::Storage& storage);
    // Puts the aside copy's bytes back at the save path (the copy stays where it is). Only into a
    // free save path: something standing there is never replaced. False with the reason.
    static bool Restore(engine::Storage& storage, const std::string& aside, std::string* error);
};
