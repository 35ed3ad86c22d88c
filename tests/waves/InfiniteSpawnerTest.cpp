// The infinite spawner: its look-ups by kind and roll id, kill counting, weighted draws, the spawn
// box, and the infinite waves themselves (counts, mixes, gates, pauses, frozen time).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/log.h"
#include "game/enemies/BaseEnemy.h"
#include "profile/ProfileTestSupport.h"
#include "waves/WavesFixture.h"

namespace {

using waves_fixture::Arena;
using waves_fixture::ArenaOptions;

constexpr float kEpsilon = 1e-6f;

// ---------------------------------------------------------------- look-ups

TEST(InfiniteSpawnerLookups, DifficultyFactorByDifficultyId) {
    // Ids 1 to 3 are the known difficulties. 0 and 4 lie just outside them, and like -1 they fall
    // back to 1.0, the factor of id 2.
    const std::map<int, float> expected{{1, 0.9f}, {2, 1.0f}, {3, 1.05f}, {0, 1.0f}, {4, 1.0f}, {-1, 1.0f}};
    for (auto [id, factor] : expected)
        EXPECT_FLOAT_EQ(InfiniteSpawner::DifficultyByID(id), factor) << "id " << id;
}

TEST(InfiniteSpawnerLookups, EnemyTemplateByKindIdAndNoneOutside) {
    Arena<> a;
    for (int id = 1; id <= 8; ++id) {
        engine::Template t = a.spawner->SpawnEnemyByID(id);
        ASSERT_TRUE(t) << "id " << id;
        EXPECT_EQ(t.name(), "Marker" + std::to_string(id));
    }
    // 0 and 9 border the valid range. 666 is a wave number with a row of its own, but no kind id.
    for (int id : {0, 9, -1, 666}) EXPECT_FALSE(a.spawner->SpawnEnemyByID(id)) << "id " << id;
}

TEST(InfiniteSpawnerLookups, AKindWithoutTemplateGivesNone) {
    ArenaOptions o;
    o.tune = [](InfiniteSpawner& s) { s.snakeEnemy = {}; };
    Arena<> a(o);
    EXPECT_FALSE(a.spawner->SpawnEnemyByID(6));
    // The neighbouring kind still answers, so an empty slot neither shifts the ids nor blocks the
    // others.
    EXPECT_TRUE(a.spawner->SpawnEnemyByID(5));
}

TEST(InfiniteSpawnerLookups, GateTemplateByRollIdAndNoneOutside) {
    Arena<> a;
    // Roll ids follow the order of the gate weights: 1 common, 2 rare, 3 legendary, 4 mythic. The
    // GateID on a placed gate is compared with GateSceneId values instead, so the two should not
    // be mixed up.
    for (int id = 1; id <= 4; ++id) {
        engine::Template t = a.spawner->SpawnGateByID(id);
        ASSERT_TRUE(t) << "id " << id;
        EXPECT_EQ(t.name(), "Gate" + std::to_string(id));
    }
    for (int id : {0, 5, -2}) EXPECT_FALSE(a.spawner->SpawnGateByID(id)) << "id " << id;
}

// ---------------------------------------------------------------- kill tracking

TEST(InfiniteSpawnerKills, EachKindCountsIntoItsOwnCountersOnly) {
    for (const waves_fixture::KillFields& c : waves_fixture::kKillFields) {
        // A new arena for each kind, so a count of 1 can only come from the kill tracked in this
        // round.
        Arena<> a;
        const PlayerStats before = a.stats();
        a.spawner->TrackEnemyKill(c.kindId);
        EXPECT_EQ(profile_test::Differences(before, a.stats()), std::vector<std::string>{c.kills})
            << "kind " << c.kindId;
        EXPECT_EQ(a.spawner->GetKillCount(c.kindId), 1) << "kind " << c.kindId;

        // A second snapshot, so the kill tracked above does not turn up among the differences of
        // the gate kills.
        const PlayerStats afterKill = a.stats();
        // Tracked twice, which takes the gate counter up by 2 while the kill counter stays at 1.
        // GetKillCount would give itself away if it read the wrong one.
        a.spawner->TrackEnemyGateKill(c.kindId);
        a.spawner->TrackEnemyGateKill(c.kindId);
        EXPECT_EQ(profile_test::Differences(afterKill, a.stats()), std::vector<std::string>{c.gateKills})
            << "kind " << c.kindId;
        // The gate counter is not the one GetKillCount answers with.
        EXPECT_EQ(a.spawner->GetKillCount(c.kindId), 1) << "kind " << c.kindId;
    }
}

TEST(InfiniteSpawnerKills, UnknownKindIdsWarnWithTheirNumberAndCountNothing) {
    Arena<> a;
    a.spawner->TrackEnemyKill(1);  // something for GetKillCount to not confuse with
    // Taken after the valid kill, so the closing check sees only what the unknown ids did.
    const PlayerStats before = a.stats();
    for (int id : {0, 9, -3}) {
        // A new log for each id. The two calls below must give exactly two lines, both with this
        // text, so no other message may slip in.
        engine::CapturingLog log;
        a.spawner->TrackEnemyKill(id);
        a.spawner->TrackEnemyGateKill(id);
        const std::string text = "Unknown EnemyID " + std::to_string(id) + " \u2014 No kill tracked.";
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, text), 2) << "id " << id;
        EXPECT_EQ(log.Lines().size(), 2u) << "id " << id;
        EXPECT_EQ(a.spawner->GetKillCount(id), 0) << "id " << id;
    }
    EXPECT_TRUE(profile_test::Differences(before, a.stats()).empty());
}

