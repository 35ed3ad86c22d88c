// One enemy's life: damage and its limits, death with its blood, kill counters and XP, the attack
// cycle at the player's hit box, scaling volumes, the walk and the floating health bar.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/CombatFixture.h"
#include "engine/log.h"
#include "game/enemies/DarkKnight.h"
#include "game/enemies/Zombie.h"
#include "game/waves/EnemySpawner.h"
#include "game/waves/InfiniteSpawner.h"

namespace {

using namespace combat_fixture;

// A destroyed object remains in the scene's list until the frame has run, so it is left out here.
// Unlike FindByName, this also tells one effect from two, which the double-death test relies on.
int CountNamed(const engine::Scene& s, const std::string& name) {
    int n = 0;
    for (auto& o : s.objects())
        if (o->name == name && !o->IsDestroyed()) ++n;
    return n;
}

// The arena with one enemy of `kind` far from the player, an infinite spawner that counts kills
// (its waves kept from starting) and, when asked, a scripted spawner that only keeps its count.
struct Field {
    engine::Engine eng;
    Arena a;
    BaseEnemy* enemy = nullptr;
    InfiniteSpawner* spawner = nullptr;
    EnemySpawner* scripted = nullptr;
    // Turns false once the object is gone from the scene, whereas the raw enemy pointer would
    // dangle. After a death and a frame, the tests ask this and leave enemy alone.
    engine::Ref<engine::GameObject> enemyObject;

    struct Options {
        int kind = Zombie::kKindId;
        // Ten units from the origin, out of reach of the player's hit box. AtThePlayer overrides
        // it with 0.8 to begin in contact.
        engine::Vec3 at{0, 0, -10};
        EnemyParts parts{};
        bool infiniteSpawner = true;
        bool scriptedSpawner = false;
        ArenaOptions arena{};
    };

    explicit Field(const Options& o) {
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            a = BuildArena(s, o.arena);
            if (o.infiniteSpawner) spawner = &s.CreateObject("Spawner").AddComponent<InfiniteSpawner>();
            if (o.scriptedSpawner) {
                scripted = &s.CreateObject("ScriptedSpawner").AddComponent<EnemySpawner>();
                // The count still goes down while the component is disabled, because the dying
                // enemy lowers it: the double-death test expects 3 to become 2.
                scripted->SetEnabled(false);  // only its count takes part here
                scripted->enemyCount = 3;
            }
            // Added last, when the arena and the spawners asked for already stand in the scene.
            enemy = &AddEnemy(s, o.kind, o.at, o.parts);
            enemyObject = &enemy->gameObject();
        });
        // Comes after the load, so calls the spawner scheduled for itself while loading are
        // cancelled too.
        if (spawner) spawner->CancelInvoke();  // no waves: the test places its own enemies
    }
    // Delegates instead of giving the other constructor a default argument of Options{}: GCC and
    // Clang reject that inside the class, because the nested struct's member initialisers are not
    // yet usable there.
    Field() : Field(Options{}) {}
};

// ---------------- damage ----------------

TEST(TakeDamage, BelowOneChangesNothingAndShowsNoHit) {
    for (int damage : {0, -1, -100}) {
        // A new field for each value, so a change caused by one damage value cannot hide behind
        // another.
        Field f;
        const int health = f.enemy->EHealth;
        f.enemy->TakeDamage(damage);
        EXPECT_EQ(f.enemy->EHealth, health) << damage;
        EXPECT_EQ(CountNamed(*f.a.scene, "HitEffect"), 0) << damage;
        // A hit would store a point near the enemy, which stands at z = -10, so a zero vector
        // means that nothing was stored.
        EXPECT_EQ(f.a.player->effectPosition, engine::Vec3{}) << damage;
        EXPECT_FALSE(f.enemyObject->IsDestroyed()) << damage;
    }
}

