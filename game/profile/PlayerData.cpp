#include "game/profile/PlayerData.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "game/SceneNames.h"
#include "game/objectives/ObjectiveManager.h"
#include "game/objectives/ShippedObjectives.h"
#include "game/profile/PlayerStatsField.h"
#include "game/profile/SaveSession.h"
#include "game/runscreen/UIManager.h"
#include "game/waves/InfiniteSpawner.h"

namespace {

// The attack box may be authored as a reference or a plain object pointer; both read the same.
[[maybe_unused]] engine::GameObject* ObjectOf(engine::GameObject* object) {
    return object;
}
engine::GameObject* ObjectOf(const engine::Ref<engine::GameObject>& object) {
    return object.get();
}

// A scene without a store gets one. Apart from Instance's quick path, which runs many times a frame.
[[gnu::noinline]] PlayerData* NewStore(engine::Scene& scene) {
    return &scene.CreateObject("PlayerData").AddComponent<PlayerData>();
}

}  // namespace

PlayerData* PlayerData::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    engine::Scene* scene = engine ? engine->activeScene() : nullptr;
    if (!scene) return nullptr;
    // The scene keeps its stores in a list of their own: no copy is kept here, so nothing outlives
    // its scene or its engine.
    if (PlayerData* store = scene->FindFirst<PlayerData>()) return store;
    return NewStore(*scene);
}

bool PlayerData::InStartScreen() const {
    return engine().ActiveSceneName() == scenes::kStartScreen;
}

void PlayerData::OnStart() {
    // The run's own values until the save file replaces them one frame from now; they stay if there
    // is no save file.
    playerStats.PlayerMaxHealth = 100;
    playerStats.PlayerHealth = 100;
    playerStats.PlayerXP = 0;
    playerStats.PAtkDam = 1;
    playerStats.PAtkSpeed = 1.0f;

    infiniteSpawner = scene().FindFirst<InfiniteSpawner>();
    uiManager = scene().FindFirst<UIManager>();

    if (InfiniteSpawner* spawner = infiniteSpawner.get())
        playerStats.InfiniteWaveCount = static_cast<float>(spawner->waveCounter);

    // A new game was started from the menu: the file holds the reset record with the flag still
    // set, so reset once more against this scene's partners, clear the flag and save.
    if (playerStats.IsNewGame) {
        ResetPlayerStats();
        playerStats.IsNewGame = false;
        SaveToJson();
    }

    StartRoutine(LateStart());
}

engine::Routine PlayerData::LateStart() {
    // Every component of the scene has started by the next frame, so the loaded values reach
    // partners that are already set up.
    co_await engine::NextFrame();
    LoadFromJson();
    // The tutorial's reward: one zombie ally for a player still early in the infinite mode. Not
    // saved by itself; it is given again at every scene start that meets the condition.
    if (playerStats.isTutorialComplete && playerStats.InfiniteHighscore < 11)
        playerStats.zombieSummon = engine::SaturatingAdd(playerStats.zombieSummon, 1);
}

void PlayerData::OnFixedStep() {
    if (InfiniteSpawner* spawner = infiniteSpawner.get())
        playerStats.InfiniteWaveCount = static_cast<float>(spawner->waveCounter);
}

void PlayerData::OnQuit() {
    SaveToJson();
}

PlayerSaveFile::WriteResult PlayerData::WriteRecord(engine::Storage& storage, const PlayerStats& stats) {
    return PlayerSaveFile::Write(storage, stats);
}

PlayerSaveFile::WriteResult PlayerData::WriteRecord(engine::Engine& engine, const PlayerStats& stats) {
    return SaveSession::Of(engine).Save(engine.storage(), stats);
}

void PlayerData::ReportSave(const PlayerSaveFile::WriteResult& result) {
    if (!result.adjusted.empty())
        engine::Log::Warning("Values no save file can hold were saved within the game's limits: " +
                             result.adjusted);
    if (result.ok)
        engine::Log::Info("Game Saved");
    else if (result.refused)
        engine::Log::Info("Game not saved: " + result.error);  // reported once already, as an error
    else
        engine::Log::Error("Failed to save data: " + result.error);
}

void PlayerData::SaveToJson() {
    if (!recordSettled_) {
        // Quitting (or backgrounding) before the first frame's load: the record holds start values,
        // which must not replace a file nobody has read. With nothing at the path there is nothing
        // to lose, and the save goes ahead.
        engine::Storage& storage = engine().storage();
        if (storage.Kind(PlayerSaveFile::Path(storage)) != engine::EntryKind::None) {
            engine::Log::Info("Game not saved: the save file has not been read into this scene yet");
            return;
        }
    }
    // The attack box and the slots are live on the run screen; the record catches up only here.
    UIManager* ui = uiManager.get();
    if (ui && !InStartScreen()) {
        if (engine::GameObject* box = ObjectOf(ui->hitbox)) {
            playerStats.PAtkRange = box->transform.localScale;
            playerStats.PAtkRangePosition = box->transform.localPosition;
        }
        playerStats.Summon1ID = ui->summon1Value;
        playerStats.Summon2ID = ui->summon2Value;
        playerStats.Summon3ID = ui->summon3Value;
    }

    ReportSave(WriteRecord(engine(), playerStats));
}