TEST(InfiniteSpawnerKills, TrackingDoesNotSave) {
    Arena<> a;
    // The cast is unchecked and holds only as long as the arena's engine runs on MemoryStorage.
    auto& storage = static_cast<engine::MemoryStorage&>(a.eng.storage());
    // Read after the arena is set up, so writes made during the setup do not count.
    const int writes = storage.writeCount;
    a.spawner->TrackEnemyKill(2);
    a.spawner->TrackEnemyGateKill(2);
    EXPECT_EQ(storage.writeCount, writes);
}

// ---------------------------------------------------------------- weighted draws

// Draws `n` times and checks each id comes up in proportion to its weight, within a wide band
// (five standard deviations), and that an id of weight 0 never comes up.
void ExpectProportional(const std::vector<int>& weights, const std::function<int()>& draw, int n) {
    // At least one weight must be above 0. With a total of 0 every share below would be 0 / 0,
    // which is not a number.
    int total = 0;
    for (int w : weights) total += w;
    // One slot more than there are weights, so an id is its own index; slot 0 stays unused.
    std::vector<int> hits(weights.size() + 1, 0);
    for (int i = 0; i < n; ++i) {
        const int id = draw();
        // These two checks also guard the array access below: a failed ASSERT leaves the function
        // before hits is touched.
        ASSERT_GE(id, 1);
        ASSERT_LE(id, static_cast<int>(weights.size()));
        ++hits[static_cast<std::size_t>(id)];
    }
    for (std::size_t id = 1; id <= weights.size(); ++id) {
        const double p = static_cast<double>(weights[id - 1]) / total;
        // An exact comparison is fine here, since 0 divided by a positive total is exactly 0.
        if (p == 0) {
            EXPECT_EQ(hits[id], 0) << "id " << id << " has weight 0";
            continue;
        }
        const double expected = n * p;
        // For weight 5 of 12 and 20000 draws, 8333 hits are expected, one standard deviation is
        // about 70 and the band about 350. The + 1 leaves room for rounding when an id has all the
        // weight and the deviation is 0.
        const double band = 5 * std::sqrt(n * p * (1 - p)) + 1;
        EXPECT_NEAR(hits[id], expected, band) << "id " << id;
    }
}

TEST(InfiniteSpawnerDraws, EnemyKindsComeUpByWeight) {
    // Besides the default row there are rows with a single kind at the end or in the middle, one
    // with only the first and last kind, and one with equal weights. In {3, 0, 0, 0, 0, 0, 0, 2}
    // the draw must jump over six empty kinds: about 12000 zombies and 8000 statues.
    const std::vector<std::vector<int>> rows{
        {5, 3, 2, 1, 1, 0, 0, 0}, {0, 6, 0, 1, 8, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 1},
        {0, 0, 0, 0, 0, 1, 0, 0}, {3, 0, 0, 0, 0, 0, 0, 2}, {1, 1, 1, 1, 1, 1, 1, 1},
    };
    for (const auto& row : rows) {
        Arena<> a({}, 11);
        InfiniteSpawner& s = *a.spawner;
        // The order ties the two sides together: entry i must be the weight of kind i + 1, because
        // ExpectProportional reads the rows that way.
        std::array<int*, 8> w{&s.zombieWeight,     &s.tankSoldierWeight, &s.goblinWeight, &s.werewolfWeight,
                              &s.darkknightWeight, &s.snakeWeight,       &s.demonWeight,  &s.statueWeight};
        // Written straight into the spawner. No frame runs afterwards, so no wave starts and
        // resets them to its own row.
        for (int i = 0; i < 8; ++i) *w[i] = row[i];
        SCOPED_TRACE(::testing::PrintToString(row));
        ExpectProportional(
            row, [&] { return s.GetRandomEnemyID(); }, 20000);
    }
}

TEST(InfiniteSpawnerDraws, GateRollsComeUpByWeight) {
    // The first row adds up to 18, so 18000 draws should give about 10000, 5000, 2000 and 1000.
    const std::vector<std::vector<int>> rows{{10, 5, 2, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 1}};
    for (const auto& row : rows) {
        Arena<> a({}, 12);
        InfiniteSpawner& s = *a.spawner;
        s.gateCommonWeight = row[0];
        s.gateRareWeight = row[1];
        s.gateLegendaryWeight = row[2];
        s.gateMythicWeight = row[3];
        SCOPED_TRACE(::testing::PrintToString(row));
        ExpectProportional(
            row, [&] { return s.GetRandomGateID(); }, 18000);
    }
}

