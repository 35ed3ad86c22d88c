// The tap: who it strikes, when it does nothing, the swing it starts, and the attack box's list of
// enemies inside it.
#include <gtest/gtest.h>

#include <vector>

#include "combat/CombatFixture.h"
#include "engine/ui.h"
#include "game/enemies/Snake.h"
#include "game/enemies/Zombie.h"
#include "game/runscreen/UIManager.h"

namespace {

using namespace combat_fixture;

// The arena with `count` snakes (50+ health, slow) standing side by side inside the attack box but
// short of the player's hit box, so they neither die at the first tap nor hit back.
struct Box {
    engine::Engine eng;
    Arena a;
    std::vector<BaseEnemy*> enemies;
    std::vector<engine::Ref<engine::GameObject>> objects;

    explicit Box(int count, ArenaOptions opt = {}, float z = -2.0f) {
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            a = BuildArena(s, opt);
            for (int i = 0; i < count; ++i) {
                EnemyParts parts;
                parts.body = true;
                BaseEnemy& e =
                    AddEnemy(s, Snake::kKindId, {-1.2f + 1.2f * static_cast<float>(i), 0, z}, parts);
                enemies.push_back(&e);
                objects.emplace_back(&e.gameObject());
            }
        });
        // Standing still: the test decides who is where.
        for (BaseEnemy* e : enemies) e->ESpeed = 0;
    }
    std::vector<int> Healths() const {
        std::vector<int> h;
        for (BaseEnemy* e : enemies) h.push_back(e->EHealth);
        return h;
    }
    // Frames until the box's contacts have been reported.
    void Settle(engine::HeadlessDriver& drv) { drv.RunFrames(3); }
};

std::vector<int> Minus(std::vector<int> v, int d) {
    for (int& x : v) x -= d;
    return v;
}

TEST(Tap, StrikesEveryEnemyInsideTheBoxOnce) {
    Box box(3);
    engine::HeadlessDriver drv(box.eng);
    box.Settle(drv);
    ASSERT_EQ(box.a.player->touchingEnemies.size(), 3u);
    box.a.stats().PAtkDam = 4;
    const std::vector<int> before = box.Healths();
    TapField(drv);
    EXPECT_EQ(box.Healths(), Minus(before, 4));
}

TEST(Tap, OneTapPerFrameHowEverManyFixedStepsItHolds) {
    Box box(1);
    engine::HeadlessDriver slow(box.eng, 0.1f);  // five fixed steps a frame
    box.Settle(slow);
    const int before = box.enemies[0]->EHealth;
    engine::FrameInput in;
    in.pointerDown = in.pointerUp = true;
    in.pointerPosition = {20, 20};
    slow.Frame(in);
    EXPECT_EQ(box.enemies[0]->EHealth, before - 1);
    slow.Frame();  // no tap: no damage
    EXPECT_EQ(box.enemies[0]->EHealth, before - 1);
}

TEST(Tap, DamageIsReadFromTheRecordAtTheTap) {
    Box box(2);
    engine::HeadlessDriver drv(box.eng);
    box.Settle(drv);
    const std::vector<int> before = box.Healths();
    box.a.stats().PAtkDam = 7;
    TapField(drv);
    box.a.stats().PAtkDam = 2;
    TapField(drv);
    EXPECT_EQ(box.Healths(), Minus(before, 9));
}

TEST(Tap, WithNobodyInTheBoxStartsASwingAndHarmsNobody) {
    Box box(1, {}, -8.0f);  // far outside the box
    engine::HeadlessDriver drv(box.eng);
    box.Settle(drv);
    ASSERT_TRUE(box.a.player->touchingEnemies.empty());
    const int before = box.enemies[0]->EHealth;
    TapField(drv);
    EXPECT_EQ(box.enemies[0]->EHealth, before);
    EXPECT_TRUE(box.a.playerAnimator->GetBool("IsAttacking"));
    EXPECT_EQ(box.a.playerAnimator->CurrentStateName(), "Slash");
}

TEST(Tap, ZeroDamageSwingsButChangesNoHealthAndShowsNoHit) {
    Box box(2);
    engine::HeadlessDriver drv(box.eng);
    box.Settle(drv);
    box.a.stats().PAtkDam = 0;
    const std::vector<int> before = box.Healths();
    TapField(drv);
    EXPECT_EQ(box.Healths(), before);
    EXPECT_EQ(box.a.scene->FindByName("HitEffect"), nullptr);
    EXPECT_EQ(box.a.playerAnimator->CurrentStateName(), "Slash");
}

