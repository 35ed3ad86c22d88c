/*
 * Plays a game without a window at 60 frames a second and sums it up as one JSON line. RunHeadless
 * and PlayHeadless both go through PlayHeadlessGame, which sets up the engine, changes the saved
 * difficulty if asked, loads the start screen, ticks the frames and quits. The order matters: the
 * difficulty must be in the save file before the start screen opens, and the save counters are
 * read after the quit save.
 */
#include "content/HeadlessRunner.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "content/Autoplayer.h"
#include "content/Scenes.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "game/SceneNames.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerSaveFile.h"
#include "game/profile/SaveSession.h"
#include "game/runscreen/UIManager.h"

namespace content {

void SetUpGameEngine(engine::Engine& e, const std::string& dataDir, uint64_t seed) {
    auto storage = std::make_unique<engine::FileStorage>(dataDir);
    // One game to a data folder, for the whole run: the first save session reads the answer.
    const bool held = storage->ClaimFolder() == engine::FolderClaim::Held;
    e.SetStorage(std::move(storage));
    e.SetPreferences(std::make_unique<engine::FilePreferences>(dataDir + "/preferences.json", held));
    e.random().Seed(seed);
    e.time().fixedDeltaTime = 0.02f;
    RegisterGameScenes(e);
}

std::string RunSummaryJson(engine::Engine& e, uint64_t seed, int deaths) {
    // The ordered kind of JSON object keeps its fields in the order they are added here, not
    // sorted by name.
    nlohmann::ordered_json j;
    j["seed"] = seed;
    j["gameSeconds"] = std::round(e.time().time * 1000.0) / 1000.0;
    j["frames"] = e.time().frameCount;
    j["scene"] = e.ActiveSceneName();
    PlayerData* pd = e.activeScene() ? e.activeScene()->FindFirst<PlayerData>(true) : nullptr;
    // Without a PlayerData in the active scene the line ends after `scene`, so a reader must allow
    // for the other fields being absent.
    if (pd) {
        const PlayerStats& s = pd->playerStats;
        j["wave"] = engine::RoundHalfEven(s.InfiniteWaveCount);
        j["highscore"] = engine::RoundHalfEven(s.InfiniteHighscore);
        j["xp"] = s.PlayerXP;
        j["damage"] = s.PAtkDam;
        j["maxHealth"] = s.PlayerMaxHealth;
        j["health"] = s.PlayerHealth;
        j["rangeCount"] = s.PAtkRangeCount;
        // Sums in 64 bits: each counter may be anywhere up to the int limit.
        auto sum = [](std::initializer_list<int> counters) {
            int64_t total = 0;
            for (int c : counters) total += c;
            return total;
        };
        j["kills"] = sum({s.zombieKills, s.tankKills, s.goblinKills, s.wolfKills, s.dKnightKills,
                          s.snakeKills, s.demonKills, s.statueKills});
        j["gateKills"] = sum({s.zombieGateKills, s.tankGateKills, s.goblinGateKills, s.wolfGateKills,
                              s.dKnightGateKills, s.snakeGateKills, s.demonGateKills, s.statueGateKills});
        j["gatesRolled"] =
            sum({s.commonGatesRolled, s.rareGatesRolled, s.legendaryGatesRolled, s.mythicGatesRolled});
        j["gatesEntered"] =
            sum({s.commonGatesEntered, s.rareGatesEntered, s.legendaryGatesEntered, s.mythicGatesEntered});
        j["gatesCompleted"] = sum({s.commonGatesCompleted, s.rareGatesCompleted, s.legendaryGatesCompleted,
                                   s.mythicGatesCompleted});
        j["deaths"] = deaths;
        int slots[3] = {s.Summon1ID, s.Summon2ID, s.Summon3ID};
        // The slot ids in the record serve only when the scene has no UIManager; otherwise its
        // current values replace all three.
        if (auto* ui = e.activeScene()->FindFirst<UIManager>(true)) {
            slots[0] = ui->summon1Value;
            slots[1] = ui->summon2Value;
            slots[2] = ui->summon3Value;
        }
        j["slots"] = {slots[0], slots[1], slots[2]};
        j["summons"] = {{"zombie", s.zombieSummon}, {"tank", s.tankSummon},    {"goblin", s.goblinSummon},
                        {"wolf", s.wolfSummon},     {"snake", s.snakeSummon},  {"dKnight", s.dKnightSummon},
                        {"demon", s.demonSummon},   {"statue", s.statueSummon}};
        int claimed = 0;
        if (s.completedObjectives)
            for (bool c : *s.completedObjectives) claimed += c;
        j["objectivesClaimed"] = claimed;
    }
    return j.dump();
}

// Reads the record, changes the id alone and writes the whole record back. With 2 in the file and
// 3 asked for, the other loaded fields are written again as they were read; with 3 already there,
// nothing is written.
bool SetSavedDifficulty(engine::Engine& e, int difficulty, std::string* error) {
    engine::Storage& storage = e.storage();
    if (std::string why; storage.ClaimFolder(&why) == engine::FolderClaim::InUse) {
        if (error) *error = why;
        return false;
    }
    PlayerStats record;
    PlayerSaveFile::LoadResult saved = PlayerSaveFile::Load(storage);
    // Must come before the write: the file could not be read or moved aside, so writing now would
    // replace data nobody has a copy of.
    if (saved.blocked) {
        if (error) *error = "the save file can be neither read nor moved aside: " + saved.problem;
        return false;
    }
    if (saved.status == PlayerSaveFile::LoadStatus::Loaded) {
        record = saved.stats;
        if (record.DifficultyID == difficulty) return true;  // nothing to change: the file stays as it is
        // What the file holds beyond the record it gave is kept aside before the file is replaced.
        if ((!saved.unreadMembers.empty() || !saved.clamped.empty()) &&
            PlayerSaveFile::KeepAside(storage, saved.originalText, error).empty())
            return false;
    }
    // A damaged or unreadable file has been moved aside by the read: the new game starts afresh.
    if (record.DifficultyID == difficulty) return true;  // nothing to change: the file stays as it is
    record.DifficultyID = difficulty;
    auto written = PlayerData::WriteRecord(storage, record);
    if (!written.ok && error) *error = written.error;
    return written.ok;
}

// Each return before `ran` is set leaves both flags false and the summary empty. The engine lives
// only for this call, so callbacks must not keep the references they are given.
HeadlessResult PlayHeadlessGame(const HeadlessOptions& o) {
    HeadlessResult result;
    if (!HeadlessRunLengthCounts(o.seconds)) return result;
    engine::Engine e;
    SetUpGameEngine(e, o.dataDir, o.seed);
    if (o.difficulty) {
        std::string why;
        if (!SetSavedDifficulty(e, *o.difficulty, &why)) {
            engine::Log::Error("Difficulty " + std::to_string(*o.difficulty) + " not set: " + why);
            return result;
        }
    }
    if (!e.LoadSceneNow(scenes::kStartScreen)) return result;
    result.ran = true;

    AutoplayerOptions bo;
    bo.continueGame = o.continueGame;
    bo.tapInterval = o.tapInterval;
    // The fallback holds a reference to `e`, which is declared before the bot and so outlives it.
    bo.progress = o.progress ? o.progress : [&e](const std::string& line) {
        std::fprintf(stderr, "[bot %7.2fs] %s\n",
                     static_cast<double>(static_cast<float>(e.time().unscaledTime)), line.c_str());
    };
    Autoplayer bot(e, bo);

    const float frame = 1.0f / 60.0f;
    // Rounded, not cut off: 0.7 as a float is slightly less than 0.7, so 0.7 s gives 41.9999993,
    // which must count as 42 frames.
    const int64_t frames = static_cast<int64_t>(std::llround(static_cast<double>(o.seconds) * 60.0));
    // Set before the loop, so a game that asks to quit by itself still counts as finished; only
    // the stop flag clears it.
    result.finished = true;
    if (o.everySecond) o.everySecond(e, bot, 0);
    for (int64_t i = 0; i < frames && !e.QuitRequested(); ++i) {
        if (o.stop && o.stop->load(std::memory_order_relaxed)) {
            result.finished = false;
            break;
        }
        // Without the bot each frame gets empty input. The Autoplayer exists all the same, because
        // everySecond and the summary need it.
        engine::FrameInput in = o.bot ? bot.NextInput() : engine::FrameInput{};
        e.Tick(frame, in);
        // `i` counts from 0, so the call after the 60th tick gets 60. A full 3 s run makes four
        // calls: 0, 60, 120 and 180.
        if (o.everySecond && (i + 1) % 60 == 0) o.everySecond(e, bot, i + 1);
    }
    if (o.afterLastFrame) o.afterLastFrame(e);
    e.Quit();  // the quit save
    result.summary = RunSummaryJson(e, o.seed, bot.deaths());
    const SaveSession& saves = SaveSession::Of(e);
    if (saves.SavesTried() > 0 && saves.SavesWritten() == 0) result.noSave = saves.LastSaveError();
    return result;
}

std::string PlayHeadless(const HeadlessOptions& o) {
    HeadlessResult r = PlayHeadlessGame(o);
    return r.ran ? r.summary : std::string();
}

bool HeadlessRunLengthCounts(float seconds) {
    // NaN fails both comparisons, so it is refused along with negative and infinite lengths.
    return seconds >= 0 && seconds <= kMostHeadlessSeconds;
}

int RunHeadless(const HeadlessOptions& o) {
    // Checked here as well as in PlayHeadlessGame, so that a bad length gets its own message and
    // exit code 2 rather than the plain 1.
    if (!HeadlessRunLengthCounts(o.seconds)) {
        std::fprintf(stderr, "wavetap: a headless run lasts from 0 to %.0f seconds, not %g\n",
                     static_cast<double>(kMostHeadlessSeconds), static_cast<double>(o.seconds));
        return 2;
    }
    const HeadlessResult run = PlayHeadlessGame(o);
    if (!run.ran) return 1;
    // Printed before the save check, so a run that exits with 1 because nothing was saved still
    // gives its results.
    std::cout << run.summary << std::endl;
    if (!run.noSave.empty()) {
        std::fprintf(stderr, "wavetap: nothing of this run was saved: %s\n", run.noSave.c_str());
        return 1;
    }
    return 0;
}

}  // namespace content