void PlayerData::LoadFromJson() {
    auto loaded = SaveSession::Of(engine()).Load(engine().storage());
    // Whatever the file held, the record now stands for it: saves may go ahead (a damaged or
    // unreadable file was moved aside first, or saving is off).
    recordSettled_ = true;
    // Missing: nothing to do. Damaged or unreadable: the record we have is worth more than nothing,
    // and the file was already reported.
    if (loaded.status != PlayerSaveFile::LoadStatus::Loaded) return;

    playerStats = std::move(loaded.stats);
    // One claim per objective of the list (the scene's, or where there is none the shipped one,
    // which is never padded here): a longer array (an edited file, a version with more objectives)
    // only makes the file larger, until it is too large to be read.
    if (auto& claims = playerStats.completedObjectives) {
        if (const ObjectiveManager* list = scene().FindFirst<ObjectiveManager>())
            claims->resize(list->objectives.size(), false);
        else if (const std::size_t shipped = ShippedObjectives().size(); claims->size() > shipped)
            claims->resize(shipped);
    }

    if (InfiniteSpawner* spawner = infiniteSpawner.get())
        spawner->waveCounter = engine::RoundHalfEven(playerStats.InfiniteWaveCount);

    if (UIManager* ui = uiManager.get()) ui->ApplyPAtkRangeOnLoad();

    if (!InStartScreen()) {
        const int slot1 = playerStats.Summon1ID, slot2 = playerStats.Summon2ID, slot3 = playerStats.Summon3ID;
        // Each handler may run scene code; look the run screen up again before each.
        if (UIManager* ui = uiManager.get()) ui->AdjustSummonValue(static_cast<float>(slot1));
        if (UIManager* ui = uiManager.get()) ui->AdjustSummon2Value(static_cast<float>(slot2));
        if (UIManager* ui = uiManager.get()) ui->AdjustSummon3Value(static_cast<float>(slot3));
    }

    RaiseSettingsLoaded();
    engine::Log::Info("Game Loaded");
}

void PlayerData::ResetPlayerStats() {
    recordSettled_ = true;  // a new game is meant to replace the file
    PlayerStats& s = playerStats;
    s.IsNewGame = true;
    s.PlayerMaxHealth = 100;
    s.PlayerHealth = 100;
    s.PlayerXP = 0;
    s.PAtkDam = 1;
    s.PAtkSpeed = 1.0f;
    s.PAtkRangeIncrease = 0.25f;
    s.PAtkRange = {1.6f, 1.0f, 5.2f};
    s.PAtkRangePosition = {-0.8699999f, 0.12f, 0.036f};
    s.InfiniteWaveCount = 0;
    s.InfiniteHighscore = 0;
    s.PAtkRangeCount = 1;
    s.IsInfinite = true;
    // Allies owned, kills and gate kills start over; the gate counters are a lifetime record and stay.
    const auto fields = PlayerStatsField::All();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto section = PlayerStatsField::SectionOf(i);
        if (section == "Summon Count" || section == "Infinite Kill Tracker" || section == "Gate Kill Tracker")
            if (int* counter = fields[i].In<int>(s)) *counter = 0;
    }

    if (InfiniteSpawner* spawner = infiniteSpawner.get()) spawner->waveCounter = 0;

    // The objective list owns the array's length; only the claims are cleared.
    if (s.completedObjectives)
        for (auto&& claimed : *s.completedObjectives) claimed = false;

    s.Summon1ID = 0;
    s.Summon2ID = 0;
    s.Summon3ID = 0;

    if (uiManager && !InStartScreen()) {
        if (UIManager* ui = uiManager.get()) ui->ApplyPAtkRangeOnLoad();
        if (UIManager* ui = uiManager.get()) ui->AdjustSummonValue(0);
        if (UIManager* ui = uiManager.get()) ui->AdjustSummon2Value(0);
        if (UIManager* ui = uiManager.get()) ui->AdjustSummon3Value(0);
    }
}

PlayerData::SettingsLoadedId PlayerData::SubscribeSettingsLoaded(std::function<void()> callback) {
    SettingsLoadedId id = nextListenerId_++;
    settingsLoaded_.emplace_back(id, std::move(callback));
    return id;
}

void PlayerData::UnsubscribeSettingsLoaded(SettingsLoadedId id) {
    std::erase_if(settingsLoaded_, [id](const auto& entry) { return entry.first == id; });
}

void PlayerData::RaiseSettingsLoaded() {
    // A listener may subscribe or unsubscribe while being called: call the list as it stood.
    auto listeners = settingsLoaded_;
    for (auto& [id, callback] : listeners)
        if (callback) callback();
}
