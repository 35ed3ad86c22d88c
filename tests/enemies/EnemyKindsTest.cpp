// The eight kinds: their start numbers, the wave and difficulty scaling of health, speed and hit
// interval, and the full health bar they start with.
#include <gtest/gtest.h>

#include <string>

#include "combat/CombatFixture.h"
#include "game/enemies/Demon.h"
#include "game/enemies/EnemyKinds.h"
#include "game/enemies/Zombie.h"

namespace {

using namespace combat_fixture;

// Checks what an enemy's numbers are once its scene has loaded, against values written out by
// hand. OneEnemy builds a small arena for a kind, wave and difficulty, and most tests then read
// the started enemy's fields directly. Health runs as a parameterized suite over kind and wave,
// while rounding, speed and hit interval use local case tables. The last tests query the
// EnemyKinds table itself: its factors, its look-ups by id and the components it adds to objects.
constexpr int kEasy = 1, kMedium = 2, kHard = 3;

// Loads a scene holding one started enemy of `kind` at the given wave and difficulty.
struct OneEnemy {
    // Owns the scene the enemy lives in, so the pointer below is good only as long as this object;
    // each case therefore reads its enemy before its OneEnemy goes out of scope.
    engine::Engine eng;
    BaseEnemy* enemy = nullptr;
    OneEnemy(int kind, float wave, int difficulty, EnemyParts parts = {}) {
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            ArenaOptions opt;
            // With no player in the arena, the enemy's numbers can be read without any fight going
            // on.
            opt.player = false;
            opt.wave = wave;
            opt.difficulty = difficulty;
            BuildArena(s, opt);
            enemy = &AddEnemy(s, kind, {0, 0, -10}, parts);
        });
    }
};

// One kind at one wave, with the health expected on each difficulty. The medium column is the
// unscaled sum, as its factor is 1: kind 1 at wave 10 gives 32, and 32 x 0.9 = 28.8 becomes 29 on
// easy, 32 x 1.05 = 33.6 becomes 34 on hard.
struct StartingHealthRow {
    int kind;
    float wave;
    int easy, medium, hard;
};

// Builds names such as TankSoldier_wave10. GoogleTest wants unique names of letters, digits and
// underscores, so the wave is cut to a whole number; two rows of a kind whose waves differ only in
// the fraction would clash. The kind must be in the table, since the look-up gives null for other
// ids.
std::string RowName(const testing::TestParamInfo<StartingHealthRow>& info) {
    return std::string(EnemyKinds::ById(info.param.kind)->className) + "_wave" +
           std::to_string(static_cast<int>(info.param.wave));
}

class StartingHealth : public testing::TestWithParam<StartingHealthRow> {};

TEST_P(StartingHealth, MatchesTheKindTableOnEveryDifficulty) {
    const StartingHealthRow& row = GetParam();
    const int difficulties[] = {kEasy, kMedium, kHard};
    const int expected[] = {row.easy, row.medium, row.hard};
    for (int i = 0; i < 3; ++i) {
        // A fresh engine and enemy for each difficulty, because the scaling happens as the enemy
        // starts and would compound if applied twice to the same one.
        OneEnemy one(row.kind, row.wave, difficulties[i]);
        EXPECT_EQ(one.enemy->EHealth, expected[i]) << "difficulty " << difficulties[i];
        EXPECT_EQ(one.enemy->ThisID, row.kind);
        // The bar starts full, its maximum the scaled health.
        ASSERT_TRUE(one.enemy->healthBar);
        // Exact comparison works here: whole numbers of this size convert to float without loss.
        EXPECT_EQ(one.enemy->healthBar->maxValue, static_cast<float>(expected[i]));
        EXPECT_EQ(one.enemy->healthBar->value(), static_cast<float>(expected[i]));
    }
}