TEST(InfiniteSpawnerDraws, PositionsFillTheSpawnBoxAndStayInside) {
    Arena<> a;
    const engine::Vec3 lo{-3, 0, -12}, hi{3, 0.5f, -9};
    // Started beyond any possible point, so the first draw replaces all six values.
    engine::Vec3 seenLo{1e9f, 1e9f, 1e9f}, seenHi{-1e9f, -1e9f, -1e9f};
    for (int i = 0; i < 4000; ++i) {
        const engine::Vec3 p = a.spawner->GetRandomPosition();
        ASSERT_GE(p.x, lo.x);
        ASSERT_LE(p.x, hi.x);
        ASSERT_GE(p.y, lo.y);
        ASSERT_LE(p.y, hi.y);
        ASSERT_GE(p.z, lo.z);
        ASSERT_LE(p.z, hi.z);
        seenLo = {std::min(seenLo.x, p.x), std::min(seenLo.y, p.y), std::min(seenLo.z, p.z)};
        seenHi = {std::max(seenHi.x, p.x), std::max(seenHi.y, p.y), std::max(seenHi.z, p.z)};
    }
    // Each axis is drawn on its own over the whole box, not along one diagonal.
    EXPECT_LT(seenLo.x, lo.x + 0.1f);
    EXPECT_GT(seenHi.x, hi.x - 0.1f);
    // The margin is smaller than on the other axes because the box is only 0.5 high: 0.02 is 4
    // percent of it, while 0.1 is under 2 percent of the 6 units in x. With even draws some 67 of
    // the 4000 points fall into each margin in x.
    EXPECT_LT(seenLo.y, lo.y + 0.02f);
    EXPECT_GT(seenHi.y, hi.y - 0.02f);
    EXPECT_LT(seenLo.z, lo.z + 0.1f);
    EXPECT_GT(seenHi.z, hi.z - 0.1f);
}

TEST(InfiniteSpawnerDraws, CornersAreReadInWorldCoordinates) {
    ArenaOptions o;
    o.extra = [](engine::Scene& s) {
        // Both corners sit under a moved parent; the box is where they are in the world.
        engine::GameObject& parent = s.CreateObject("Arena");
        parent.transform.localPosition = {100, 0, 0};
        // The spawner is looked up in the scene, so this hook depends on the arena having created
        // it, corners included, beforehand.
        auto* sp = s.FindFirst<InfiniteSpawner>();
        // With false the corners keep their local positions, so the parent's shift of 100 moves
        // them in the world and x from -3..3 becomes 97..103. Local coordinates would give points
        // near 0 and fail.
        sp->spawnPointA->transform.SetParent(&parent, false);
        sp->spawnPointB->transform.SetParent(&parent, false);
    };
    Arena<> a(o);
    for (int i = 0; i < 200; ++i) {
        const engine::Vec3 p = a.spawner->GetRandomPosition();
        ASSERT_GE(p.x, 97.0f);
        ASSERT_LE(p.x, 103.0f);
    }
}

TEST(InfiniteSpawnerDraws, AMissingCornerFallsBackToTheSpawner) {
    ArenaOptions o;
    o.tune = [](InfiniteSpawner& s) {
        // With both ends of the box on one point, the random draw has a single possible result and
        // can be checked by value.
        s.spawnPointB = {};
        s.transform().localPosition = {-3, 0, -12};  // the same point as corner A
    };
    Arena<> a(o);
    const engine::Vec3 p = a.spawner->GetRandomPosition();
    EXPECT_NEAR(p.x, -3, kEpsilon);
    EXPECT_NEAR(p.y, 0, kEpsilon);
    EXPECT_NEAR(p.z, -12, kEpsilon);
}

TEST(InfiniteSpawnerDraws, ClearedWaveMeansNoObjectTaggedEnemy) {
    ArenaOptions o;
    o.saveFile = false;
    Arena<> a(o);
    EXPECT_TRUE(a.spawner->AreAllEnemiesDead());
    // Has no Enemy tag yet, so its mere presence must not hold the wave.
    engine::GameObject& stray = a.scene->CreateObject("Stray");
    EXPECT_TRUE(a.spawner->AreAllEnemiesDead());
    stray.tag = "Enemy";
    EXPECT_FALSE(a.spawner->AreAllEnemiesDead());
    a.scene->Destroy(&stray);
    // Destroy takes effect only at the end of the frame, so the check needs one frame in between.
    a.drv.Frame();
    EXPECT_TRUE(a.spawner->AreAllEnemiesDead());
}