TEST(Tap, WithoutAnAnimatorStillStrikes) {
    ArenaOptions opt;
    opt.playerAnimator = false;
    Box box(1, opt);
    engine::HeadlessDriver drv(box.eng);
    box.Settle(drv);
    const int before = box.enemies[0]->EHealth;
    TapField(drv);
    EXPECT_EQ(box.enemies[0]->EHealth, before - 1);
}

// The run screen is found when the controller starts: it must be in the scene from the start.
TEST(Tap, PausedRunScreenBlocksTapsUntilResumed) {
    engine::Engine eng;
    Arena a;
    BaseEnemy* enemy = nullptr;
    UIManager* ui = nullptr;
    eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
        a = BuildArena(s, {});
        ui = &s.CreateObject("RunScreen").AddComponent<UIManager>();
        enemy = &AddEnemy(s, Snake::kKindId, {0, 0, -2});
    });
    enemy->ESpeed = 0;
    engine::HeadlessDriver drv(eng);
    drv.RunFrames(3);
    ASSERT_EQ(a.player->touchingEnemies.size(), 1u);
    const int before = enemy->EHealth;
    ui->IsPaused = true;
    TapField(drv);
    EXPECT_EQ(enemy->EHealth, before);
    EXPECT_FALSE(a.playerAnimator->GetBool("IsAttacking"));
    ui->IsPaused = false;
    TapField(drv);
    EXPECT_EQ(enemy->EHealth, before - 1);
}

TEST(Tap, OnTheUIDoesNothing) {
    Box box(1);
    // A button in the middle of the screen, hit-tested by the event system.
    engine::GameObject& canvas = box.a.scene->CreateObject("HUD");
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& button = canvas.AddChild("PauseButton");
    button.AddComponent<engine::RectTransform>().size = {300, 300};
    button.AddComponent<engine::Image>();
    button.AddComponent<engine::Button>();

    engine::HeadlessDriver drv(box.eng);
    box.Settle(drv);
    const int before = box.enemies[0]->EHealth;
    drv.Tap(box.eng.screenSize * 0.5f);  // on the button
    EXPECT_EQ(box.enemies[0]->EHealth, before);
    EXPECT_FALSE(box.a.playerAnimator->GetBool("IsAttacking"));
    TapField(drv);  // beside it
    EXPECT_EQ(box.enemies[0]->EHealth, before - 1);
}

TEST(Tap, AnEnemyKilledInTheBoxIsOffTheListByTheNextTap) {
    Box box(2);
    engine::HeadlessDriver drv(box.eng);
    box.Settle(drv);
    box.enemies[0]->EHealth = 1;
    box.enemies[0]->healthBar->maxValue = 1;
    const int xp = box.a.stats().PlayerXP;
    TapField(drv);
    EXPECT_FALSE(box.objects[0]);  // removed at the end of the tap's frame
    EXPECT_EQ(box.a.stats().PlayerXP, xp + 200);
    const int other = box.enemies[1]->EHealth;
    TapField(drv);
    ASSERT_EQ(box.a.player->touchingEnemies.size(), 1u);
    EXPECT_EQ(box.a.player->touchingEnemies[0].get(), box.enemies[1]);
    EXPECT_EQ(box.a.stats().PlayerXP, xp + 200);  // paid once, at the kill
    EXPECT_EQ(box.enemies[1]->EHealth, other - 1);
}

// ---------------- the swing ----------------

TEST(Swing, ATapDuringASwingHitsButDoesNotRestartIt) {
    Box box(1);
    engine::HeadlessDriver drv(box.eng);
    box.Settle(drv);
    const int before = box.enemies[0]->EHealth;
    TapField(drv);
    ASSERT_EQ(box.a.playerAnimator->CurrentStateName(), "Slash");
    drv.RunSeconds(0.2f);
    const float into = box.a.playerAnimator->StateTime();
    TapField(drv);
    EXPECT_FALSE(box.a.playerAnimator->IsTriggerSet("Slash"));
    EXPECT_GT(box.a.playerAnimator->StateTime(), into);  // still the same swing
    EXPECT_EQ(box.enemies[0]->EHealth, before - 2);
}

TEST(Swing, EndsWithItsAnimationAndTheNextTapStartsAnother) {
    Box box(0);
    engine::HeadlessDriver drv(box.eng);
    TapField(drv);
    EXPECT_TRUE(box.a.playerAnimator->GetBool("IsAttacking"));
    drv.RunSeconds(0.5f);  // the swing lasts 0.4 s and calls EndSwing at its end
    EXPECT_FALSE(box.a.playerAnimator->GetBool("IsAttacking"));
    EXPECT_EQ(box.a.playerAnimator->CurrentStateName(), "Idle");
    TapField(drv);
    EXPECT_TRUE(box.a.playerAnimator->GetBool("IsAttacking"));
    EXPECT_EQ(box.a.playerAnimator->CurrentStateName(), "Slash");
}