// Goblins share the zombies' row; every kind at waves 0, 10 and 50.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, StartingHealth,
    testing::Values(StartingHealthRow{1, 0, 11, 12, 13}, StartingHealthRow{1, 10, 29, 32, 34},
                    StartingHealthRow{1, 50, 101, 112, 118}, StartingHealthRow{3, 0, 11, 12, 13},
                    StartingHealthRow{3, 10, 29, 32, 34}, StartingHealthRow{3, 50, 101, 112, 118},
                    StartingHealthRow{2, 0, 45, 50, 52}, StartingHealthRow{2, 10, 63, 70, 74},
                    StartingHealthRow{2, 50, 135, 150, 158}, StartingHealthRow{4, 0, 22, 24, 25},
                    StartingHealthRow{4, 10, 40, 44, 46}, StartingHealthRow{4, 50, 112, 124, 130},
                    StartingHealthRow{5, 0, 23, 26, 27}, StartingHealthRow{5, 10, 41, 46, 48},
                    StartingHealthRow{5, 50, 113, 126, 132}, StartingHealthRow{6, 0, 90, 100, 105},
                    StartingHealthRow{6, 10, 108, 120, 126}, StartingHealthRow{6, 50, 180, 200, 210},
                    StartingHealthRow{7, 0, 360, 400, 420}, StartingHealthRow{7, 10, 396, 440, 462},
                    StartingHealthRow{7, 50, 540, 600, 630}, StartingHealthRow{8, 0, 630, 700, 735},
                    StartingHealthRow{8, 10, 666, 740, 777}, StartingHealthRow{8, 50, 810, 900, 945}),
    RowName);

// Products that land on or just beside a half: single precision in the written order decides.
TEST(StartingHealthRounding, ZombieOnHardFollowsSinglePrecisionAndHalfToEven) {
    // A zombie's unscaled health is 12 + 2 x wave, so wave 29 gives 70, and 70 x 1.05 = 73.5
    // rounds up to 74; wave 59 gives 130, and 136.5 rounds down to 136. Changing the order of the
    // float operations could move the wave 9 case.
    struct Case {
        float wave;
        int health;
    } cases[] = {
        {9, 31},    // 30 x 1.05 is just below 31.5 in single precision
        {29, 74},   // 73.5 goes to the even neighbour
        {59, 136},  // 136.5 goes to the even neighbour
    };
    for (const Case& c : cases) {
        OneEnemy one(Zombie::kKindId, c.wave, kHard);
        EXPECT_EQ(one.enemy->EHealth, c.health) << "wave " << c.wave;
    }
}

TEST(KindNumbers, AttackAndXPComeFromTheTableWhateverTheWaveOrDifficulty) {
    for (const EnemyKind& kind : EnemyKinds::kAll) {
        // Wave 50 on hard is where scaling would show: a zombie's health goes from 12 to 118
        // there, yet these fields must still equal the table's.
        OneEnemy one(kind.id, 50, kHard);
        EXPECT_EQ(one.enemy->ThisID, kind.id) << kind.className;
        EXPECT_EQ(one.enemy->EAttack, kind.EAttack) << kind.className;
        EXPECT_EQ(one.enemy->XPValue, kind.XPValue) << kind.className;
        EXPECT_EQ(one.enemy->healthMultiplier, kind.healthMultiplier) << kind.className;
    }
}

TEST(KindNumbers, SpeedAndIntervalAreScaledByWaveAndDifficulty) {
    // Speed is base x difficulty factor + wave / 150; the interval is base x its own factor - wave
    // / 100, held at 0.5 or above. In the last row 2 - 2 = 0 is raised to 0.5, while the speed has
    // no such limit and keeps growing.
    struct Case {
        int kind;
        float wave;
        int difficulty;
        float speed, interval;
    } cases[] = {
        {6, 30, kEasy, 0.56f, 4.95f},  // 0.4 x 0.9 + 0.2 and 5 x 1.05 - 0.3
        {1, 0, kEasy, 0.81f, 3.15f},
        {1, 30, kMedium, 1.1f, 2.7f},
        {1, 0, kHard, 0.945f, 2.85f},
        {5, 150, kMedium, 1.9f, 0.5f},  // 2 - 1.5 is exactly the floor
        {5, 200, kMedium, 0.9f + 200.0f / 150.0f, 0.5f},
    };
    for (const Case& c : cases) {
        OneEnemy one(c.kind, c.wave, c.difficulty);
        // Compared with a tolerance of a few float steps, as products like 0.4 x 0.9 have no exact
        // binary form.
        EXPECT_FLOAT_EQ(one.enemy->ESpeed, c.speed) << "kind " << c.kind << " wave " << c.wave;
        EXPECT_FLOAT_EQ(one.enemy->EAtkSpeed, c.interval) << "kind " << c.kind << " wave " << c.wave;
    }
}