TEST(TakeDamage, LowersHealthAndPlacesTheHitEffectAboveTheEnemy) {
    Field f;
    const int health = f.enemy->EHealth;
    const engine::Vec3 at = f.enemy->transform().position();
    f.enemy->TakeDamage(3);
    EXPECT_EQ(f.enemy->EHealth, health - 3);
    // The effect goes one unit above the enemy, turned a quarter about the vertical, and the
    // controller keeps the raised point.
    const engine::Vec3 raised = at + engine::Vec3{0, 1, 0};
    EXPECT_EQ(f.a.player->effectPosition, raised);
    engine::GameObject* effect = f.a.scene->FindByName("HitEffect");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->transform.position(), raised);
    const engine::Vec3 facing = effect->transform.forward();
    // A forward of +z turned 90 degrees about the vertical becomes +x, hence 1 and 0. The small
    // tolerance covers the rounding of the rotation.
    EXPECT_NEAR(facing.x, 1.0f, 1e-5f);
    EXPECT_NEAR(facing.z, 0.0f, 1e-5f);
    // It goes after a second.
    engine::HeadlessDriver drv(f.eng);
    // Taken while the effect still exists; the raw pointer could not be asked after its removal.
    // The checks at 0.9 s and 1.1 s then bracket the one second.
    engine::Ref<engine::GameObject> effectRef = effect;
    drv.RunSeconds(0.9f);
    EXPECT_TRUE(effectRef);
    drv.RunSeconds(0.2f);
    EXPECT_FALSE(effectRef);
}

TEST(TakeDamage, HealthIsClampedToZeroAndTheBarMaximum) {
    // The subtraction comes first and the limits after it: 20 - 1 = 19 is cut to a bar maximum of
    // 5, while 4 - 10 = -6 is raised to 0. With the largest int, 12 - 2147483647 = -2147483635
    // still fits an int and ends at 0. Without a bar just the lower limit applies, so 20 - 1 stays
    // 19.
    struct Case {
        bool bar;
        int health, barMax, damage, after;
    } cases[] = {
        {true, 20, 5, 1, 5},                                   // above the bar's maximum: held at it
        {true, 4, 12, 10, 0},                                  // never below 0
        {true, 12, 12, 2147483647, 0}, {false, 20, 0, 1, 19},  // no bar: no upper bound
        {false, 3, 0, 7, 0},
    };
    for (const Case& c : cases) {
        Field::Options o;
        o.parts.healthBar = c.bar;
        Field f(o);
        // Health and bar maximum are overwritten after loading, so the wave and difficulty scaling
        // has no part in the expected numbers.
        f.enemy->EHealth = c.health;
        if (c.bar) f.enemy->healthBar->maxValue = static_cast<float>(c.barMax);
        f.enemy->TakeDamage(c.damage);
        EXPECT_EQ(f.enemy->EHealth, c.after) << "health " << c.health << " damage " << c.damage;
    }
}

TEST(TakeDamage, TheBarEasesToTheNewHealthOverAThirdOfASecond) {
    Field f;
    engine::HeadlessDriver drv(f.eng);
    drv.Frame();
    engine::Slider& bar = *f.enemy->healthBar;
    const float max = bar.maxValue;  // 12 for a zombie on medium at wave 0
    ASSERT_EQ(max, 12.0f);
    f.enemy->TakeDamage(6);
    // Within the third of a second, so the bar must be strictly between 12 and 6: neither still at
    // the old value nor jumped to the new one. The next 0.2 s bring the total to 0.35 s, just past
    // the end.
    drv.RunSeconds(0.15f);
    EXPECT_GT(bar.value(), 6.0f);
    EXPECT_LT(bar.value(), 12.0f);
    drv.RunSeconds(0.2f);
    EXPECT_FLOAT_EQ(bar.value(), 6.0f);
    EXPECT_EQ(bar.maxValue, max);
}

TEST(TakeDamage, AKillingHitLeavesZeroDiesAndIsGoneByTheNextFrame) {
    Field f;
    engine::HeadlessDriver drv(f.eng);
    drv.Frame();
    const int xp = f.a.stats().PlayerXP;
    // The 50 beyond the remaining health would show as a negative value if the lower limit failed.
    f.enemy->TakeDamage(f.enemy->EHealth + 50);
    EXPECT_EQ(f.enemy->EHealth, 0);
    EXPECT_TRUE(f.enemyObject->IsDestroyed());
    EXPECT_EQ(f.a.stats().PlayerXP, xp + 10);
    // The enemy is marked destroyed at once but leaves with this frame. XP and kills are checked
    // again afterwards, because whatever still runs in the frame sees zero health and must not pay
    // a second time.
    drv.Frame();
    EXPECT_FALSE(f.enemyObject);
    EXPECT_EQ(f.a.stats().PlayerXP, xp + 10);
    EXPECT_EQ(f.a.stats().zombieKills, 1);
}

// ---------------- death ----------------