TEST(Swing, ATriggerLeftOnAPlayedThroughSwingIsCleared) {
    ArenaOptions opt;
    opt.slashReturnsToIdle = false;  // the model rests in the swing's last pose
    Box box(0, opt);
    engine::HeadlessDriver drv(box.eng);
    TapField(drv);
    drv.RunSeconds(0.5f);
    ASSERT_EQ(box.a.playerAnimator->CurrentStateName(), "Slash");
    ASSERT_GE(box.a.playerAnimator->NormalizedTime(), 1.0f);
    TapField(drv);  // a new swing is asked for while the old one stands finished
    EXPECT_TRUE(box.a.playerAnimator->IsTriggerSet("Slash"));
    drv.Frame();
    EXPECT_FALSE(box.a.playerAnimator->IsTriggerSet("Slash"));
}

// ---------------- the attack box's list ----------------

TEST(AttackBox, ListsEnemiesInTheOrderTheyEnterAndDropsThoseThatLeave) {
    Box box(3, {}, -8.0f);
    engine::HeadlessDriver drv(box.eng);
    box.Settle(drv);
    ASSERT_TRUE(box.a.player->touchingEnemies.empty());
    // Walked in one by one: the second, then the third, then the first.
    for (int i : {1, 2, 0}) {
        box.enemies[static_cast<size_t>(i)]->transform().localPosition.z = -2.0f;
        drv.RunFrames(2);
    }
    auto& list = box.a.player->touchingEnemies;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].get(), box.enemies[1]);
    EXPECT_EQ(list[1].get(), box.enemies[2]);
    EXPECT_EQ(list[2].get(), box.enemies[0]);
    box.enemies[2]->transform().localPosition.z = -8.0f;
    drv.RunFrames(2);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].get(), box.enemies[1]);
    EXPECT_EQ(list[1].get(), box.enemies[0]);
}

TEST(AttackBox, AnEnemyThatEntersAgainWithoutLeavingIsListedOnce) {
    Box box(1);
    engine::HeadlessDriver drv(box.eng);
    box.Settle(drv);
    ASSERT_EQ(box.a.player->touchingEnemies.size(), 1u);
    // Switching the box off and on drops its contacts without end reports and reports the
    // enemy afresh.
    box.a.attackBoxObject->SetActive(false);
    box.a.attackBoxObject->SetActive(true);
    drv.RunFrames(3);
    EXPECT_EQ(box.a.player->touchingEnemies.size(), 1u);
    const int before = box.enemies[0]->EHealth;
    TapField(drv);
    EXPECT_EQ(box.enemies[0]->EHealth, before - 1);
}

TEST(AttackBox, IgnoresVolumesThatAreNotEnemies) {
    Box box(0);
    engine::GameObject& crate = box.a.scene->CreateObject("Crate");
    crate.transform.localPosition = {0, 0, -2};
    crate.AddComponent<engine::Collider>();
    crate.AddComponent<engine::Body>();
    engine::GameObject& decoy = box.a.scene->CreateObject("Decoy");  // tagged, but no enemy on it
    decoy.tag = "Enemy";
    decoy.transform.localPosition = {1, 0, -2};
    decoy.AddComponent<engine::Collider>();
    decoy.AddComponent<engine::Body>();
    engine::HeadlessDriver drv(box.eng);
    box.Settle(drv);
    EXPECT_TRUE(box.a.player->touchingEnemies.empty());
}

TEST(AttackBox, PlayerAttackStrikesThenDropsTheEnemyAfterTheAttackInterval) {
    Box box(1);
    engine::HeadlessDriver drv(box.eng);
    box.Settle(drv);
    box.a.stats().PAtkDam = 3;
    box.a.stats().PAtkSpeed = 0.5f;
    const int before = box.enemies[0]->EHealth;
    box.a.attackBox->StartRoutine(box.a.attackBox->PlayerAttack(box.enemies[0]));
    EXPECT_TRUE(box.a.player->PInAttack);
    EXPECT_EQ(box.enemies[0]->EHealth, before - 3);
    drv.RunSeconds(0.4f);
    EXPECT_TRUE(box.a.player->PInAttack);
    EXPECT_EQ(box.a.player->touchingEnemies.size(), 1u);
    drv.RunSeconds(0.2f);
    EXPECT_FALSE(box.a.player->PInAttack);
    EXPECT_TRUE(box.a.player->touchingEnemies.empty());
    EXPECT_EQ(box.enemies[0]->EHealth, before - 3);
}

}  // namespace
