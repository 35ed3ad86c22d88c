// The four gate runs: what each spawner does when it starts and when its waves begin, its ten waves
// (sizes and mixes), the fixed pause, the end of the run, and how deaths count in a gate scene.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "combat/CombatFixture.h"
#include "engine/log.h"
#include "game/waves/GateSpawner.h"
#include "profile/ProfileTestSupport.h"
#include "waves/WavesFixture.h"

namespace {

using waves_fixture::Arena;
using waves_fixture::ArenaOptions;
using waves_fixture::TableProbe;
using waves_fixture::Weights;

using Kinds = std::set<int>;

// What a gate run must look like, rarity by rarity.
struct GateRunCase {
    const char* name;
    std::string sceneName;
    int buildIndex;
    int gateIdAtStart;  // the scene's gate id after the start step (the scene's own is 7)
    int backgroundAtStart;
    int gateId;  // from the first wave on
    // Indexed by wave - 1. RunWholeGate also uses the count to decide how long it lets the wave
    // run.
    std::array<int, 10> counts;
    // An upper bound, not a list of what must appear: kinds are drawn at random, so a wave may
    // miss some of them. Only a one-enemy wave with a single kind is pinned down exactly.
    std::array<Kinds, 10> kinds;
    int backgroundFromWave9;  // 0: no change
};

// The numbers are kind ids: 1 zombie, 2 tank soldier, 3 goblin, 4 werewolf, 5 dark knight, 6
// snake, 7 demon, 8 statue.
const Kinds kZG{1, 3};
const Kinds kZGK{1, 3, 5};
const Kinds kRare7{1, 2, 3, 5};
const Kinds kTWK{2, 4, 5};
const Kinds kTWS{2, 4, 6};
const Kinds kTW{2, 4};
const Kinds kWSD{4, 6, 7};

// The one run whose gate id differs between start and first wave: the scene's 7 stays through the
// start step and becomes 4 when wave 1 begins.
const GateRunCase kCommon{"Common",
                          "CommonGate",
                          2,
                          7,
                          2,
                          4,
                          {3, 3, 3, 5, 5, 5, 7, 7, 7, 9},
                          {kZG, kZG, kZG, kZG, kZG, kZG, kZG, kZG, kZG, kZGK},
                          0};
// Kinds must agree with the spawner's weight rows: wave 10 has {0, 6, 0, 1, 8, 0, 0, 0}, so only
// kinds 2, 4 and 5 can be drawn, which is kTWK.
const GateRunCase kRare{"Rare",
                        "RareGate",
                        3,
                        1,
                        1,
                        1,
                        {7, 7, 7, 9, 9, 9, 11, 11, 11, 13},
                        {kZGK, kZGK, kZGK, kZGK, kZGK, kZGK, kRare7, kRare7, kRare7, kTWK},
                        0};
// Wave 7 swaps dark knights for snakes but keeps the count at 11; the step to 13 comes one wave
// later.
const GateRunCase kLegendary{"Legendary",
                             "LegendaryGate",
                             4,
                             3,
                             3,
                             3,
                             {9, 9, 9, 11, 11, 11, 11, 13, 13, 1},
                             {kTWK, kTWK, kTWK, kTWK, kTWK, kTWK, kTWS, kTWS, kTWS, Kinds{7}},
                             0};
// The one run whose background changes on the way: 4 up to wave 8, then 5 for waves 9 and 10.
const GateRunCase kMythic{"Mythic",
                          "MythicGate",
                          5,
                          2,
                          4,
                          2,
                          {11, 11, 11, 13, 13, 13, 15, 15, 15, 1},
                          {kTW, kTW, kTWS, kTWS, kTWS, kTWS, kWSD, kWSD, kWSD, Kinds{8}},
                          5};

// Overwrites the scene name, build index and scene gate id of the options passed in and keeps
// everything else. The scene id 7 is none of the ids the runs switch to (4, 1, 3, 2), so an id
// that was never set shows up.
template <class Spawner>
std::shared_ptr<Arena<Spawner>> MakeArena(const GateRunCase& c, ArenaOptions o, uint64_t seed) {
    o.sceneName = c.sceneName;
    o.buildIndex = c.buildIndex;
    o.sceneGateId = 7;
    return std::make_shared<Arena<Spawner>>(std::move(o), seed);
}

// The test body, written once for the four spawner classes.
template <class Spawner>
void RunWholeGate(const GateRunCase& c, uint64_t seed) {
    ArenaOptions o;
    // Gate kills left from an earlier run, and pause times the gate must ignore.
    o.saved.zombieGateKills = 4;
    o.saved.statueGateKills = 2;
    // Must come out unchanged: the last check of the run expects waveCounter to be 37 still.
    o.saved.InfiniteWaveCount = 37;
    // At 60 frames a second these would make a pause of 300 to 360 frames, far above the 51
    // allowed between gate waves below.
    o.tune = [](InfiniteSpawner& s) {
        s.minWaveTime = 5;
        s.maxWaveTime = 6;
    };
    auto arena = MakeArena<Spawner>(c, o, seed);
    auto& a = *arena;
    SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));

    // Started: gate mode, the gate id of the rarity (but the common gate's keeps the scene's), the
    // rarity's background, and nothing else yet.
    EXPECT_FALSE(a.spawner->IsInfiniteScene);
    EXPECT_FALSE(a.stats().IsInfinite);
    EXPECT_EQ(a.gate->GateID, c.gateIdAtStart);
    EXPECT_EQ(a.BackgroundShown(), c.backgroundAtStart);
    // The first wave begins about one second after the start, so 0.9 seconds is still before it
    // and the start state must hold.
    a.drv.RunSeconds(0.9f);
    EXPECT_EQ(a.gate->GateID, c.gateIdAtStart);
    EXPECT_EQ(a.spawner->waveGateCounter, 0);
    EXPECT_EQ(a.EnemyCount(), 0);
    EXPECT_EQ(a.stats().zombieGateKills, 4);  // loaded, not yet cleared

    for (int wave = 1; wave <= 10; ++wave) {
        SCOPED_TRACE("gate wave " + std::to_string(wave));
        const int count = c.counts[static_cast<std::size_t>(wave - 1)];
        const Kinds& kinds = c.kinds[static_cast<std::size_t>(wave - 1)];
        // From wave 2 on the count starts right after KillAll, so it measures the removal, the
        // spawner's check and the pause together. A negative result means the wave never came.
        const int framesToStart = a.FramesUntil([&] { return a.spawner->waveGateCounter == wave; }, 2);
        ASSERT_GE(framesToStart, 0);
        if (wave == 1) {
            EXPECT_EQ(a.stats().zombieGateKills, 0);
            EXPECT_EQ(a.stats().statueGateKills, 0);
        } else {
            // The fixed gate pause, not the scene's 5 to 6 seconds.
            EXPECT_GE(framesToStart, 30);
            EXPECT_LE(framesToStart, 51);
        }
        EXPECT_EQ(a.gate->GateID, c.gateId);
        EXPECT_EQ(a.gateEffect->GetVector4("InnerGateColor"), a.gate->GetGateByID(c.gateId));
        EXPECT_EQ(a.gateEffect->GetVector4("OuterGateColor"), a.gate->GetGateByID(c.gateId));

        // Enemies arrive half a second apart, the first at once. With nine of them the last comes
        // after 4 seconds and this runs 5.5, which leaves time for a surplus enemy or an early
        // next wave to show.
        a.drv.RunSeconds(0.5f * count + 1.0f);
        EXPECT_EQ(a.spawner->waveGateCounter, wave);
        EXPECT_EQ(a.EnemyCount(), count);
        for (int kind : a.KindsPresent()) EXPECT_TRUE(kinds.count(kind)) << "kind " << kind;
        const int background =
            (c.backgroundFromWave9 && wave >= 9) ? c.backgroundFromWave9 : c.backgroundAtStart;
        EXPECT_EQ(a.BackgroundShown(), background);
        // The value recorded when each enemy arrived, so a background that changes only after the
        // first enemy of wave 9 has walked in fails here.
        for (auto* m : a.Enemies()) EXPECT_EQ(m->backgroundAtArrival, background);
        a.KillAll();
    }

    // The run is won: counter back at 10, both menus, and nothing walks in any more.
    EXPECT_FALSE(a.resurrectMenu->activeSelf());
    EXPECT_FALSE(a.endGateMenu->activeSelf());
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.resurrectMenu->activeSelf(); }, 1.0f));
    EXPECT_TRUE(a.endGateMenu->activeSelf());
    EXPECT_EQ(a.spawner->waveGateCounter, 10);
    // Longer than the 6 second maximum set above, so even an eleventh wave that used the scene's
    // pause would have begun by now.
    a.drv.RunSeconds(10);
    EXPECT_EQ(a.EnemyCount(), 0);
    EXPECT_EQ(a.spawner->waveGateCounter, 10);
    // The infinite wave passes through the gate untouched.
    EXPECT_EQ(a.spawner->waveCounter, 37);
}