TEST(Die, ReachedTwiceInOneFrameCountsAndPaysOnce) {
    Field::Options o;
    o.scriptedSpawner = true;
    Field f(o);
    engine::HeadlessDriver drv(f.eng);
    drv.Frame();
    const int xp = f.a.stats().PlayerXP;
    f.enemy->TakeDamage(1000);  // dies here
    f.enemy->Die();             // and again, as the fixed step or the run screen would
    EXPECT_EQ(f.a.stats().PlayerXP, xp + f.enemy->XPValue);
    EXPECT_EQ(f.a.stats().zombieKills, 1);
    EXPECT_EQ(f.scripted->enemyCount, 2);
    // No frame runs between the two calls, so the enemy object still exists and calling Die on it
    // is valid. The second call must have no effect on XP, on the kill counter, on the scripted
    // count or on the blood.
    EXPECT_EQ(CountNamed(*f.a.scene, "Blood"), 1);
}

TEST(Die, PaysXPOnlyWhileThePlayerIsAlive) {
    // The limit lies between 1 and 0: a player with 1 health left is still paid, one at 0 is not.
    struct Case {
        int playerHealth;
        bool paid;
    } cases[] = {{1, true}, {100, true}, {0, false}, {-5, false}};
    for (const Case& c : cases) {
        Field f;
        f.a.stats().PlayerHealth = c.playerHealth;
        const int xp = f.a.stats().PlayerXP;
        f.enemy->Die();
        EXPECT_EQ(f.a.stats().PlayerXP, c.paid ? xp + 10 : xp) << c.playerHealth;
        // Counted either way.
        EXPECT_EQ(f.a.stats().zombieKills, 1) << c.playerHealth;
    }
}

TEST(Die, CountsAGateKillOnlyInAGateScene) {
    struct Case {
        bool infinite;
        int kills, gateKills;
    } cases[] = {{true, 1, 0}, {false, 1, 1}};
    for (const Case& c : cases) {
        Field::Options o;
        o.kind = DarkKnight::kKindId;
        Field f(o);
        // Set after loading and just before the death, so the flag counts as it stands when the
        // enemy dies. In an infinite scene the kill goes to the general counter alone; elsewhere
        // it goes to both.
        f.spawner->IsInfiniteScene = c.infinite;
        f.enemy->Die();
        EXPECT_EQ(f.a.stats().dKnightKills, c.kills) << c.infinite;
        EXPECT_EQ(f.a.stats().dKnightGateKills, c.gateKills) << c.infinite;
        EXPECT_EQ(f.a.stats().zombieKills + f.a.stats().zombieGateKills, 0) << "only its own kind counts";
    }
}

TEST(Die, WithoutSpawnersStillLeavesBloodIsRemovedAndPays) {
    Field::Options o;
    o.infiniteSpawner = false;
    Field f(o);
    const engine::Vec3 at = f.enemy->transform().position();
    f.enemy->Die();
    EXPECT_TRUE(f.enemyObject->IsDestroyed());
    EXPECT_EQ(f.a.stats().PlayerXP, 10);
    // Kills are counted through the infinite spawner, so without one the counter stays at 0, while
    // the XP and the blood do not depend on it.
    EXPECT_EQ(f.a.stats().zombieKills, 0);
    engine::GameObject* blood = f.a.scene->FindByName("Blood");
    ASSERT_NE(blood, nullptr);
    EXPECT_EQ(blood->transform.position(), (at + engine::Vec3{0, 1, 0}));
    // The blood stays: only the wave start clears it.
    engine::HeadlessDriver drv(f.eng);
    drv.RunSeconds(2);
    EXPECT_NE(f.a.scene->FindByName("Blood"), nullptr);
}

TEST(Die, WithoutABloodTemplateLeavesNothing) {
    Field::Options o;
    o.parts.blood = false;
    Field f(o);
    f.enemy->Die();
    EXPECT_EQ(CountNamed(*f.a.scene, "Blood"), 0);
    EXPECT_TRUE(f.enemyObject->IsDestroyed());
}

