// The enemy's own formulas: walking speed and hit interval scaled by difficulty and wave, the
// provisional health an enemy gets from its template, and the damage of a hit on the player.
#include <gtest/gtest.h>

#include "combat/CombatFixture.h"

namespace {

using namespace combat_fixture;

// A scene with the store only; the test sets the record and calls the scalings itself.
struct Bare {
    engine::Engine eng;
    BaseEnemy* enemy = nullptr;
    PlayerData* store = nullptr;
    explicit Bare(float wave = 0, int difficulty = 2, EnemyParts parts = {}) {
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            ArenaOptions opt;
            opt.player = false;
            opt.wave = wave;
            opt.difficulty = difficulty;
            store = BuildArena(s, opt).store;
            enemy = &AddEnemy(s, 0, {0, 0, -10}, parts);
        });
    }
};

TEST(MoveScaling, FactorTimesSpeedPlusWaveOver150) {
    struct Case {
        int difficulty;
        float wave, before, after;
    } cases[] = {
        {2, 30, 0.9f, 1.1f},
        {1, 0, 0.9f, 0.81f},
        {3, 0, 1.0f, 1.05f},
        {2, 150, 0.9f, 1.9f},
        {2, 250, 0.9f, 0.9f + 250.0f / 150.0f},
        {0, 0, 0.7f, 0.7f},  // an unknown difficulty scales by 1
    };
    Bare bare;
    for (const Case& c : cases) {
        bare.store->playerStats.InfiniteWaveCount = c.wave;
        bare.enemy->ESpeed = c.before;
        bare.enemy->EnemyMoveWithDifficultyID(c.difficulty);
        EXPECT_FLOAT_EQ(bare.enemy->ESpeed, c.after) << "difficulty " << c.difficulty << " wave " << c.wave;
    }
}

TEST(AttackScaling, FactorTimesIntervalMinusWaveOver100WithAHalfSecondFloor) {
    struct Case {
        int difficulty;
        float wave, before, after;
    } cases[] = {
        {2, 30, 3.0f, 2.7f},  {1, 0, 3.0f, 3.15f},   // easy waits longer
        {3, 0, 3.0f, 2.85f},                         // hard hits sooner
        {2, 150, 3.0f, 1.5f}, {2, 250, 3.0f, 0.5f},  // 3 - 2.5 meets the floor
        {2, 300, 3.0f, 0.5f},                        // below it: held at the floor
        {2, 0, 0.2f, 0.5f},                          // a template value under the floor is raised too
    };
    Bare bare;
    for (const Case& c : cases) {
        bare.store->playerStats.InfiniteWaveCount = c.wave;
        bare.enemy->EAtkSpeed = c.before;
        bare.enemy->EnemyAttackSpeedDifficultyID(c.difficulty);
        EXPECT_FLOAT_EQ(bare.enemy->EAtkSpeed, c.after)
            << "difficulty " << c.difficulty << " wave " << c.wave;
    }
}

TEST(Scaling, RepeatedApplicationsCompound) {
    Bare bare;
    bare.store->playerStats.InfiniteWaveCount = 30;
    bare.enemy->ESpeed = 0.9f;
    bare.enemy->EAtkSpeed = 3.0f;
    bare.enemy->EnemyMoveWithDifficultyID(2);
    bare.enemy->EnemyMoveWithDifficultyID(2);
    bare.enemy->EnemyAttackSpeedDifficultyID(2);
    bare.enemy->EnemyAttackSpeedDifficultyID(2);
    EXPECT_FLOAT_EQ(bare.enemy->ESpeed, 1.3f);
    EXPECT_FLOAT_EQ(bare.enemy->EAtkSpeed, 2.4f);
}

// A plain enemy keeps its template's numbers: only the provisional set-up when it is created.
TEST(ProvisionalHealth, TemplateValuesScaledWhenCreated) {
    struct Case {
        int difficulty;
        float wave;
        int health;
    } cases[] = {
        {2, 0, 15},   // 1.5 x 10
        {1, 0, 14},   // 13.5 goes to the even neighbour
        {3, 0, 16},   // 15.75
        {2, 10, 30},  // 1.5 x (10 + 10)
    };
    for (const Case& c : cases) {
        Bare bare(c.wave, c.difficulty);
        EXPECT_EQ(bare.enemy->EHealth, c.health) << "difficulty " << c.difficulty << " wave " << c.wave;
        ASSERT_TRUE(bare.enemy->healthBar);
        EXPECT_EQ(bare.enemy->healthBar->maxValue, static_cast<float>(c.health));
        // Created enemies walk at the template's speed scaled once.
        EXPECT_FLOAT_EQ(bare.enemy->ESpeed,
                        EnemyKinds::DifficultyFactor(c.difficulty) * 1.0f + c.wave / 150.0f);
        EXPECT_TRUE(bare.enemy->InMotion);
    }
}

// An enemy standing in the hit box from the first step hits at once; the loss is
// (wave + EAttack) x 1.2 rounded half to even, whatever the difficulty.
TEST(HitDamage, GrowsWithTheWaveAndIgnoresTheDifficulty) {
    struct Case {
        float wave;
        int attack, difficulty, loss;
    } cases[] = {
        {0, 2, 2, 2},                                                               // 2.4
        {3, 2, 2, 6},                                                               // 6.0000002
        {3, 2, 1, 6}, {3, 2, 3, 6}, {0, 30, 2, 36}, {10, 20, 2, 36}, {0, 5, 2, 6},  // exactly 6
        {0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        engine::Engine eng;
        Arena a;
        BaseEnemy* enemy = nullptr;
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            ArenaOptions opt;
            opt.wave = c.wave;
            opt.difficulty = c.difficulty;
            a = BuildArena(s, opt);
            enemy = &AddEnemy(s, 0, {0, 0, -0.8f});
            enemy->EAttack = c.attack;
        });
        engine::HeadlessDriver drv(eng);
        const int before = a.stats().PlayerHealth;
        // The first fixed step reports the contact, and the first hit lands with it.
        ASSERT_TRUE(drv.RunUntil([&] { return enemy->InAttack; }, 0.5f));
        EXPECT_EQ(before - a.stats().PlayerHealth, c.loss) << "wave " << c.wave << " attack " << c.attack;
    }
}

}  // namespace