// Several seeds, because each one draws other kinds for the same ten waves. Every seed gets an
// arena of its own.
TEST(GateRuns, CommonGateRunsItsTenWaves) {
    for (uint64_t seed : {1, 2, 3}) RunWholeGate<commonGateSpawner>(kCommon, seed);
}
TEST(GateRuns, RareGateRunsItsTenWaves) {
    for (uint64_t seed : {1, 2, 3}) RunWholeGate<rareGateSpawner>(kRare, seed);
}
TEST(GateRuns, LegendaryGateRunsItsTenWavesEndingWithOneDemon) {
    for (uint64_t seed : {1, 2, 3}) RunWholeGate<legendaryGateSpawner>(kLegendary, seed);
}
TEST(GateRuns, MythicGateRunsItsTenWavesEndingWithOneStatue) {
    for (uint64_t seed : {1, 2, 3}) RunWholeGate<mythicGateSpawner>(kMythic, seed);
}

TEST(GateRuns, NoHornBannerOrGateRollInAGateRun) {
    ArenaOptions o;
    o.saved.InfiniteWaveCount = 9;  // would be a gate wave in the infinite mode
    auto a = MakeArena<rareGateSpawner>(kRare, o, 4);
    // About two seconds into wave 1. Nothing is killed, so the counter cannot move past 1.
    a->drv.RunSeconds(3);
    EXPECT_EQ(a->spawner->waveGateCounter, 1);
    EXPECT_EQ(a->horn->playCount(), 0);
    EXPECT_EQ(a->bannerText->text, "");
    EXPECT_EQ(a->bannerLayer->alpha, 0);
    EXPECT_TRUE(a->Gates().empty());
    EXPECT_EQ(a->GatesRolled(), 0);
    EXPECT_FALSE(a->gateMenu->activeSelf());
}