// The answer is asked every frame and leans on the enemy found last time: each way that enemy can
// stop counting (hidden, retagged, removed) is seen at once, and another one standing still counts.
TEST(InfiniteSpawnerDraws, TheEnemyFoundLastStopsCountingTheMomentItGoes) {
    ArenaOptions o;
    o.saveFile = false;
    Arena<> a(o);
    engine::GameObject& first = a.scene->CreateObject("First");
    first.tag = "Enemy";
    ASSERT_FALSE(a.spawner->AreAllEnemiesDead());  // found, and so remembered
    // No frame runs between these changes and the questions after them, so the answer has to look
    // at the remembered object's present state, not at a result kept from the last frame.
    first.SetActive(false);
    EXPECT_TRUE(a.spawner->AreAllEnemiesDead());
    first.SetActive(true);
    EXPECT_FALSE(a.spawner->AreAllEnemiesDead());
    first.tag = "Untagged";
    EXPECT_TRUE(a.spawner->AreAllEnemiesDead());
    first.tag = "Enemy";
    engine::GameObject& second = a.scene->CreateObject("Second");
    second.tag = "Enemy";
    ASSERT_FALSE(a.spawner->AreAllEnemiesDead());
    // Marked for destruction it still stands until the frame ends, as FindWithTag has it.
    a.scene->Destroy(&first);
    EXPECT_FALSE(a.spawner->AreAllEnemiesDead());
    a.drv.Frame();
    // The remembered enemy is gone now, so the spawner must search again instead of taking its
    // loss for a cleared wave.
    EXPECT_FALSE(a.spawner->AreAllEnemiesDead());  // the second one still stands
    engine::GameObject& holder = a.scene->CreateObject("Holder");
    second.transform.SetParent(&holder);
    holder.SetActive(false);  // hidden with its parent
    EXPECT_TRUE(a.spawner->AreAllEnemiesDead());
    holder.SetActive(true);
    EXPECT_FALSE(a.spawner->AreAllEnemiesDead());
    // Takes the second enemy along as its child.
    a.scene->Destroy(&holder);
    a.drv.Frame();
    EXPECT_TRUE(a.spawner->AreAllEnemiesDead());
}

// ---------------------------------------------------------------- the waves

ArenaOptions StoredWave(float wave) {
    // The run goes on with the wave after the stored one: a stored 9 opens with wave 10. Tests
    // therefore pass the wanted wave minus 1.
    ArenaOptions o;
    o.saved.InfiniteWaveCount = wave;
    return o;
}

TEST(InfiniteWaves, ANewGameStartsAtWaveOneAfterOneSecond) {
    Arena<> a(StoredWave(0));
    a.drv.RunSeconds(0.9f);
    EXPECT_EQ(a.spawner->waveCounter, 0);
    EXPECT_TRUE(a.Enemies().empty());
    EXPECT_EQ(a.horn->playCount(), 0);

    // 1.1 seconds in total, just past the start delay but before the second enemy, which comes
    // half a second after the first. Hence the exact count of one below.
    a.drv.RunSeconds(0.2f);
    EXPECT_EQ(a.spawner->waveCounter, 1);
    EXPECT_EQ(a.bannerText->text, "Wave 1");
    EXPECT_EQ(a.horn->playCount(), 1);
    EXPECT_EQ(a.Enemies().size(), 1u);  // the first enemy walks in at once
    EXPECT_TRUE(a.spawner->IsInfiniteScene);
    EXPECT_TRUE(a.stats().IsInfinite);
}

TEST(InfiniteWaves, TheStoredWaveIsRoundedHalfToEven) {
    struct Case {
        float stored;
        int firstWave;
    };
    // A half goes to the even neighbour, then the first wave is one higher: 2.5 gives 2 and wave
    // 3, 3.5 gives 4 and wave 5, -0.5 gives 0 and wave 1. Rounding halves away from zero would
    // give wave 4 for 2.5 and wave 0 for -0.5.
    for (Case c : {Case{2.5f, 3}, Case{3.5f, 5}, Case{11.4f, 12}, Case{-0.5f, 1}}) {
        Arena<> a(StoredWave(c.stored));
        // No fixed step in this test, so the store never copies the spawner's counter back over the
        // loaded record: the routine must read the record's own, unrounded value.
        a.eng.time().fixedDeltaTime = 100;
        a.drv.RunFrames(2);
        ASSERT_EQ(a.stats().InfiniteWaveCount, c.stored);
        // A value no wave has. Its change marks the moment the routine sets the counter, and a
        // routine that counted on from the spawner's own field would end at -99.
        a.spawner->waveCounter = -100;
        ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter != -100; }, 2));
        EXPECT_EQ(a.spawner->waveCounter, c.firstWave) << "stored " << c.stored;
    }
}