TEST(FindAllVFX, ClearsEveryEffectAndTellsWhetherThereWasAny) {
    Field f;
    EXPECT_FALSE(f.enemy->FindAllVFX());
    f.a.scene->Instantiate(EffectTemplate("Blood", "blood"), {}, {});
    f.a.scene->Instantiate(EffectTemplate("HitEffect", "hit"), {}, {});
    // An object without the effects' tag, to show that clearing goes by tag and leaves the rest of
    // the scene. The address is compared later, so a replacement of the same name would not pass.
    engine::GameObject& keep = f.a.scene->CreateObject("Scenery");
    EXPECT_TRUE(f.enemy->FindAllVFX());
    engine::HeadlessDriver drv(f.eng);
    // Destroyed effects leave the scene with the frame, so the search by tag, and the second
    // FindAllVFX that must return false, come after it.
    drv.Frame();
    EXPECT_EQ(f.a.scene->FindWithTag("VFX"), nullptr);
    EXPECT_EQ(f.a.scene->FindByName("Scenery"), &keep);
    EXPECT_TRUE(f.enemyObject);
    EXPECT_FALSE(f.enemy->FindAllVFX());
}

// ---------------- the attack cycle ----------------

// A dark knight (hits of 5 + 0 -> 6, every 2 s on medium) standing in the player's hit box.
struct AtThePlayer : Field {
    // Static because it supplies the argument for the base class's constructor, which runs before
    // this object's own part exists.
    static Options Opt() {
        Options o;
        o.kind = DarkKnight::kKindId;
        o.at = {0, 0, -0.8f};
        return o;
    }
    AtThePlayer() : Field(Opt()) {}
};

TEST(AttackCycle, FirstHitWithTheContactThenEveryInterval) {
    AtThePlayer f;
    engine::HeadlessDriver drv(f.eng);
    // The waits below are built on a 2 s interval, so a changed knight stops the test here and not
    // with puzzling health values further down.
    ASSERT_FLOAT_EQ(f.enemy->EAtkSpeed, 2.0f);
    ASSERT_TRUE(drv.RunUntil([&] { return f.enemy->InAttack; }, 0.5f));
    EXPECT_EQ(f.a.stats().PlayerHealth, 94);  // in the very step of the contact
    EXPECT_FALSE(f.enemy->InMotion);
    // RunUntil stops at the contact, so time counts from the first hit: at 1.9 s there is still
    // one hit, at 2.1 s two and at 4.1 s three, taking health from 100 to 94, 88 and 82.
    drv.RunSeconds(1.9f);
    EXPECT_EQ(f.a.stats().PlayerHealth, 94);
    drv.RunSeconds(0.2f);
    EXPECT_EQ(f.a.stats().PlayerHealth, 88);
    drv.RunSeconds(2.0f);
    EXPECT_EQ(f.a.stats().PlayerHealth, 82);
}

TEST(AttackCycle, EachHitFlashesTheScreen) {
    AtThePlayer f;
    engine::HeadlessDriver drv(f.eng);
    // Read before the contact, since the first hit changes the colour at once.
    const engine::Color rest = f.a.flashImage->color;
    ASSERT_TRUE(drv.RunUntil([&] { return f.enemy->InAttack; }, 0.5f));
    EXPECT_EQ(f.a.flashImage->color, f.a.flash->flashColor);
    // By 0.3 s the first flash is over. With the 1.8 s that follow, the time is 2.1 s, which is
    // 0.1 s into the flash of the second hit.
    drv.RunSeconds(0.3f);
    EXPECT_EQ(f.a.flashImage->color, rest);
    drv.RunSeconds(1.8f);  // the second hit, 2 s after the first
    EXPECT_EQ(f.a.flashImage->color, f.a.flash->flashColor);
}

TEST(AttackCycle, LeavingTheHitBoxStopsTheHitsAndTheEnemyStaysHalted) {
    AtThePlayer f;
    engine::HeadlessDriver drv(f.eng);
    ASSERT_TRUE(drv.RunUntil([&] { return f.enemy->InAttack; }, 0.5f));
    f.a.hitBox->transform.localPosition = {0, 0, 50};  // the hit box is taken away
    // A few frames let the physics notice that the contact has ended.
    drv.RunFrames(3);
    EXPECT_FALSE(f.enemy->InAttack);
    EXPECT_FALSE(f.enemy->InMotion);
    const int health = f.a.stats().PlayerHealth;
    const engine::Vec3 at = f.enemy->transform().position();
    // More than two attack intervals, so hits still scheduled from before would have landed and
    // lowered the health.
    drv.RunSeconds(5);
    EXPECT_EQ(f.a.stats().PlayerHealth, health);
    EXPECT_EQ(f.enemy->transform().position(), at);
    EXPECT_EQ(f.enemy->rigidBody->velocity, engine::Vec3{});
    // Brought back, the hit box is hit again at once.
    f.a.hitBox->transform.localPosition = {};
    ASSERT_TRUE(drv.RunUntil([&] { return f.enemy->InAttack; }, 0.5f));
    // A new contact begins a new cycle with an immediate hit of 6; it does not wait out the rest
    // of an old interval.
    EXPECT_EQ(f.a.stats().PlayerHealth, health - 6);
}

