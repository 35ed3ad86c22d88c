// The profile store in small scenes: start values, the load one frame later, the wave counter kept
// in step, the save points, the reset, the tutorial bonus, the settings-loaded event and Instance.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerStatsJson.h"
#include "game/runscreen/UIManager.h"
#include "game/waves/InfiniteSpawner.h"
#include "profile/ProfileTestSupport.h"

namespace {

using engine::CapturingLog;
using engine::LogLevel;
using engine::Vec3;

// Drives the store through whole engine frames over an in-memory storage. A test puts a save file
// in place if it needs one, builds a scene with StoreScene or FullScene, and ticks the engine with
// Frame. Building the scene already starts the store, while the file is read in the first tick
// after it, so values set between the two steps are seen by the load but not by the start. Results
// are read from the record, from the partner objects (spawner, run screen, attack box), and from
// the storage and the captured log.
const std::string kPath = "/data/PlayerStatsData.json";

// GoogleTest builds a new fixture for each test, so no file, scene or log line carries over from
// one to the next. The parameterized suites below derive from it to get the same helpers.
class PlayerDataScene : public ::testing::Test {
  protected:
    PlayerDataScene() {
        auto s = std::make_unique<engine::MemoryStorage>("/data");
        // The raw pointer has to be taken before the move, which leaves s empty. From then on the
        // engine owns the storage, and this pointer only looks into it.
        storage = s.get();
        engine.SetStorage(std::move(s));
    }

    // Puts the text straight into the map instead of going through a storage write, so it needs no
    // scene and works before the store exists.
    void WriteFile(const PlayerStats& s) { storage->files[kPath] = PlayerStatsJson::Write(s); }
    // at throws when there is no file, so a missing save fails the test instead of passing as a
    // default record. The status check is an EXPECT because an ASSERT can only be used in a
    // function that returns void.
    PlayerStats FileRecord() const {
        auto read = PlayerStatsJson::Read(storage->files.at(kPath));
        EXPECT_EQ(read.status, PlayerStatsJson::Status::Ok);
        return read.stats;
    }
    void Frame(float seconds = 1.0f / 60.0f) { engine.Tick(seconds); }

    // A scene with just a store; `author` may set the store's starting record.
    PlayerData& StoreScene(const std::string& name = "InfiniteScene",
                           const std::function<void(PlayerData&)>& author = {}) {
        PlayerData* store = nullptr;
        // The builder runs before LoadSceneNow returns, which is why store can be filled in by the
        // lambda and dereferenced right after.
        engine.LoadSceneNow(name, 1, [&](engine::Scene& scene) {
            store = &scene.CreateObject("Profile").AddComponent<PlayerData>();
            // Runs after the component is added but before it starts, so the start sees these
            // values and may overwrite them.
            if (author) author(*store);
        });
        return *store;
    }

    // Borrowed pointers into the active scene. They are of no use once their object is destroyed
    // or another scene is loaded, so a test fetches a new GameScene for each scene it builds.
    struct GameScene {
        PlayerData* store = nullptr;
        InfiniteSpawner* spawner = nullptr;
        UIManager* ui = nullptr;
        engine::GameObject* box = nullptr;
    };
    // A game scene with the store, a wave spawner and a run screen with its attack box.
    GameScene FullScene(const std::string& name = "InfiniteScene", int waveCounter = 0) {
        GameScene g;
        engine.LoadSceneNow(name, 1, [&](engine::Scene& scene) {
            g.store = &scene.CreateObject("Profile").AddComponent<PlayerData>();
            g.spawner = &scene.CreateObject("Spawner").AddComponent<InfiniteSpawner>();
            // Set inside the builder because the store copies the counter into its record when it
            // starts.
            g.spawner->waveCounter = waveCounter;
            g.box = &scene.CreateObject("AttackBox");
            g.ui = &scene.CreateObject("RunScreen").AddComponent<UIManager>();
            // The store reaches the attack box through this pointer; with it cleared, a save keeps
            // the range already in the record.
            g.ui->hitbox = g.box;
        });
        return g;
    }