// The bar is optional: health is still set to the full 400 of medium at wave 0 when there is none
// to fill.
TEST(KindNumbers, WithoutABarTheKindStillStarts) {
    EnemyParts parts;
    parts.healthBar = false;
    OneEnemy one(Demon::kKindId, 0, kMedium, parts);
    EXPECT_FALSE(one.enemy->healthBar);
    EXPECT_EQ(one.enemy->EHealth, 400);
}

TEST(KindTable, FactorsByDifficulty) {
    // Ids outside 1 to 3 give a factor of 1 for both, so an unknown difficulty leaves the numbers
    // as on medium.
    struct Case {
        int id;
        float health, interval;
    } cases[] = {{1, 0.9f, 1.05f}, {2, 1.0f, 1.0f}, {3, 1.05f, 0.95f},
                 {0, 1.0f, 1.0f},  {4, 1.0f, 1.0f}, {-1, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(EnemyKinds::DifficultyFactor(c.id), c.health) << c.id;
        EXPECT_EQ(EnemyKinds::AttackIntervalFactor(c.id), c.interval) << c.id;
    }
}

TEST(KindTable, LooksUpOnlyTheEightKinds) {
    // Ids run from 1 to 8, so 0 and 9 are the nearest misses on either side.
    EXPECT_EQ(EnemyKinds::ById(0), nullptr);
    EXPECT_EQ(EnemyKinds::ById(9), nullptr);
    EXPECT_EQ(EnemyKinds::ById(-3), nullptr);
    // Asserted rather than expected, because the next line reads through the pointer.
    ASSERT_NE(EnemyKinds::ById(5), nullptr);
    EXPECT_EQ(EnemyKinds::ById(5)->displayName, "Dark Knight");
    EXPECT_EQ(EnemyKinds::ById(2)->className, "TankSoldier");
}

TEST(KindTable, AddsTheComponentOfEachKindAndNothingForOtherIds) {
    engine::Engine eng;
    eng.LoadSceneNow("Test", 1, [&](engine::Scene& s) {
        for (int id : {0, 9}) {
            engine::GameObject& o = s.CreateObject("None");
            EXPECT_EQ(EnemyKinds::AddComponentOfKind(o, id), nullptr) << id;
            // A refused id must leave the object untouched, besides returning null.
            EXPECT_TRUE(o.components().empty()) << id;
        }
        for (const EnemyKind& kind : EnemyKinds::kAll) {
            // Named after its class so that it can be found again by that name once the scene has
            // loaded.
            engine::GameObject& o = s.CreateObject(std::string(kind.className));
            BaseEnemy* e = EnemyKinds::AddComponentOfKind(o, kind.id);
            ASSERT_NE(e, nullptr);
            // The look-up by base class must find the very component that was returned.
            EXPECT_EQ(o.GetComponent<BaseEnemy>(), e);
        }
    });
    // Each added component is its own kind: once started, it carries its id.
    for (const EnemyKind& kind : EnemyKinds::kAll) {
        // Checked outside the loading callback, since the id is set only when the component
        // starts.
        engine::GameObject* o = eng.activeScene()->FindByName(kind.className);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GetComponent<BaseEnemy>()->ThisID, kind.id) << kind.className;
    }
}

}  // namespace