TEST(AttackCycle, EndsWhenTheEnemyHasNoHealthLeft) {
    AtThePlayer f;
    engine::HeadlessDriver drv(f.eng);
    ASSERT_TRUE(drv.RunUntil([&] { return f.enemy->InAttack; }, 0.5f));
    const int health = f.a.stats().PlayerHealth;
    f.enemy->TakeDamage(1000);
    // Longer than the 2 s interval, so a second hit left pending by the dead enemy would show. The
    // enemy pointer is not used from here on, as its object is gone.
    drv.RunSeconds(3);
    EXPECT_EQ(f.a.stats().PlayerHealth, health);
}

TEST(AttackCycle, WithoutAPlayerControllerRunsButDealsNothing) {
    engine::Engine eng;
    Arena a;
    BaseEnemy* enemy = nullptr;
    eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
        ArenaOptions opt;
        opt.player = false;
        a = BuildArena(s, opt);
        engine::GameObject& hit = s.CreateObject("Post");
        // The enemy knows the hit box by this tag, so a bare post with a collider is enough to
        // start the attack cycle with no player present.
        hit.tag = "pHitBox";
        hit.AddComponent<engine::Collider>();
        enemy = &AddEnemy(s, DarkKnight::kKindId, {0, 0, -0.8f});
    });
    engine::HeadlessDriver drv(eng);
    ASSERT_TRUE(drv.RunUntil([&] { return enemy->InAttack; }, 0.5f));
    // Covers the contact and the intervals ending at 2 s and 4 s, so a missing controller is met
    // by repeated hits as well as by the first.
    drv.RunSeconds(4.5f);
    EXPECT_TRUE(enemy->InAttack);
    EXPECT_EQ(a.stats().PlayerHealth, 100);
    EXPECT_EQ(a.flashImage->color.a, 0.0f);
}

// ---------------- scaling volumes ----------------

TEST(SpawnerVolume, EnteringAndLeavingEachApplyTheScalingAgain) {
    Field::Options o;
    o.arena.wave = 30;
    // With no player there is no hit box to halt the enemy or start an attack, which leaves the
    // volume as the one thing acting on its numbers.
    o.arena.player = false;
    o.infiniteSpawner = false;  // a spawner would hand its own wave counter to the record
    Field f(o);
    engine::GameObject& volume = f.a.scene->CreateObject("SpawnZone");
    volume.tag = "Spawner";
    volume.transform.localPosition = f.enemy->transform().position();
    volume.AddComponent<engine::Collider>();
    const float speed = f.enemy->ESpeed, interval = f.enemy->EAtkSpeed;  // 1.1 and 2.7 at wave 30
    ASSERT_FLOAT_EQ(speed, 1.1f);
    engine::HeadlessDriver drv(f.eng);
    drv.RunFrames(3);
    // The volume overlaps the enemy for three frames and still adds a single 0.2, so the scaling
    // follows the entry and not each step of contact. Speed goes 1.1, 1.3, 1.5 and the interval
    // 2.7, 2.4, 2.1 over entry and exit.
    EXPECT_FLOAT_EQ(f.enemy->ESpeed, speed + 0.2f);
    EXPECT_FLOAT_EQ(f.enemy->EAtkSpeed, interval - 0.3f);
    volume.transform.localPosition = {0, 0, 100};
    drv.RunFrames(3);
    EXPECT_FLOAT_EQ(f.enemy->ESpeed, speed + 0.4f);
    EXPECT_FLOAT_EQ(f.enemy->EAtkSpeed, interval - 0.6f);
}

TEST(SpawnerVolume, OtherVolumesChangeNothing) {
    Field::Options o;
    o.arena.player = false;
    Field f(o);
    engine::GameObject& volume = f.a.scene->CreateObject("Rock");
    volume.tag = "Untagged";
    volume.transform.localPosition = f.enemy->transform().position();
    volume.AddComponent<engine::Collider>();
    const float speed = f.enemy->ESpeed, interval = f.enemy->EAtkSpeed;
    engine::HeadlessDriver drv(f.eng);
    drv.RunFrames(3);
    EXPECT_EQ(f.enemy->ESpeed, speed);
    EXPECT_EQ(f.enemy->EAtkSpeed, interval);
    // The rock lies right on the enemy, so a collider without a known tag must not halt it either.
    EXPECT_TRUE(f.enemy->InMotion);
}