    engine::Engine engine;
    engine::MemoryStorage* storage = nullptr;
    // It is not handed to the engine or the store: existing during the test is enough for it to
    // capture their lines.
    CapturingLog log;
};

// ---------------- start and late start ----------------

TEST_F(PlayerDataScene, WithoutASaveFileTheStartValuesStayAndNothingIsAnnounced) {
    // Odd values set before the start show which fields the start overwrites: the first five come
    // back as 100, 100, 0, 1 and 1.0, while DifficultyID keeps its 3.
    PlayerData& store = StoreScene("InfiniteScene", [](PlayerData& s) {
        s.playerStats.PlayerMaxHealth = 7;
        s.playerStats.PlayerHealth = 3;
        s.playerStats.PlayerXP = 50;
        s.playerStats.PAtkDam = 9;
        s.playerStats.PAtkSpeed = 2.5f;
        s.playerStats.DifficultyID = 3;
    });
    int raised = 0;
    store.SubscribeSettingsLoaded([&] { ++raised; });
    // A load would come in the first frame; the further ones would show a late or repeated one.
    for (int i = 0; i < 5; ++i) Frame();

    EXPECT_EQ(store.playerStats.PlayerMaxHealth, 100);
    EXPECT_EQ(store.playerStats.PlayerHealth, 100);
    EXPECT_EQ(store.playerStats.PlayerXP, 0);
    EXPECT_EQ(store.playerStats.PAtkDam, 1);
    EXPECT_EQ(store.playerStats.PAtkSpeed, 1.0f);
    EXPECT_EQ(store.playerStats.DifficultyID, 3);  // not one of the start values
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(log.Count(LogLevel::Info, "Game Loaded"), 0);
    EXPECT_TRUE(storage->files.empty());
    EXPECT_EQ(storage->writeCount, 0);
}

TEST_F(PlayerDataScene, TheSaveFileReplacesTheRecordOneFrameAfterStart) {
    PlayerStats saved = profile_test::DistinctRecord();
    saved.IsNewGame = false;
    saved.isTutorialComplete = false;  // no bonus on top
    WriteFile(saved);
    PlayerData& store = StoreScene();
    int raised = 0;
    // Subscribing after the scene is built is early enough, as the event is raised by the load in
    // the next frame and not by the start.
    store.SubscribeSettingsLoaded([&] { ++raised; });
    EXPECT_EQ(store.playerStats.PAtkDam, 1);  // started, not yet loaded
    EXPECT_EQ(raised, 0);

    Frame();
    // Comparing with an empty list, instead of checking a count, makes a failure print the entries
    // that differ.
    EXPECT_EQ(profile_test::Differences(store.playerStats, saved), std::vector<std::string>{});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Game Loaded"), 1);

    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(raised, 1);  // once per scene start
}

TEST_F(PlayerDataScene, TheWaveCounterFollowsTheFileThenTheRecordFollowsTheSpawner) {
    PlayerStats saved;
    saved.InfiniteWaveCount = 12;
    WriteFile(saved);
    GameScene g = FullScene("InfiniteScene", 4);
    EXPECT_EQ(g.store->playerStats.InfiniteWaveCount, 4.0f);  // taken from the spawner at start

    Frame();
    // The load has to push the wave into the spawner as well. The record is refreshed from the
    // spawner during play, so a counter left at 4 would replace the loaded 12 at the next refresh.
    EXPECT_EQ(g.spawner->waveCounter, 12);
    EXPECT_EQ(g.store->playerStats.InfiniteWaveCount, 12.0f);

    // From here the direction is reversed: the spawner moves on to 15 and the record picks it up.
    g.spawner->waveCounter = 15;
    Frame(0.05f);  // at least one fixed step
    EXPECT_EQ(g.store->playerStats.InfiniteWaveCount, 15.0f);
}

struct WaveRoundCase {
    float stored;
    int counter;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print a case,
// which would otherwise appear as raw bytes.
void PrintTo(const WaveRoundCase& c, std::ostream* os) {
    *os << c.stored << " -> " << c.counter;
}

class WaveCountRounding : public PlayerDataScene, public ::testing::WithParamInterface<WaveRoundCase> {};

TEST_P(WaveCountRounding, TheStoredWaveIsRoundedHalfToEven) {
    PlayerStats saved;
    saved.InfiniteWaveCount = GetParam().stored;
    WriteFile(saved);
    GameScene g = FullScene();
    Frame();
    EXPECT_EQ(g.spawner->waveCounter, GetParam().counter);
}

// 2.5 and 3.5 tell the rounding rules apart: rounding halves up would give 3 for the first, and
// cutting off the fraction would give 3 for the second. Going to the even neighbour gives 2 and 4,
// and takes 0.5 to 0.
INSTANTIATE_TEST_SUITE_P(Values, WaveCountRounding,
                         ::testing::Values(WaveRoundCase{2.5f, 2}, WaveRoundCase{3.5f, 4},
                                           WaveRoundCase{12.49f, 12}, WaveRoundCase{0.5f, 0},
                                           WaveRoundCase{40.0f, 40}),
                         case_names::Printed());

TEST_F(PlayerDataScene, APartnerThatGoesAwayIsSkipped) {
    GameScene g = FullScene("InfiniteScene", 9);
    engine.activeScene()->Destroy(&g.spawner->gameObject());
    engine.activeScene()->Destroy(&g.ui->gameObject());
    // Long enough for a fixed step, in which the store would read the spawner. With the spawner
    // gone the record keeps the 9 it took at the start.
    Frame(0.05f);
    EXPECT_EQ(g.store->playerStats.InfiniteWaveCount, 9.0f);
    g.store->ResetPlayerStats();
    g.store->SaveToJson();
    // The line shows that the save ran to its end without its partners; the count of one also
    // shows that the reset did not save.
    EXPECT_EQ(log.Count(LogLevel::Info, "Game Saved"), 1);
}

// The load pushes the record outwards: PAtkRange becomes the box's scale, PAtkRangePosition its
// local position, and the three summon IDs the slots of the run screen. A save in a game scene
// takes the same pairs the other way.
TEST_F(PlayerDataScene, TheLoadPutsTheAttackBoxAndTheSummonSlotsIntoTheirSavedState) {
    PlayerStats saved;
    saved.PAtkRange = {3.1f, 1.0f, 5.2f};
    saved.PAtkRangePosition = {-1.995f, 0.12f, 0.036f};
    saved.Summon1ID = 6;
    saved.Summon2ID = 0;
    saved.Summon3ID = 2;
    WriteFile(saved);
    GameScene g = FullScene();
    Frame();
    EXPECT_EQ(g.box->transform.localScale, saved.PAtkRange);
    EXPECT_EQ(g.box->transform.localPosition, saved.PAtkRangePosition);
    EXPECT_EQ(g.ui->summon1Value, 6);
    EXPECT_EQ(g.ui->summon2Value, 0);
    EXPECT_EQ(g.ui->summon3Value, 2);
}

TEST_F(PlayerDataScene, OnTheStartScreenTheLoadLeavesTheSummonSlotsAlone) {
    PlayerStats saved;
    saved.PAtkRange = {3.1f, 1.0f, 5.2f};
    saved.Summon1ID = 6;
    WriteFile(saved);
    GameScene g = FullScene("StartScreen");
    // Set after the start and before the load, and different from the file's 6, so a slot written
    // by the load would show.
    g.ui->summon1Value = 4;
    Frame();
    EXPECT_EQ(g.store->playerStats.Summon1ID, 6);
    EXPECT_EQ(g.ui->summon1Value, 4);
    EXPECT_EQ(g.box->transform.localScale, saved.PAtkRange);  // the attack box still follows
}

// ---------------- damaged and partly readable files ----------------

TEST_F(PlayerDataScene, ADamagedFileKeepsTheRecordIsMovedAsideAndAnnouncesNothing) {
    // Cutting the text after 200 characters leaves the JSON object unclosed, so none of it counts
    // as readable.
    storage->files[kPath] = PlayerStatsJson::Write(profile_test::DistinctRecord()).substr(0, 200);
    PlayerData& store = StoreScene("InfiniteScene", [](PlayerData& s) { s.playerStats.DifficultyID = 3; });
    // Set after the start, so only the load could still change it. A load that fell back to a new
    // record would lose the 41.
    store.playerStats.zombieKills = 41;
    int raised = 0;
    store.SubscribeSettingsLoaded([&] { ++raised; });
    Frame();

    EXPECT_EQ(store.playerStats.DifficultyID, 3);
    EXPECT_EQ(store.playerStats.zombieKills, 41);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(log.Count(LogLevel::Info, "Game Loaded"), 0);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_FALSE(storage->Exists(kPath));
    ASSERT_TRUE(storage->Exists(kPath + ".bad"));

    // The next save point writes a whole new file and leaves the damaged one for recovery.
    store.SaveToJson();
    EXPECT_EQ(FileRecord().zombieKills, 41);
    EXPECT_TRUE(storage->Exists(kPath + ".bad"));
}

TEST_F(PlayerDataScene, APartlyReadableFileStillCountsAsALoad) {
    // 3000000000 is above the largest 32-bit int, 2147483647, and would wrap to -1294967296; 1e20
    // does not fit either. Only PAtkDam can be taken, and both refused members share one warning.
    storage->files[kPath] = R"({"PAtkDam":7,"PlayerXP":3000000000,"zombieKills":1e20})";
    PlayerData& store = StoreScene();
    // The 55 tells two outcomes apart: a member that cannot be read takes a new record's 0 and
    // does not keep what was in memory.
    store.playerStats.PlayerXP = 55;
    int raised = 0;
    store.SubscribeSettingsLoaded([&] { ++raised; });
    Frame();
    EXPECT_EQ(store.playerStats.PAtkDam, 7);
    EXPECT_EQ(store.playerStats.PlayerXP, 0);  // a new record's value, not a wrapped one
    EXPECT_EQ(store.playerStats.zombieKills, 0);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Game Loaded"), 1);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(storage->Exists(kPath));
}

// ---------------- the tutorial bonus ----------------

struct BonusCase {
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* label;
    bool tutorialComplete;
    float highscore;
    int expectedZombies;  // the file holds 2
};

class TutorialBonus : public PlayerDataScene, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(TutorialBonus, IsOneZombieForAnEarlyPlayerAtEverySceneStart) {
    PlayerStats saved;
    saved.isTutorialComplete = GetParam().tutorialComplete;
    saved.InfiniteHighscore = GetParam().highscore;
    saved.zombieSummon = 2;
    WriteFile(saved);
    // The second scene has a store of its own, which reads the same file again.
    for (int scene = 0; scene < 2; ++scene) {
        PlayerData& store = StoreScene();
        Frame();
        // Not saved by itself: each scene start begins again from the file's 2.
        EXPECT_EQ(store.playerStats.zombieSummon, GetParam().expectedZombies) << "scene " << scene;
        // One more frame without a load: the bonus belongs to the load and must not be added per
        // frame.
        Frame();
        EXPECT_EQ(store.playerStats.zombieSummon, GetParam().expectedZombies);
    }
}

// A highscore of 10 still earns the bonus (2 becomes 3) and 11 does not. 10.5 earns it too, so the
// stored float is not compared with 10 directly; it counts as the whole number 10. Without the
// finished tutorial the 2 stays, whatever the highscore.
INSTANTIATE_TEST_SUITE_P(
    Cases, TutorialBonus,
    ::testing::Values(BonusCase{"Highscore10", true, 10.0f, 3}, BonusCase{"Highscore11", true, 11.0f, 2},
                      BonusCase{"Highscore0", true, 0.0f, 3}, BonusCase{"Highscore10Half", true, 10.5f, 3},
                      BonusCase{"Highscore40", true, 40.0f, 2}, BonusCase{"TutorialNotDone", false, 0.0f, 2},
                      BonusCase{"TutorialNotDoneHighscore10", false, 10.0f, 2}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlayerDataScene, ASavedBonusAddsUpOverSceneStarts) {
    PlayerStats saved;
    saved.isTutorialComplete = true;
    WriteFile(saved);
    // Each round loads what the one before saved and adds one: 0 becomes 1 and is saved, the next
    // scene makes it 2, the third 3.
    for (int expected = 1; expected <= 3; ++expected) {
        PlayerData& store = StoreScene();
        Frame();
        EXPECT_EQ(store.playerStats.zombieSummon, expected);
        store.SaveToJson();
    }
}

// ---------------- saving ----------------

TEST_F(PlayerDataScene, SavingInAGameSceneTakesTheLiveAttackBoxAndSlots) {
    GameScene g = FullScene();
    Frame();
    // The changes are made on the live objects and not in the record, so these values can reach
    // the file only if the save collects them first.
    g.box->transform.localScale = {2.1f, 1.0f, 5.2f};
    g.box->transform.localPosition = {-1.37f, 0.12f, 0.036f};
    g.ui->summon1Value = 3;
    g.ui->summon2Value = 8;
    g.ui->summon3Value = 1;
    g.store->SaveToJson();

    EXPECT_EQ(log.Count(LogLevel::Info, "Game Saved"), 1);
    PlayerStats file = FileRecord();
    EXPECT_EQ(file.PAtkRange, (Vec3{2.1f, 1.0f, 5.2f}));
    EXPECT_EQ(file.PAtkRangePosition, (Vec3{-1.37f, 0.12f, 0.036f}));
    EXPECT_EQ(file.Summon1ID, 3);
    EXPECT_EQ(file.Summon2ID, 8);
    EXPECT_EQ(file.Summon3ID, 1);
    // The collected values are also put into the record, so memory and file agree after a save.
    EXPECT_EQ(profile_test::Differences(file, g.store->playerStats), std::vector<std::string>{});
}

TEST_F(PlayerDataScene, SavingOnTheStartScreenTakesNothingFromARunScreen) {
    GameScene g = FullScene("StartScreen");
    Frame();
    g.box->transform.localScale = {9, 9, 9};
    g.box->transform.localPosition = {4, 4, 4};
    g.ui->summon1Value = 5;
    g.store->playerStats.PlayerXP = 321;
    // Copied before the save: if the save took the box or the slot into the record, file and
    // record would still agree with each other, but not with this copy.
    const PlayerStats inMemory = g.store->playerStats;
    g.store->SaveToJson();
    EXPECT_EQ(profile_test::Differences(FileRecord(), inMemory), std::vector<std::string>{});
}

TEST_F(PlayerDataScene, SavingWithoutAnAttackBoxStillTakesTheSlots) {
    GameScene g = FullScene();
    Frame();
    // Box and slots are taken independently: with no box the range set in the record two lines
    // down is saved as it is, while the slot's 7 still comes from the run screen.
    g.ui->hitbox = nullptr;
    g.ui->summon2Value = 7;
    g.store->playerStats.PAtkRange = {4, 1, 5.2f};
    g.store->SaveToJson();
    EXPECT_EQ(FileRecord().Summon2ID, 7);
    EXPECT_EQ(FileRecord().PAtkRange, (Vec3{4, 1, 5.2f}));
}

TEST_F(PlayerDataScene, AFailedSaveIsLoggedWithItsReasonAndTheGameGoesOn) {
    PlayerData& store = StoreScene();
    Frame();
    store.SaveToJson();
    const std::string before = storage->files.at(kPath);
    // A text here makes the next write fail with it as the reason. The save before it has left a
    // good file, which the failed one must not touch.
    storage->failWrites = "No space left on device";
    store.playerStats.PlayerXP = 999;
    store.SaveToJson();
    EXPECT_EQ(log.Count(LogLevel::Error, "Failed to save data: No space left on device"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Game Saved"), 1);  // only the first one
    EXPECT_EQ(storage->files.at(kPath), before);
    EXPECT_EQ(store.playerStats.PlayerXP, 999);
    // The game must still tick after the failure.
    Frame();
}

TEST_F(PlayerDataScene, QuittingSavesTheRecord) {
    PlayerData& store = StoreScene();
    Frame();
    store.playerStats.goblinKills = 17;
    // No save is called by hand here; the single log line shows that quitting saves, and does so
    // once.
    engine.Quit();
    EXPECT_EQ(log.Count(LogLevel::Info, "Game Saved"), 1);
    EXPECT_EQ(FileRecord().goblinKills, 17);
}

// ---------------- reset ----------------

PlayerStats Veteran() {
    // The values set on top of the distinct record are the ones the reset has to treat specially:
    // difficulty, tutorial and sound are to be kept, so they differ from what clearing would give,
    // and the claims hold five entries of which four are true.
    PlayerStats s = profile_test::DistinctRecord();
    s.IsNewGame = false;
    s.DifficultyID = 3;
    s.isTutorialComplete = true;
    s.isSoundOn = true;
    s.completedObjectives = std::vector<bool>{true, true, false, true, true};
    return s;
}

TEST_F(PlayerDataScene, ResetGivesNewGameValuesAndKeepsDifficultyGatesAndSettings) {
    // The 33 is there for the reset to clear in the spawner too; left standing, it would be copied
    // back into the record during play.
    GameScene g = FullScene("InfiniteScene", 33);
    Frame();
    const PlayerStats before = Veteran();
    // Put in after the frame with the load, so nothing replaces it before the reset.
    g.store->playerStats = before;
    g.ui->summon1Value = 4;
    g.ui->summon3Value = 2;
    g.box->transform.localScale = {7, 1, 5.2f};
    // Counted just before the reset: the same number at the end shows that a reset changes memory
    // only and leaves saving to its caller.
    const int writes = storage->writeCount;

    g.store->ResetPlayerStats();
    const PlayerStats& s = g.store->playerStats;
    // Checks against this record follow whatever a new record holds, while those with literal
    // numbers pin the value itself.
    const PlayerStats fresh;

    EXPECT_TRUE(s.IsNewGame);
    EXPECT_EQ(s.PlayerMaxHealth, 100);
    EXPECT_EQ(s.PlayerHealth, 100);
    EXPECT_EQ(s.PlayerXP, 0);
    EXPECT_EQ(s.PAtkDam, 1);
    EXPECT_EQ(s.PAtkSpeed, 1.0f);
    EXPECT_EQ(s.PAtkRangeIncrease, 0.25f);
    EXPECT_EQ(s.PAtkRange, fresh.PAtkRange);
    EXPECT_EQ(s.PAtkRangePosition, (Vec3{-0.8699999f, 0.12f, 0.036f}));
    EXPECT_EQ(s.InfiniteWaveCount, 0.0f);
    EXPECT_EQ(s.InfiniteHighscore, 0.0f);
    EXPECT_EQ(s.PAtkRangeCount, 1);
    EXPECT_TRUE(s.IsInfinite);
    EXPECT_EQ(s.Summon1ID, 0);
    EXPECT_EQ(s.Summon2ID, 0);
    EXPECT_EQ(s.Summon3ID, 0);
    // Allies owned, kills and gate kills: every one of the 24 counters.
    for (const char* name :
         {"zombieSummon",     "tankSummon",      "goblinSummon",   "wolfSummon",      "snakeSummon",
          "dKnightSummon",    "demonSummon",     "statueSummon",   "zombieKills",     "tankKills",
          "goblinKills",      "wolfKills",       "dKnightKills",   "snakeKills",      "demonKills",
          "statueKills",      "zombieGateKills", "tankGateKills",  "goblinGateKills", "wolfGateKills",
          "dKnightGateKills", "snakeGateKills",  "demonGateKills", "statueGateKills"})
        EXPECT_EQ(*PlayerStatsField::Find(name)->In<int>(s), 0) << name;
    // Kept: difficulty, the twelve gate counters, tutorial and sound.
    EXPECT_EQ(s.DifficultyID, 3);
    // Compares with the record from before the reset, so any value counts as long as it was kept.
    // The names must be int fields of the record, since the results of Find and In are
    // dereferenced directly.
    for (const char* name :
         {"commonGatesRolled", "rareGatesRolled", "legendaryGatesRolled", "mythicGatesRolled",
          "commonGatesEntered", "rareGatesEntered", "legendaryGatesEntered", "mythicGatesEntered",
          "commonGatesCompleted", "rareGatesCompleted", "legendaryGatesCompleted", "mythicGatesCompleted"})
        EXPECT_EQ(*PlayerStatsField::Find(name)->In<int>(s), *PlayerStatsField::Find(name)->In<int>(before))
            << name;
    EXPECT_TRUE(s.isTutorialComplete);
    EXPECT_TRUE(s.isSoundOn);
    // The claims are cleared, the array keeps its five entries.
    EXPECT_EQ(s.completedObjectives, (std::vector<bool>(5, false)));

    // The partners follow, and nothing is written.
    EXPECT_EQ(g.spawner->waveCounter, 0);
    EXPECT_EQ(g.ui->summon1Value, 0);
    EXPECT_EQ(g.ui->summon3Value, 0);
    EXPECT_EQ(g.box->transform.localScale, fresh.PAtkRange);
    EXPECT_EQ(g.box->transform.localPosition, fresh.PAtkRangePosition);
    EXPECT_EQ(storage->writeCount, writes);
}

TEST_F(PlayerDataScene, ResetKeepsAnAbsentObjectiveArrayAbsent) {
    PlayerData& store = StoreScene();
    // Gives the reset something to clear, which proves that it ran.
    store.playerStats.zombieKills = 5;
    store.ResetPlayerStats();
    // The array is optional, and absent is not the same as empty: the reset clears the entries of
    // an array that is there but does not create one.
    EXPECT_FALSE(store.playerStats.completedObjectives.has_value());
    EXPECT_EQ(store.playerStats.zombieKills, 0);
}

TEST_F(PlayerDataScene, ResetOnTheStartScreenLeavesTheRunScreenAlone) {
    GameScene g = FullScene("StartScreen");
    Frame();
    g.ui->summon1Value = 4;
    g.box->transform.localScale = {7, 1, 5.2f};
    g.store->ResetPlayerStats();
    EXPECT_EQ(g.ui->summon1Value, 4);
    EXPECT_EQ(g.box->transform.localScale, (Vec3{7, 1, 5.2f}));
    // The record is reset on this screen as well; only the step that passes the values on to the
    // run screen is left out.
    EXPECT_EQ(g.store->playerStats.Summon1ID, 0);
}

// A new game started from the menu reaches the game scene's store with the flag set.
TEST_F(PlayerDataScene, AStoreStartingWithANewGamePendingResetsClearsTheFlagAndSaves) {
    // No frame is ticked in this test: the reset, the clearing of the flag and the save all happen
    // in the store's start, while the scene is being loaded.
    PlayerData& store = StoreScene("InfiniteScene", [](PlayerData& s) {
        s.playerStats = Veteran();
        s.playerStats.IsNewGame = true;
    });
    EXPECT_FALSE(store.playerStats.IsNewGame);
    EXPECT_EQ(store.playerStats.zombieKills, 0);
    EXPECT_EQ(store.playerStats.DifficultyID, 3);
    EXPECT_EQ(log.Count(LogLevel::Info, "Game Saved"), 1);
    const PlayerStats file = FileRecord();
    // The flag has to be cleared before the save, or the file would carry it on to whoever loads
    // it next.
    EXPECT_FALSE(file.IsNewGame);
    EXPECT_EQ(file.zombieKills, 0);
    EXPECT_EQ(file.completedObjectives, (std::vector<bool>(5, false)));
}

// ---------------- the settings-loaded event ----------------

TEST_F(PlayerDataScene, SettingsLoadedCallsEachListenerStillSubscribed) {
    // The event needs a load that succeeds, so there has to be a file, if only with a new record.
    WriteFile(PlayerStats{});
    PlayerData& store = StoreScene();
    std::vector<std::string> calls;
    auto a = store.SubscribeSettingsLoaded([&] { calls.push_back("a"); });
    auto b = store.SubscribeSettingsLoaded([&] { calls.push_back("b"); });
    // Declared ahead of the listener, which captures it by reference and so sees the id assigned
    // after the lambda was made.
    PlayerData::SettingsLoadedId c = 0;
    c = store.SubscribeSettingsLoaded([&] {
        calls.push_back("c");
        store.UnsubscribeSettingsLoaded(c);  // a listener may leave while being called
    });
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    store.UnsubscribeSettingsLoaded(a);
    store.UnsubscribeSettingsLoaded(12345);  // unknown ids are harmless

    Frame();
    // Comparing the whole list also fixes the order of the calls, which is that of subscription. a
    // has left before the load.
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "c"}));
    // A load by hand raises the event again. c removed itself during the first one, so only b is
    // added.
    store.LoadFromJson();
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "c", "b"}));
}