TEST(InfiniteWaves, EachWaveSoundsTheHornAndShowsItsNumber) {
    ArenaOptions o = StoredWave(43);  // 44 to 46: no small wave, no gate
    o.tune = [](InfiniteSpawner& s) { s.enemiesPerWave = 1; };
    Arena<> a(o);
    for (int wave = 44; wave <= 46; ++wave) {
        ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == wave; }, 3)) << "wave " << wave;
        EXPECT_EQ(a.bannerText->text, "Wave " + std::to_string(wave));
        EXPECT_EQ(a.horn->playCount(), wave - 43);
        // Longer than the half second that follows the wave's only enemy, so the wave is already
        // waiting for it to fall when KillAll runs.
        a.drv.RunSeconds(0.6f);
        a.KillAll();
    }
}

struct WaveCase {
    int wave;
    int enemies;          // with enemiesPerWave 4
    std::set<int> kinds;  // the kinds that may appear
    bool rollsGate;
};

class InfiniteWaveMix : public ::testing::TestWithParam<WaveCase> {};

TEST_P(InfiniteWaveMix, CountAndKindsOfTheWave) {
    const WaveCase& c = GetParam();
    // Starts right before the wanted wave, so no earlier wave can add enemies or gate rolls to the
    // counts.
    ArenaOptions o = StoredWave(static_cast<float>(c.wave - 1));
    o.tune = [](InfiniteSpawner& s) { s.enemiesPerWave = 4; };
    Arena<> a(o, 1000 + static_cast<uint64_t>(c.wave));
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == c.wave; }, 2));
    // Long enough for every enemy of the wave, and then some: the wave does not end while they stand.
    a.drv.RunSeconds(0.5f * c.enemies + 1.5f);
    EXPECT_EQ(a.spawner->waveCounter, c.wave);
    EXPECT_EQ(a.EnemyCount(), c.enemies);
    // Only kinds that do not belong are caught; a kind that was never drawn is no failure.
    for (int kind : a.KindsPresent())
        EXPECT_TRUE(c.kinds.count(kind)) << "kind " << kind << " in wave " << c.wave;
    EXPECT_EQ(a.GatesRolled(), c.rollsGate ? 1 : 0);
}

// The five kinds with a weight in the default row {5, 3, 2, 1, 1, 0, 0, 0}.
const std::set<int> kDefaultMix{1, 2, 3, 4, 5};

// With enemiesPerWave 4, waves 3, 5, 7 and 15 use counts of their own, while 14, 21 and 70 get a
// fifth enemy as multiples of 7. Wave 70 is a multiple of 10 as well and is the one row that rolls
// a gate. The wave number becomes the test's name, so no wave may be listed twice.
INSTANTIATE_TEST_SUITE_P(
    Waves, InfiniteWaveMix,
    ::testing::Values(WaveCase{1, 4, {1, 3, 5}, false}, WaveCase{3, 3, {4}, false},
                      WaveCase{5, 5, {1, 2, 3, 4, 5}, false}, WaveCase{7, 5, {1, 2, 3, 4, 5}, false},
                      WaveCase{14, 5, kDefaultMix, false}, WaveCase{15, 1, {6}, false},
                      WaveCase{16, 4, kDefaultMix, false}, WaveCase{21, 5, kDefaultMix, false},
                      WaveCase{70, 5, kDefaultMix, true}, WaveCase{666, 4, {7}, false}),
    [](const ::testing::TestParamInfo<WaveCase>& info) { return "Wave" + std::to_string(info.param.wave); });

TEST(InfiniteWaveMix, WaveThreeIsAllWerewolvesAndFifteenALoneSnake) {
    for (auto [wave, kind, count] : {std::tuple{3, 4, 3}, std::tuple{15, 6, 1}}) {
        Arena<> a(StoredWave(static_cast<float>(wave - 1)));
        // The wave is copied into the lambda under its own name because a structured binding
        // cannot be captured directly before C++20.
        ASSERT_TRUE(a.drv.RunUntil([&a, wave = wave] { return a.spawner->waveCounter == wave; }, 2));
        a.drv.RunSeconds(3);
        ASSERT_EQ(a.EnemyCount(), count) << "wave " << wave;
        for (auto* m : a.Enemies()) EXPECT_EQ(m->kindId, kind) << "wave " << wave;
    }
}

TEST(InfiniteWaves, EnemiesWalkInHalfASecondApartInsideTheBox) {
    ArenaOptions o = StoredWave(20);
    o.tune = [](InfiniteSpawner& s) { s.enemiesPerWave = 4; };
    Arena<> a(o);
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 21; }, 2));
    std::vector<int> arrivals;
    // 180 frames are 3 seconds, and the fifth enemy is due 2 seconds after the first. Counting
    // before each frame records the first enemy, which is already there, at frame 0.
    for (int frame = 0; frame < 180; ++frame) {
        if (a.EnemyCount() > static_cast<int>(arrivals.size())) arrivals.push_back(frame);
        a.drv.Frame();
    }
    ASSERT_EQ(arrivals.size(), 5u);  // wave 21 is a multiple of 7
    // 30 frames are half a second; one frame either way allows for where the wait ends within a
    // frame.
    for (std::size_t i = 1; i < arrivals.size(); ++i) EXPECT_NEAR(arrivals[i] - arrivals[i - 1], 30, 1);
    for (auto* m : a.Enemies()) {
        const engine::Vec3 p = m->transform().position();
        EXPECT_GE(p.x, -3.0f);
        EXPECT_LE(p.x, 3.0f);
        EXPECT_GE(p.z, -12.0f);
        EXPECT_LE(p.z, -9.0f);
        EXPECT_EQ(m->transform().rotation(), engine::Quat::Identity());
    }
}

