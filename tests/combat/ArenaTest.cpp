// The whole fight in the small arena, run by the headless driver: enemies walk in, halt at the
// player's hit box and hit it, die under taps and pay XP.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "combat/CombatFixture.h"
#include "game/enemies/Werewolf.h"
#include "game/enemies/Zombie.h"
#include "game/waves/InfiniteSpawner.h"

namespace {

using namespace combat_fixture;

struct Fight {
    engine::Engine eng;
    Arena a;
    InfiniteSpawner* spawner = nullptr;
    std::vector<BaseEnemy*> enemies;
    std::vector<engine::Ref<engine::GameObject>> objects;

    Fight() {
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            a = BuildArena(s, {});
            spawner = &s.CreateObject("Spawner").AddComponent<InfiniteSpawner>();
            const float starts[][2] = {{-1.2f, -5}, {0, -6}, {1.2f, -7}};
            for (auto& p : starts) {
                BaseEnemy& e = AddEnemy(s, Zombie::kKindId, {p[0], 0, p[1]});
                enemies.push_back(&e);
                objects.emplace_back(&e.gameObject());
            }
        });
        spawner->CancelInvoke();  // the arena's own three enemies are the whole wave
    }
    bool AllHalted() const {
        return std::all_of(enemies.begin(), enemies.end(), [](BaseEnemy* e) { return !e->InMotion; });
    }
    int Alive() const {
        return static_cast<int>(
            std::count_if(objects.begin(), objects.end(), [](auto& o) { return bool(o); }));
    }
};

TEST(Arena, EnemiesWalkInHaltAtTheHitBoxHitAndDieUnderTaps) {
    Fight f;
    engine::HeadlessDriver drv(f.eng);
    for (BaseEnemy* e : f.enemies) ASSERT_EQ(e->EHealth, 12);  // zombies on medium at wave 0

    // The nearest one reaches the attack box first and is listed while it still walks.
    ASSERT_TRUE(drv.RunUntil([&] { return !f.a.player->touchingEnemies.empty(); }, 5));
    EXPECT_EQ(f.a.player->touchingEnemies.front().get(), f.enemies[0]);
    EXPECT_TRUE(f.enemies[0]->InMotion);
    TapField(drv);
    EXPECT_EQ(f.enemies[0]->EHealth, 11);

    // All three halt at the hit box's face and each hits once on arrival (2 at wave 0).
    ASSERT_TRUE(drv.RunUntil([&] { return f.AllHalted(); }, 10));
    drv.RunFrames(2);
    for (BaseEnemy* e : f.enemies) {
        EXPECT_TRUE(e->InAttack);
        EXPECT_NEAR(e->transform().position().z, kHitBoxFace - 0.5f, 0.05f);
    }
    EXPECT_EQ(f.a.stats().PlayerHealth, 100 - 3 * 2);
    EXPECT_EQ(f.a.player->touchingEnemies.size(), 3u);

    // Tapped down: 12 taps finish the two untouched ones, the first fell one tap earlier.
    f.a.stats().PAtkDam = 1;
    int taps = 0;
    while (f.Alive() > 0 && taps < 20) {
        TapField(drv);
        ++taps;
    }
    EXPECT_EQ(taps, 12);
    EXPECT_EQ(f.Alive(), 0);
    EXPECT_EQ(f.a.stats().PlayerXP, 3 * 10);
    EXPECT_EQ(f.a.stats().zombieKills, 3);
    EXPECT_EQ(f.a.stats().zombieGateKills, 0);
    drv.Frame();
    EXPECT_TRUE(f.a.player->touchingEnemies.empty());
    std::vector<engine::GameObject*> vfx = f.a.scene->FindAllWithTag("VFX");
    EXPECT_EQ(std::count_if(vfx.begin(), vfx.end(), [](auto* o) { return o->name == "Blood"; }), 3);
}

TEST(Arena, HitsKeepComingWhileTheEnemiesStand) {
    Fight f;
    engine::HeadlessDriver drv(f.eng);
    ASSERT_TRUE(drv.RunUntil([&] { return f.AllHalted(); }, 10));
    drv.RunFrames(2);
    const int afterArrival = f.a.stats().PlayerHealth;
    drv.RunSeconds(3.1f);  // one more round of hits, 3 s apart per zombie
    EXPECT_EQ(f.a.stats().PlayerHealth, afterArrival - 3 * 2);
}

TEST(Arena, AnEnemyPlacedLaterReadsTheRecordAsItIsThen) {
    engine::Engine eng;
    Arena a;
    eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) { a = BuildArena(s, {}); });
    engine::HeadlessDriver drv(eng);
    drv.Frame();
    a.stats().InfiniteWaveCount = 10;
    engine::GameObject* wolf = a.scene->Instantiate(EnemyTemplate(Werewolf::kKindId), {0, 0, -9}, {});
    ASSERT_NE(wolf, nullptr);
    drv.Frame();  // started with the next frame
    BaseEnemy* e = wolf->GetComponent<BaseEnemy>();
    EXPECT_EQ(e->ThisID, Werewolf::kKindId);
    EXPECT_EQ(e->EHealth, 44);
    EXPECT_EQ(e->healthBar->maxValue, 44.0f);
    EXPECT_FLOAT_EQ(e->ESpeed, 2.4f + 10.0f / 150.0f);
    // The fast one arrives and hits for (10 + 5) x 1.2 = 18.
    ASSERT_TRUE(drv.RunUntil([&] { return e->InAttack; }, 5));
    EXPECT_EQ(a.stats().PlayerHealth, 100 - 18);
}

}  // namespace