TEST_F(PlayerDataScene, LoadingWithoutAFileByHandChangesNothing) {
    PlayerData& store = StoreScene();
    Frame();
    store.playerStats.PlayerXP = 77;
    int raised = 0;
    store.SubscribeSettingsLoaded([&] { ++raised; });
    // Drops the lines of the scene start, so that the check at the end sees this load alone.
    log.Clear();
    store.LoadFromJson();
    EXPECT_EQ(store.playerStats.PlayerXP, 77);
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(log.Lines().empty());
}

// ---------------- Instance ----------------

TEST_F(PlayerDataScene, InstanceInASceneWithoutAStoreCreatesOneNamedPlayerData) {
    engine.LoadSceneNow("InfiniteScene", 1, [](engine::Scene& scene) { scene.CreateObject("Camera"); });
    PlayerData* first = PlayerData::Instance();
    PlayerData* second = PlayerData::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(engine.activeScene()->FindAll<PlayerData>().size(), 1u);
    EXPECT_EQ(first->gameObject().name, "PlayerData");
    int named = 0;
    // Adding the bool counts the matches. This would catch a second object that has the name but
    // no store on it, which the search by component does not list.
    for (auto& o : engine.activeScene()->objects()) named += o->name == "PlayerData";
    EXPECT_EQ(named, 1);
}