TEST(InfiniteWaves, KindsWithoutTemplateAreSkippedAndTheWaveStillEnds) {
    ArenaOptions o = StoredWave(2);  // wave 3: three werewolves
    // Wave 3 draws werewolves only, so without this template none of its three draws can place an
    // enemy.
    o.tune = [](InfiniteSpawner& s) { s.werewolfEnemy = {}; };
    Arena<> a(o);
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 3; }, 2));
    // Two of the three waits are over by now and the third is still running.
    a.drv.RunSeconds(1.0f);
    EXPECT_EQ(a.EnemyCount(), 0);
    EXPECT_EQ(a.spawner->waveCounter, 3);  // the three half-second waits still pass
    // Half a second of waiting is left. A pause of at most 51 frames, as the next test bounds it,
    // brings that to about 1.35 seconds.
    EXPECT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 4; }, 1.5f));
}

TEST(InfiniteWaves, NoEnemiesPerWaveMovesOnOnceTheSceneIsEmpty) {
    ArenaOptions o = StoredWave(15);  // waves 16 and 17 are ordinary
    o.tune = [](InfiniteSpawner& s) { s.enemiesPerWave = 0; };
    // Tagged as an enemy but not spawned by a wave: it stops AreAllEnemiesDead from being true,
    // while the arena's own list of enemies stays empty.
    o.extra = [](engine::Scene& s) { s.CreateObject("Straggler").tag = "Enemy"; };
    Arena<> a(o);
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 16; }, 2));
    a.drv.RunSeconds(3);
    EXPECT_EQ(a.spawner->waveCounter, 16);  // the straggler holds the wave
    EXPECT_TRUE(a.Enemies().empty());
    a.KillAll();
    const int frames = a.FramesUntil([&] { return a.spawner->waveCounter == 17; }, 2);
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 51);
    EXPECT_TRUE(a.Enemies().empty());
}

TEST(InfiniteWaves, ThePauseBetweenWavesIsDrawnFromTheScenesRange) {
    struct Case {
        float min, max;
    };
    // The first range has equal ends, so its pause is exactly 2 seconds and the bounds below come
    // to 120 and 123 frames. For 0.5 to 0.8 they are 30 and 51.
    for (Case c : {Case{2, 2}, Case{0.5f, 0.8f}, Case{1.0f, 1.5f}}) {
        ArenaOptions o = StoredWave(15);
        o.tune = [c](InfiniteSpawner& s) {
            s.enemiesPerWave = 1;
            s.minWaveTime = c.min;
            s.maxWaveTime = c.max;
        };
        Arena<> a(o, 5);
        for (int wave = 16; wave <= 19; ++wave) {
            ASSERT_TRUE(
                a.drv.RunUntil([&] { return a.spawner->waveCounter == wave && a.EnemyCount() == 1; }, 5));
            // Waits out the half second after the only enemy. Otherwise the rest of it would be
            // measured as part of the pause.
            a.drv.RunSeconds(0.6f);
            a.KillAll();
            const int frames = a.FramesUntil([&] { return a.spawner->waveCounter == wave + 1; }, 5);
            // One frame for the removal, one for the wave's check, then the pause itself.
            EXPECT_GE(frames, static_cast<int>(c.min * 60)) << c.min << ".." << c.max;
            EXPECT_LE(frames, static_cast<int>(c.max * 60) + 3) << c.min << ".." << c.max;
        }
    }
}

// ---------------------------------------------------------------- gates