TEST(GateRuns, TheRunStartsWithoutOptionalPartners) {
    ArenaOptions o;
    o.runScreen = false;
    o.gateController = false;
    o.backgrounds = false;
    auto a = MakeArena<mythicGateSpawner>(kMythic, o, 4);
    EXPECT_FALSE(a->spawner->IsInfiniteScene);
    // The first mythic wave has 11 enemies: one second before it begins and ten gaps of half a
    // second make about 6 seconds, inside the limit of 8.
    ASSERT_TRUE(a->drv.RunUntil([&] { return a->EnemyCount() == 11; }, 8));
    EXPECT_EQ(a->spawner->waveGateCounter, 1);
}

// ---------------------------------------------------------------- the wave tables

template <class Spawner>
std::array<int, 8> WeightsOfWave(int wave, const std::function<void(InfiniteSpawner&)>& before = {}) {
    // The scene holds nothing but the spawner, and no frame runs, so the weights come from
    // SetWaveWeights and from before alone. The engine dies with this function; the result is
    // therefore an array by value and not a reference into the probe.
    engine::Engine eng;
    TableProbe<Spawner>* probe = nullptr;
    eng.LoadSceneNow("Probe", 9, [&](engine::Scene& s) {
        probe = &s.CreateObject("Spawner").AddComponent<TableProbe<Spawner>>();
    });
    // Must come before SetWaveWeights, since it stands for the weights the scene was authored
    // with.
    if (before) before(*probe);
    probe->SetWaveWeights(wave);
    return Weights(*probe);
}

template <class Spawner>
int CountOfWave(int wave) {
    engine::Engine eng;
    TableProbe<Spawner>* probe = nullptr;
    eng.LoadSceneNow("Probe", 9, [&](engine::Scene& s) {
        probe = &s.CreateObject("Spawner").AddComponent<TableProbe<Spawner>>();
    });
    // A value no table holds, so a 0 in the result was written by the call and not left from
    // before.
    probe->customEnemiesPerWave = 99;
    probe->SetCustomEnemyCount(wave);
    return probe->customEnemiesPerWave;
}