TEST_F(PlayerDataScene, ACreatedStoreStartsNextFrameAndLoadsTheFrameAfter) {
    PlayerStats saved;
    saved.PAtkDam = 7;
    WriteFile(saved);
    engine.LoadSceneNow("InfiniteScene", 1, [](engine::Scene&) {});
    PlayerData* store = PlayerData::Instance();
    ASSERT_NE(store, nullptr);
    // The 4 is there to be overwritten twice. A store made by Instance in a running scene has
    // missed the scene's start, so its own start comes with the next frame and sets 1, and the
    // load one frame later brings the file's 7.
    store->playerStats.PAtkDam = 4;
    EXPECT_FALSE(store->started());
    Frame();
    EXPECT_TRUE(store->started());
    EXPECT_EQ(store->playerStats.PAtkDam, 1);
    Frame();
    EXPECT_EQ(store->playerStats.PAtkDam, 7);
}

TEST_F(PlayerDataScene, InstanceIsTheScenesOwnStoreAndFollowsSceneSwitches) {
    PlayerData& first = StoreScene();
    EXPECT_EQ(PlayerData::Instance(), &first);
    PlayerData& second = StoreScene("CommonGate");
    EXPECT_EQ(PlayerData::Instance(), &second);
    // The first scene's store is gone together with its scene and is not carried over beside the
    // new one.
    EXPECT_EQ(engine.activeScene()->FindAll<PlayerData>().size(), 1u);
}

TEST(PlayerDataInstance, IsNullWithoutARunningScene) {
    engine::Engine engine;
    // An engine alone is not enough: without an active scene there is nothing to hold a new store,
    // so a caller must be ready for null.
    EXPECT_EQ(PlayerData::Instance(), nullptr);
}

// ---------------- the record nested in the store ----------------

TEST(PlayerDataRecord, IsTheStoresNestedRecordType) {
    // Checked when compiling: both names mean one type, so a record can pass between code using
    // either without conversion.
    static_assert(std::is_same_v<PlayerData::PlayerStats, PlayerStats>);
    PlayerData::PlayerStats s;
    EXPECT_EQ(s.DifficultyID, 1);
}

}  // namespace