TEST(InfiniteGates, AStoredNineOpensAGateAtWaveTenAtOnce) {
    Arena<> a(StoredWave(9));
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 10; }, 2));
    // Checked without another frame, so the roll, the gate and the menu must all come in the same
    // step as the new wave number.
    EXPECT_EQ(a.GatesRolled(), 1);
    ASSERT_EQ(a.Gates().size(), 1u);
    engine::GameObject* gate = a.Gates().front();
    EXPECT_EQ(gate->transform.position(), waves_fixture::kGateSpot);
    EXPECT_EQ(gate->transform.rotation(), a.gateSpot->transform.rotation());
    EXPECT_TRUE(a.gateMenu->activeSelf());

    // The gate placed is the one of the rarity counted.
    auto* controller = gate->GetComponent<GateController>();
    ASSERT_NE(controller, nullptr);
    const PlayerStats& s = a.stats();
    // Ties each gate's scene id to the roll counter of its rarity. With exactly one roll in total,
    // a 1 under the placed gate's id proves that the counter and the template agree.
    const std::map<int, int> rolledBySceneId{{ToInt(GateSceneId::Common), s.commonGatesRolled},
                                             {ToInt(GateSceneId::Rare), s.rareGatesRolled},
                                             {ToInt(GateSceneId::Legendary), s.legendaryGatesRolled},
                                             {ToInt(GateSceneId::Mythic), s.mythicGatesRolled}};
    EXPECT_EQ(rolledBySceneId.at(controller->GateID), 1);
}

TEST(InfiniteGates, EverySeedPlacesTheRolledRarity) {
    // One seed shows one rarity only, so many are tried to let different ones come up.
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        Arena<> a(StoredWave(9), seed);
        ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 10; }, 2));
        ASSERT_EQ(a.Gates().size(), 1u);
        const int sceneId = a.Gates().front()->GetComponent<GateController>()->GateID;
        const PlayerStats& s = a.stats();
        // Any id other than the first three is read as mythic.
        const int rolledHere = sceneId == ToInt(GateSceneId::Common)      ? s.commonGatesRolled
                               : sceneId == ToInt(GateSceneId::Rare)      ? s.rareGatesRolled
                               : sceneId == ToInt(GateSceneId::Legendary) ? s.legendaryGatesRolled
                                                                          : s.mythicGatesRolled;
        EXPECT_EQ(rolledHere, 1) << "seed " << seed;
        EXPECT_EQ(a.GatesRolled(), 1) << "seed " << seed;
    }
}

TEST(InfiniteGates, NoSecondGateWhileOneIsTagged) {
    ArenaOptions o = StoredWave(9);
    // Only the tag matters to the spawner; the object has no controller and is not one of its
    // templates. It must suppress the roll and the menu too, not just the new gate.
    o.extra = [](engine::Scene& s) { s.CreateObject("OldGate").tag = "Gate"; };
    Arena<> a(o);
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 10; }, 2));
    a.drv.RunSeconds(0.5f);
    EXPECT_EQ(a.GatesRolled(), 0);
    ASSERT_EQ(a.Gates().size(), 1u);
    EXPECT_EQ(a.Gates().front()->name, "OldGate");
    EXPECT_FALSE(a.gateMenu->activeSelf());
}

TEST(InfiniteGates, TheGateGoesAndTheMenuClosesAtWaveEleven) {
    Arena<> a(StoredWave(9));
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 10; }, 2));
    ASSERT_EQ(a.Gates().size(), 1u);
    ASSERT_TRUE(a.gateMenu->activeSelf());
    // Lets the whole wave walk in first, so that KillAll leaves nobody to come and the wave can
    // end.
    a.drv.RunSeconds(3);
    a.KillAll();
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 11; }, 2));
    EXPECT_FALSE(a.gateMenu->activeSelf());
    // The menu closes in the same step as the counter changes, but the destroyed gate stands until
    // the end of a frame.
    a.drv.Frame();
    EXPECT_TRUE(a.Gates().empty());
    EXPECT_EQ(a.GatesRolled(), 1);
}

TEST(InfiniteGates, AGateStaysAtWaveElevenWhileTheRecordSaysGateMode) {
    ArenaOptions o = StoredWave(9);
    // With true, as in the test above, gate and menu are gone at wave 11. The flag guards only the
    // clearing: the gate still opens at wave 10.
    o.saved.IsInfinite = false;  // the loaded record wins over the spawner's start
    Arena<> a(o);
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 10; }, 2));
    ASSERT_EQ(a.Gates().size(), 1u);
    a.drv.RunSeconds(3);
    a.KillAll();
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 11; }, 2));
    a.drv.Frame();
    EXPECT_EQ(a.Gates().size(), 1u);
    EXPECT_TRUE(a.gateMenu->activeSelf());
}

TEST(InfiniteGates, WithoutTemplateOrSpotTheRollStillCountsAndTheMenuOpens) {
    for (bool templates : {false, true}) {
        ArenaOptions o = StoredWave(19);
        // Exactly one of the two is missing in each round: first the templates with the spot
        // present, then the other way round.
        o.gateTemplates = templates;
        o.gateSpawnPoint = !templates;
        Arena<> a(o);
        ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 20; }, 2));
        EXPECT_EQ(a.GatesRolled(), 1) << "templates " << templates;
        EXPECT_TRUE(a.Gates().empty()) << "templates " << templates;
        EXPECT_TRUE(a.gateMenu->activeSelf()) << "templates " << templates;
    }
}

