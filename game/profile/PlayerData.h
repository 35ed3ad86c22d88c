// The profile store of a scene: owns the player's record, loads it from the save file one frame after
// the scene starts, writes it back at the save points, resets it for a new game, keeps the record's
// wave number in step with the wave spawner and tells listeners when a load has finished. Every
// scene has its own store; the save file is what carries progress from one scene to the next.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/services.h"
#include "game/profile/PlayerSaveFile.h"
#include "game/profile/PlayerStats.h"

namespace engine {
class Engine;
}
class InfiniteSpawner;
class UIManager;

class PlayerData : public engine::Component {
  public:
    using PlayerStats = ::PlayerStats;
    using SettingsLoadedId = std::uint64_t;

    // The record. A load replaces it whole, so other components reach it through the store each
    // time instead of keeping it.
    PlayerStats playerStats;

    // The scene's run screen and wave spawner (a gate spawner is one too), found when the store
    // starts. Either may be missing; the steps that need it are then skipped.
    engine::Ref<UIManager> uiManager;
    engine::Ref<InfiniteSpawner> infiniteSpawner;

    // The store of the running scene: the scene's own store, or a new one on an object named
    // "PlayerData" when the scene has none. nullptr only when no scene is running.
    static PlayerData* Instance();

    // Takes the run screen's live attack box and summon slots into the record (outside the start
    // screen), then writes the record to the save file. Logs "Game Saved", or the failure. A store
    // whose record has neither been loaded (or found to have no file) nor reset for a new game
    // writes nothing: its fresh values would replace the player's progress.
    void SaveToJson();
    // Replaces the record from the save file and pushes it to the spawner and the run screen, then
    // raises the settings-loaded event. A missing file changes nothing; a damaged one is moved
    // aside and the record is kept. When the run's last save failed, the newest record of the run
    // is taken instead of the older file.
    void LoadFromJson();
    // New-game values, pushed to the spawner and the run screen. Does not save.
    void ResetPlayerStats();

    // The settings-loaded event: raised at the end of every load that replaced the record.
    SettingsLoadedId SubscribeSettingsLoaded(std::function<void()> callback);
    void UnsubscribeSettingsLoaded(SettingsLoadedId id);

    // Writes a record to the save file the way every save point does (the start screen's new game
    // too), under the run's guards (SaveSession). Logs nothing: the caller reports the result.
    static PlayerSaveFile::WriteResult WriteRecord(engine::Engine& engine, const PlayerStats& stats);
    // The plain write to a storage, outside any run (tests and tools seed save files with it).
    static PlayerSaveFile::WriteResult WriteRecord(engine::Storage& storage, const PlayerStats& stats);
    // Logs a save's outcome: "Game Saved", or "Failed to save data: " and the failure.
    static void ReportSave(const PlayerSaveFile::WriteResult& result);

    // The record came from the save file (or its absence) or from a reset: a save keeps progress.
    bool RecordSettled() const { return recordSettled_; }

    void OnStart() override;
    void OnFixedStep() override;
    void OnQuit() override;

  private:
    engine::Routine LateStart();
    void RaiseSettingsLoaded();
    bool InStartScreen() const;

    std::vector<std::pair<SettingsLoadedId, std::function<void()>>> settingsLoaded_;
    SettingsLoadedId nextListenerId_ = 1;
    bool recordSettled_ = false;
};