TEST(GateWaveTables, TheRowsTheRunsAreKnownBy) {
    using W = std::array<int, 8>;
    // Entries run in the order of the kind ids, so index i is kind i + 1. Here the weights add up
    // to 15, and a dark knight comes up in 8 of 15 draws.
    EXPECT_EQ(WeightsOfWave<rareGateSpawner>(10), (W{0, 6, 0, 1, 8, 0, 0, 0}));
    EXPECT_EQ(WeightsOfWave<legendaryGateSpawner>(7), (W{0, 3, 0, 5, 0, 1, 0, 0}));
    EXPECT_EQ(WeightsOfWave<legendaryGateSpawner>(10), (W{0, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(WeightsOfWave<mythicGateSpawner>(9), (W{0, 0, 0, 2, 0, 2, 2, 0}));
    EXPECT_EQ(WeightsOfWave<mythicGateSpawner>(10), (W{0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(WeightsOfWave<commonGateSpawner>(10), (W{2, 0, 2, 0, 4, 0, 0, 0}));
}

TEST(GateWaveTables, OutsideItsTenWavesASpawnerWritesItsDefaultRowAndNoCount) {
    using W = std::array<int, 8>;
    // 0 and 11 lie right next to the table's ends, -1 and 100 well outside.
    for (int wave : {0, 11, -1, 100}) {
        EXPECT_EQ(WeightsOfWave<commonGateSpawner>(wave), (W{5, 3, 2, 1, 1, 0, 0, 0})) << wave;
        EXPECT_EQ(WeightsOfWave<rareGateSpawner>(wave), (W{5, 3, 2, 1, 1, 0, 0, 0})) << wave;
        EXPECT_EQ(WeightsOfWave<legendaryGateSpawner>(wave), (W{5, 3, 2, 1, 1, 0, 0, 0})) << wave;
        EXPECT_EQ(WeightsOfWave<mythicGateSpawner>(wave), (W{5, 3, 2, 1, 1, 0, 0, 0})) << wave;
        EXPECT_EQ(CountOfWave<commonGateSpawner>(wave), 0) << wave;
        EXPECT_EQ(CountOfWave<rareGateSpawner>(wave), 0) << wave;
        EXPECT_EQ(CountOfWave<legendaryGateSpawner>(wave), 0) << wave;
        EXPECT_EQ(CountOfWave<mythicGateSpawner>(wave), 0) << wave;
    }
}

TEST(GateWaveTables, KindsASpawnerDoesNotWriteKeepTheScenesWeights) {
    auto authored = [](InfiniteSpawner& s) {
        s.demonWeight = 4;
        s.statueWeight = 6;
    };
    // Three waves inside the table and one past it, as the default row must leave unwritten kinds
    // alone too.
    for (int wave : {1, 5, 10, 12}) {
        const auto common = WeightsOfWave<commonGateSpawner>(wave, authored);
        const auto rare = WeightsOfWave<rareGateSpawner>(wave, authored);
        const auto legendary = WeightsOfWave<legendaryGateSpawner>(wave, authored);
        const auto mythic = WeightsOfWave<mythicGateSpawner>(wave, authored);
        EXPECT_EQ(common[6], 4) << wave;
        EXPECT_EQ(common[7], 6) << wave;
        EXPECT_EQ(rare[6], 4) << wave;
        EXPECT_EQ(rare[7], 6) << wave;
        EXPECT_EQ(legendary[7], 6) << wave;  // the demon is the legendary gate's own
        EXPECT_NE(legendary[6], 4) << wave;
        EXPECT_NE(mythic[7], 6) << wave;  // the mythic gate writes all eight
    }
}

TEST(GateWaveTables, EachWaveFirstResetsToTheDefaultRow) {
    // Werewolves of the mythic run's wave 1 must not linger into a wave outside the table.
    using W = std::array<int, 8>;
    engine::Engine eng;
    TableProbe<mythicGateSpawner>* probe = nullptr;
    eng.LoadSceneNow("Probe", 9, [&](engine::Scene& s) {
        probe = &s.CreateObject("Spawner").AddComponent<TableProbe<mythicGateSpawner>>();
    });
    // One probe serves both calls on purpose: wave 10 leaves a lone statue weight behind, and wave
    // 11, which has no row, must set it back to 0.
    probe->SetWaveWeights(10);
    EXPECT_EQ(Weights(*probe), (W{0, 0, 0, 0, 0, 0, 0, 1}));
    probe->SetWaveWeights(11);
    EXPECT_EQ(Weights(*probe), (W{5, 3, 2, 1, 1, 0, 0, 0}));
}

TEST(InfiniteWaveTable, EachWaveFirstResetsToTheDefaultRow) {
    using W = std::array<int, 8>;
    engine::Engine eng;
    TableProbe<InfiniteSpawner>* probe = nullptr;
    eng.LoadSceneNow("Probe", 9, [&](engine::Scene& s) {
        probe = &s.CreateObject("Spawner").AddComponent<TableProbe<InfiniteSpawner>>();
    });
    probe->SetWaveWeights(3);
    EXPECT_EQ(Weights(*probe), (W{0, 0, 0, 20, 0, 0, 0, 0}));
    // Wave 6 has no row of its own. A werewolf weight of 20 left from wave 3 would show here.
    probe->SetWaveWeights(6);
    EXPECT_EQ(Weights(*probe), (W{5, 3, 2, 1, 1, 0, 0, 0}));
    probe->SetWaveWeights(666);
    EXPECT_EQ(Weights(*probe), (W{0, 0, 0, 0, 0, 0, 1, 0}));

    struct Case {
        int wave, count;
    };
    // A 0 means the table sets no count. Wave 14 gets 0 here and yet has five enemies in the
    // InfiniteWaveMix test, so its extra enemy does not come from this table.
    for (Case c : {Case{3, 3}, Case{5, 5}, Case{7, 5}, Case{15, 1}, Case{14, 0}, Case{1, 0}, Case{666, 0}}) {
        probe->customEnemiesPerWave = 99;
        probe->SetCustomEnemyCount(c.wave);
        EXPECT_EQ(probe->customEnemiesPerWave, c.count) << "wave " << c.wave;
    }
}

// ---------------------------------------------------------------- deaths in a gate scene

// Real enemies this time: their death is what counts the kills.
ArenaOptions RealEnemies(const std::string& sceneName, int buildIndex) {
    ArenaOptions o;
    o.sceneName = sceneName;
    o.buildIndex = buildIndex;
    o.enemyTemplate = [](int kind) { return combat_fixture::EnemyTemplate(kind); };
    return o;
}

TEST(GateDeaths, EveryDeathInAGateCountsAsAKillAndAGateKill) {
    Arena<commonGateSpawner> a(RealEnemies("CommonGate", 2), 3);
    ASSERT_TRUE(a.drv.RunUntil([&] { return a.scene->FindAll<BaseEnemy>().size() == 3; }, 3));
    for (BaseEnemy* enemy : a.scene->FindAll<BaseEnemy>()) {
        const int id = enemy->ThisID;
        ASSERT_TRUE(EnemyKinds::IsKindId(id));
        const int kills = a.spawner->GetKillCount(id);
        // A copy taken afresh for each enemy, so the differences hold the effect of this one death
        // and not of those before it.
        const PlayerStats before = a.stats();
        enemy->Die();
        EXPECT_EQ(a.spawner->GetKillCount(id), kills + 1) << "kind " << id;
        const auto& fields = waves_fixture::KillFieldsOf(id);
        EXPECT_EQ(profile_test::Differences(before, a.stats()),
                  (std::vector<std::string>{"PlayerXP", fields.kills, fields.gateKills}))
            << "kind " << id;
    }
    // The run goes on once they are down.
    EXPECT_TRUE(a.drv.RunUntil([&] { return a.spawner->waveGateCounter == 2; }, 2));
}

TEST(GateDeaths, InTheInfiniteModeADeathIsNoGateKill) {
    Arena<> a(RealEnemies("InfiniteScene", 1), 3);
    ASSERT_TRUE(a.drv.RunUntil([&] { return !a.scene->FindAll<BaseEnemy>().empty(); }, 2));
    BaseEnemy* enemy = a.scene->FindAll<BaseEnemy>().front();
    const PlayerStats before = a.stats();
    enemy->Die();
    // Same death as in the gate test above, but the gate counter must be missing from the changed
    // fields.
    EXPECT_EQ(profile_test::Differences(before, a.stats()),
              (std::vector<std::string>{"PlayerXP", waves_fixture::KillFieldsOf(enemy->ThisID).kills}));
}

}  // namespace