TEST(InfiniteGates, TheScenesGateTakesItsColourWhenTheWavesBegin) {
    ArenaOptions o;
    o.sceneGateId = 3;
    Arena<> a(o);
    // Throws away what was set while the arena started, so a colour found later was written when
    // the waves began.
    a.gateEffect->vectors.clear();
    a.drv.RunSeconds(0.9f);
    EXPECT_FALSE(a.gateEffect->HasVector4("InnerGateColor"));
    a.drv.RunSeconds(0.2f);
    EXPECT_EQ(a.gateEffect->GetVector4("InnerGateColor"), a.gate->Yellow);
    EXPECT_EQ(a.gateEffect->GetVector4("OuterGateColor"), a.gate->Yellow);
}

// ---------------------------------------------------------------- partners and effects

TEST(InfiniteWaves, WavesRunWithoutAnyOptionalPartner) {
    ArenaOptions o = StoredWave(9);
    // Each partner left out here must be looked up with care by the spawner: the wave number, the
    // enemies and the gate's coming and going cannot depend on them.
    o.runScreen = false;
    o.gateController = false;
    o.backgrounds = false;
    o.banner = false;
    o.horn = false;
    o.tune = [](InfiniteSpawner& s) { s.enemiesPerWave = 1; };
    Arena<> a(o);
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 10; }, 2));
    EXPECT_EQ(a.Gates().size(), 1u);  // placed, though no controller counts the roll
    EXPECT_EQ(a.GatesRolled(), 0);
    a.drv.RunSeconds(3);
    a.KillAll();
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 11; }, 2));
    a.drv.Frame();
    // Even without the partners the gate is still taken away at wave 11.
    EXPECT_TRUE(a.Gates().empty());
}

TEST(InfiniteWaves, LastWavesEffectsAreClearedOnlyWhileTheEnemySeenAtStartStands) {
    for (bool enemyAtStart : {false, true}) {
        ArenaOptions o = StoredWave(20);
        o.tune = [](InfiniteSpawner& s) { s.enemiesPerWave = 1; };
        o.extra = [enemyAtStart](engine::Scene& s) {
            // Stands in the scene before the spawner starts and is never killed here. The wave's
            // own enemies come too late to be the one seen at start, so without it the effect
            // stays.
            if (enemyAtStart) s.CreateObject("Watcher").AddComponent<BaseEnemy>();
            s.CreateObject("Blood").tag = "VFX";
        };
        Arena<> a(o);
        ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 21; }, 2));
        // Gives the removal of the effect a frame to take place.
        a.drv.Frame();
        EXPECT_EQ(a.scene->FindAllWithTag("VFX").empty(), enemyAtStart) << "enemy at start " << enemyAtStart;
    }
}

TEST(InfiniteWaves, FrozenTimeStandsTheWavesStillButTheClearedWaveIsStillNoticed) {
    ArenaOptions o = StoredWave(15);
    o.tune = [](InfiniteSpawner& s) { s.enemiesPerWave = 3; };
    Arena<> a(o);
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveCounter == 16 && a.EnemyCount() == 1; }, 2));

    // Mid-wave: no further enemy walks in while frozen.
    a.eng.time().timeScale = 0;
    // Frames go on while scaled time stands still, so waits counted in game time never end,
    // however long this runs.
    a.drv.RunSeconds(10);
    EXPECT_EQ(a.EnemyCount(), 1);
    EXPECT_EQ(a.spawner->waveCounter, 16);

    a.eng.time().timeScale = 1;
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.EnemyCount() == 3; }, 2));
    // Past the wait after the third enemy, so the spawner is now only checking for a cleared wave.
    a.drv.RunSeconds(0.6f);

    // Frozen with the wave standing: nothing draws the pause.
    a.eng.time().timeScale = 0;
    // A copy of the generator in its present state. If nothing draws in the meantime, both give
    // the same next number; a single draw in between would set them apart.
    engine::Random untouched = a.eng.random();
    a.drv.RunSeconds(1);
    EXPECT_EQ(a.eng.random().NextU32(), untouched.NextU32());

    // Cleared while frozen: the wave's check notices at once and draws the pause, but the pause
    // itself and the next wave wait for time to run again.
    a.KillAll();
    // Copied anew, because the comparison above moved the engine's own generator on by one.
    engine::Random beforeClear = a.eng.random();
    // Enough frames for the removal and the wave's check, both of which work without game time.
    a.drv.RunFrames(5);
    engine::Random afterClear = a.eng.random();
    EXPECT_NE(afterClear.NextU32(), beforeClear.NextU32());
    a.drv.RunSeconds(10);
    EXPECT_EQ(a.spawner->waveCounter, 16);
    EXPECT_EQ(a.EnemyCount(), 0);

    a.eng.time().timeScale = 1;
    const int frames = a.FramesUntil([&] { return a.spawner->waveCounter == 17; }, 2);
    // Slightly tighter than the usual 30 to 51 frames: the removal and the check already happened
    // while frozen, so little more than the pause itself is left.
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 49);
}

}  // namespace
