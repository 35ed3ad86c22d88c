// What the save file's keeper remembers for the whole run of an engine, across scene loads: the
// data folder is this game's alone (another game on it means no saving this run); the first touch
// of the file tidies up after interrupted saves; a file that could not be read (or not moved aside
// when damaged) is never written over; the bytes of a partly readable file are kept aside before
// the first save replaces them; when a save did not reach the disk, the newest record stays in
// memory for the next scene (which would otherwise read the older file) until a save succeeds; and
// what the start screen tells the player about it.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "engine/services.h"
#include "game/profile/PlayerSaveFile.h"
#include "game/profile/PlayerStats.h"

namespace engine {
class Engine;
}

class SaveSession {
  public:
    // The session of this engine's run.
    static SaveSession& Of(engine::Engine& engine);

    // The record a scene's store takes: the newest unsaved one of this run if the last save
    // failed, else the file's (see PlayerSaveFile::Load). With saving off the file is not read
    // again: it is reported as Unreadable and blocked, without a new message.
    PlayerSaveFile::LoadResult Load(engine::Storage& storage);
    // Writes the record, unless saving is off for this run (refused, nothing written). Logs
    // nothing; the caller reports the result.
    PlayerSaveFile::WriteResult Save(engine::Storage& storage, const PlayerStats& stats);

    bool SavingOff() const { return blocked_.has_value(); }
    bool HoldsUnsavedRecord() const { return unsaved_.has_value(); }

    // What the player is told about the save, and the one thing offered to mend it.
    enum class Trouble {
        None,
        FolderInUse,  // another game holds the data folder: this one does not save
        Unreadable,   // the save could not be read: left where it is, this run does not save
        Stuck,        // damaged, and it could not be moved aside: this run does not save
        MovedAside,   // damaged, moved aside; the game goes on from a new record
        Restored,     // an aside copy was put back in its place
    };
    Trouble CurrentTrouble() const { return trouble_; }
    // Why (the failure's own words), or where the damaged file went, or what was put back.
    const std::string& TroubleDetail() const { return troubleDetail_; }
    // MovedAside: the newest aside copy that reads whole, which RestoreNewestAside would put back
    // ("" when there is none). Looked up when the damaged file was moved.
    const std::string& Restorable() const { return restorable_; }
    // What that copy holds, in a few words: "wave 40, 900 XP".
    const std::string& RestorableSummary() const { return restorableSummary_; }
    // Puts Restorable() back at the save path and forgets the unsaved record, so that the next
    // load reads it. False with the reason in *error.
    bool RestoreNewestAside(engine::Storage& storage, std::string* error);

    // Saves written this run, and the last save's failure ("" after a success).
    int SavesWritten() const { return savesWritten_; }
    const std::string& LastSaveError() const { return lastSaveError_; }
    // Saves tried this run (written, failed or refused).
    int SavesTried() const { return savesTried_; }

  private:
    void Begin(engine::Storage& storage);

    const engine::Storage* storage_ = nullptr;
    std::optional<std::string> blocked_;    // why saving is off
    std::optional<PlayerStats> unsaved_;    // the newest record whose save failed
    std::optional<std::string> keepAside_;  // bytes of a partly read file not yet kept aside
    std::set<std::string> told_;            // warnings about the file given already this run
    PlayerSaveFile::KnownText known_;       // the text last written or read, and what it reads as
    Trouble trouble_ = Trouble::None;
    std::string troubleDetail_;
    std::string restorable_;
    std::string restorableSummary_;
    int savesWritten_ = 0;
    int savesTried_ = 0;
    std::string lastSaveError_;
};
