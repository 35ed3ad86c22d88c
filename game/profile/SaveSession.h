// What the save file's keeper remembers for the whole run of an engine, across scene loads: the
// first touch of the file tidies up after interrupted saves; a file that could neither be read nor
// moved aside is never written over; the bytes of a partly readable file are kept aside before the
// first save replaces them; and when a save did not reach the disk, the newest record stays in
// memory for the next scene (which would otherwise read the older file) until a save succeeds.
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

  private:
    void Begin(engine::Storage& storage);

    const engine::Storage* storage_ = nullptr;
    std::optional<std::string> blocked_;    // why saving is off
    std::optional<PlayerStats> unsaved_;    // the newest record whose save failed
    std::optional<std::string> keepAside_;  // bytes of a partly read file not yet kept aside
    std::set<std::string> told_;            // warnings about the file given already this run
};