// ---------------- walking and the bar ----------------

TEST(Walk, StraightAlongItsOwnForwardAtItsSpeed) {
    Field::Options o;
    o.arena.player = false;
    Field f(o);
    f.enemy->transform().SetRotation(engine::Quat::Euler(0, 90, 0));  // placed facing +x
    const engine::Vec3 start = f.enemy->transform().position();
    engine::HeadlessDriver drv(f.eng);
    drv.RunSeconds(1);
    const engine::Vec3 moved = f.enemy->transform().position() - start;
    // The wide tolerance along x allows for physics steps that do not fill exactly one second. The
    // other axes get a tight one, because a straight walk has no part in them.
    EXPECT_NEAR(moved.x, f.enemy->ESpeed * 1.0f, 0.05f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-4f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
    engine::Animator* anim = f.enemy->GetComponent<engine::Animator>();
    EXPECT_TRUE(anim->GetBool("IsWalking"));
    EXPECT_FALSE(anim->GetBool("IsAttacking"));
}

// The walk's velocity is kept from step to step: a new heading, speed or body is taken up at the
// next step all the same.
TEST(Walk, TheVelocityFollowsANewHeadingSpeedOrBody) {
    Field::Options o;
    o.arena.player = false;
    Field f(o);
    engine::HeadlessDriver drv(f.eng);
    engine::Body* own = f.enemy->rigidBody.get();
    ASSERT_NE(own, nullptr);
    // Worked out anew at each call from the present heading and speed, so the same comparison
    // serves after every change below.
    const auto walk = [&] { return f.enemy->transform().forward() * f.enemy->ESpeed; };
    drv.RunFrames(2);
    EXPECT_EQ(own->velocity, walk());
    f.enemy->transform().SetRotation(engine::Quat::Euler(0, 90, 0));
    drv.RunFrames(2);
    EXPECT_EQ(own->velocity, walk());
    // Equality alone would also hold if heading and velocity had both kept the old direction; a
    // positive x proves the turn.
    EXPECT_GT(own->velocity.x, 0.0f);
    f.enemy->ESpeed *= 2;
    drv.RunFrames(2);
    EXPECT_EQ(own->velocity, walk());
    // Handed another object's body, that one is moved; once it is gone, nothing is.
    engine::GameObject& cart = f.a.scene->CreateObject("Cart");
    engine::Body& other = cart.AddComponent<engine::Body>();
    // Cleared before the swap, so a step that still drove the old body would leave a visible
    // velocity on it.
    own->velocity = {};
    f.enemy->rigidBody = &other;
    drv.RunFrames(2);
    EXPECT_EQ(other.velocity, walk());
    EXPECT_EQ(own->velocity, engine::Vec3{});
    // The enemy's reference to the cart's body goes empty with the cart. The walk must cope with
    // that, and must not fall back on the enemy's own body, which is still there.
    f.a.scene->Destroy(&cart);
    drv.RunFrames(2);
    EXPECT_FALSE(f.enemyObject->IsDestroyed());
    EXPECT_EQ(own->velocity, engine::Vec3{});
    // Handing the same body back has to start it again, although the enemy's heading and speed
    // have not changed since it was last driven.
    f.enemy->rigidBody = own;
    drv.RunFrames(2);
    EXPECT_EQ(own->velocity, walk());
}

TEST(Walk, HaltedAtTheHitBoxItShowsTheAttack) {
    AtThePlayer f;
    engine::HeadlessDriver drv(f.eng);
    ASSERT_TRUE(drv.RunUntil([&] { return f.enemy->InAttack; }, 0.5f));
    drv.RunFrames(2);
    engine::Animator* anim = f.enemy->GetComponent<engine::Animator>();
    EXPECT_FALSE(anim->GetBool("IsWalking"));
    EXPECT_TRUE(anim->GetBool("IsAttacking"));
    EXPECT_EQ(f.enemy->rigidBody->velocity, engine::Vec3{});
}

TEST(Walk, SentOnAgainAfterHaltingItWalksAndShowsIt) {
    AtThePlayer f;
    engine::HeadlessDriver drv(f.eng);
    ASSERT_TRUE(drv.RunUntil([&] { return f.enemy->InAttack; }, 0.5f));
    drv.RunFrames(2);
    engine::Animator* anim = f.enemy->GetComponent<engine::Animator>();
    ASSERT_TRUE(anim->GetBool("IsAttacking"));
    // Set from outside while the hit box stays where it is. The flag by itself has to bring back
    // both the velocity and the walking animation after the halt.
    f.enemy->InMotion = true;
    drv.RunFrames(2);
    EXPECT_TRUE(anim->GetBool("IsWalking"));
    EXPECT_FALSE(anim->GetBool("IsAttacking"));
    EXPECT_NE(f.enemy->rigidBody->velocity, engine::Vec3{});
}

TEST(Walk, WithoutAnAnimatorOrBodyItStillLivesAndDies) {
    Field::Options o;
    o.parts.animator = false;
    o.parts.body = false;
    Field f(o);
    engine::HeadlessDriver drv(f.eng);
    const engine::Vec3 start = f.enemy->transform().position();
    drv.RunSeconds(0.5f);
    // Compared exactly: the walk works through the body's velocity, so without a body the position
    // must not change at all.
    EXPECT_EQ(f.enemy->transform().position(), start);
    // Written directly, bypassing TakeDamage, so the death has to come from the enemy's own step.
    // The two frames below leave time for that step to run and for the object to be removed.
    f.enemy->EHealth = 0;  // the fixed step finds it dead
    drv.Frame();
    drv.Frame();
    EXPECT_FALSE(f.enemyObject);
    EXPECT_EQ(f.a.stats().PlayerXP, 10);
}

// The bar is placed and turned as the scene is drawn, each time afresh: after the enemy has walked
// on, the next picture shows it above the enemy's new place, facing the camera from there.
TEST(HealthBar, RidesAboveTheEnemyAndFacesTheCameraWhenDrawn) {
    Field::Options o;
    o.arena.player = false;
    Field f(o);
    engine::HeadlessDriver drv(f.eng);
    engine::GameObject& bar = f.enemy->healthBar->gameObject();
    // Three levels are involved: the enemy, this root, which is moved and turned, and the bar
    // beneath it. Position and rotation are therefore read from the root.
    engine::GameObject* root = bar.transform.parent();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform.parent(), f.enemyObject.get());
    engine::Quat facing{};
    for (int draw = 0; draw < 2; ++draw) {
        drv.RunSeconds(0.5f);
        // Placing and turning belong to drawing, so the checks have to follow this call; after the
        // walk alone the root need not be in its final place.
        f.a.scene->PrepareToDraw();
        const engine::Vec3 expected = f.enemy->transform().position() + engine::Vec3{0, 0.5f, 0};
        const engine::Vec3 at = root->transform.position();
        EXPECT_NEAR(at.x, expected.x, 1e-4f) << draw;
        EXPECT_NEAR(at.y, expected.y, 1e-4f) << draw;
        EXPECT_NEAR(at.z, expected.z, 1e-4f) << draw;
        const engine::Vec3 toCamera = engine::Normalized(f.a.camera->transform().position() - at);
        // Both vectors have length 1, so their product is the cosine of the angle between them,
        // and 1 means that the root looks straight at the camera.
        EXPECT_NEAR(engine::Dot(root->transform.forward(), toCamera), 1.0f, 1e-4f) << draw;
        // The first round has no earlier rotation to compare with. In the second the enemy has
        // walked another half second, so the direction to the camera differs and an unchanged
        // rotation would mean a stale one.
        if (draw == 1) {
            EXPECT_NE(root->transform.rotation(), facing) << "turned again from the new place";
        }
        facing = root->transform.rotation();
    }
}

TEST(HealthBar, NoneWithoutATemplate) {
    Field::Options o;
    o.parts.healthBar = false;
    Field f(o);
    EXPECT_FALSE(f.enemy->healthBar);
    // Looks through the whole scene as well, so a bar that was created but not linked to the enemy
    // would be found.
    EXPECT_EQ(CountNamed(*f.a.scene, "HealthBar"), 0);
    engine::HeadlessDriver drv(f.eng);
    drv.RunFrames(3);  // nothing to move after the frame
    EXPECT_TRUE(f.enemyObject);
}

}  // namespace
