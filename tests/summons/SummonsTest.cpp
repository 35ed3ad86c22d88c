// The summon slots: the summoner's kind table and models, the hit boxes' strikes, and the run
// screen's slot menu that keeps the three copies of each slot together.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/log.h"
#include "runscreen/RunScreenFixture.h"

using namespace runscreen_fixture;

namespace {

// Starting health of the struck enemy, well above the largest total dealt here, so that it
// survives and the loss can be read off.
constexpr int kHealth = 1000;

// A run screen with a slot hit box holding `kind` and an enemy placed inside it.
struct Strike {
    engine::Engine eng;
    RunScreen r;
    std::unique_ptr<engine::HeadlessDriver> drv;
    BaseEnemy* enemy = nullptr;

    // Kind and wave are set and two frames run before the enemy appears, so the first contact
    // already meets the wanted values. An enemy placed earlier could be struck under the old kind.
    Strike(int kind, int wave, int health = kHealth, Options opt = {}) {
        r = Build(eng, opt);
        drv = std::make_unique<engine::HeadlessDriver>(eng);
        // The options may leave the screen without a spawner.
        if (r.spawner) r.spawner->waveCounter = wave;
        r.boxes[0]->summonID = kind;
        drv->RunFrames(2);
        // Placed at the box's world position, so the contact begins with the frames the test runs
        // next.
        enemy = &PlaceEnemy(*r.scene, r.boxes[0]->transform().position(), health);
    }
    // Counts from kHealth, not from the health given to the constructor, so it is right only for
    // the default. The enemy must still exist.
    int Lost() const { return kHealth - enemy->EHealth; }
    engine::GameObject& Box() const { return r.boxes[0]->gameObject(); }
};

std::string TextOf(const engine::Ref<engine::Text>& t) {
    return t ? t->text : "<unset>";
}

// Objects marked as destroyed can still be in the scene's list, so they are skipped. Otherwise a
// replaced model could be counted next to its successor.
int CountNamed(const engine::Scene& s, const std::string& name) {
    int n = 0;
    for (auto& o : s.objects())
        if (o->name == name && !o->IsDestroyed()) ++n;
    return n;
}

}  // namespace

// ---------------------------------------------------------------- the summoner's table

TEST(Summoner, NamesAndBaseDamageByKind) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    const Summoner& s = *r.summoner;
    // The position in both arrays is the kind's id, the same number that the slots and hit boxes
    // store.
    const std::array<const char*, 9> names{"Empty",  "Zombie", "Tank",  "Goblin", "Wolf",
                                           "Knight", "Snake",  "Demon", "Statue"};
    const std::array<int, 9> damage{0, 2, 4, 2, 5, 5, 10, 20, 30};
    for (int id = 0; id < 9; ++id) {
        EXPECT_EQ(s.GetSummonNameID(id), names[id]) << id;
        EXPECT_EQ(s.GetDamageByID(id), damage[id]) << id;
    }
    // Ids on both sides of 0 to 8 must fall back to the empty kind and not read past the table.
    for (int id : {-1, 9, 100}) {
        EXPECT_EQ(s.GetSummonNameID(id), "Empty") << id;
        EXPECT_EQ(s.GetDamageByID(id), 0) << id;
    }
}

TEST(Summoner, NamesAuthoredWithTheSceneAreTheOnesShown) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    // The names are plain fields that a scene can set. An unknown id gives the current emptyName,
    // here None, and not a fixed word.
    r.summoner->knightName = "Dark Knight";
    r.summoner->emptyName = "None";
    EXPECT_EQ(r.summoner->GetSummonNameID(5), "Dark Knight");
    EXPECT_EQ(r.summoner->GetSummonNameID(0), "None");
    EXPECT_EQ(r.summoner->GetSummonNameID(42), "None");
}

TEST(Summoner, EmptyIdPlacesTheEmptyModelAtTheSlotsPoint) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    // The slot's reference is passed in and filled by the call. Id 0 is a real choice with its own
    // model, unlike an unknown id, which leaves the slot without one.
    r.summoner->SpawnSummon(r.summoner->currentSummon1, 0, r.summoner->Summon1Point);
    engine::GameObject* model = r.summoner->currentSummon1.get();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->name, ModelName(0));
    EXPECT_EQ(model->transform.position(), r.points[0]->transform.position());
    // The model takes the point's position but is not made its child.
    EXPECT_EQ(model->transform.parent(), nullptr);
}

TEST(Summoner, ChoosingAgainReplacesTheStandingModel) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    r.summoner->SpawnSummon(r.summoner->currentSummon2, 3, r.summoner->Summon2Point);
    engine::GameObject* first = r.summoner->currentSummon2.get();
    // Asking for the same kind again is no shortcut: the standing model is destroyed and a new one
    // made.
    r.summoner->SpawnSummon(r.summoner->currentSummon2, 3, r.summoner->Summon2Point);
    engine::GameObject* second = r.summoner->currentSummon2.get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Checked before the next frame, while the destroyed model can still be looked at through the
    // plain pointer.
    EXPECT_TRUE(first->IsDestroyed());
    drv.Frame();
    EXPECT_EQ(CountNamed(*r.scene, ModelName(3)), 1);
}

TEST(Summoner, UnknownIdLeavesTheSlotBareAndAHitBoxOff) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    // Puts a model in the slot first, so that the unknown id has something to remove.
    r.ui->AdjustSummonValue(2);
    engine::GameObject* old = r.summoner->currentSummon1.get();
    ASSERT_NE(old, nullptr);
    // Kind 9 lies just past the table. The old model goes, none takes its place and the name falls
    // back to Empty.
    r.ui->AdjustSummonValue(9);
    EXPECT_FALSE(r.summoner->currentSummon1);
    EXPECT_TRUE(old->IsDestroyed());
    EXPECT_EQ(TextOf(r.ui->summon1Name), "Empty");
    // The first hit box the scene yields was switched off for the swap and stays off.
    EXPECT_FALSE(r.boxes[0]->gameObject().activeSelf());
    // Only one box is switched for the swap; the other two must stay on.
    EXPECT_TRUE(r.boxes[1]->gameObject().activeSelf());
    EXPECT_TRUE(r.boxes[2]->gameObject().activeSelf());
}

TEST(Summoner, AssignReachesOnlyAHitBoxWithItsComponent) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    // The id goes to the hit box that is handed in. The two remaining boxes keep 0, also after the
    // calls with a bare object and with null.
    r.summoner->AssignSummonID(r.summoner->Summon3Hitbox, 7);
    EXPECT_EQ(r.boxes[2]->summonID, 7);
    engine::GameObject& bare = r.scene->CreateObject("Bare");
    r.summoner->AssignSummonID(&bare, 7);  // nothing to assign to
    r.summoner->AssignSummonID(nullptr, 7);
    EXPECT_EQ(r.boxes[0]->summonID, 0);
    EXPECT_EQ(r.boxes[1]->summonID, 0);
}

TEST(Summoner, WithoutHitBoxesTheModelIsStillReplaced) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    for (SummonDamage* box : r.boxes) r.scene->Destroy(&box->gameObject());
    engine::HeadlessDriver drv(eng);
    // The frame completes the destruction, so that no hit box is left in the scene when the model
    // is spawned.
    drv.Frame();
    r.summoner->SpawnSummon(r.summoner->currentSummon1, 6, r.summoner->Summon1Point);
    ASSERT_TRUE(r.summoner->currentSummon1);
    EXPECT_EQ(r.summoner->currentSummon1->name, ModelName(6));
}

// ---------------------------------------------------------------- strikes

TEST(SummonDamage, MultipliersByKind) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    // Compared exactly, without tolerance, so these have to be the same float values as in the
    // table. An unknown kind gets the neutral 1.0.
    const std::array<float, 9> multipliers{1.0f, 1.1f, 1.3f, 1.1f, 1.4f, 1.4f, 6.0f, 12.0f, 12.0f};
    for (int id = 0; id < 9; ++id) EXPECT_EQ(r.boxes[0]->GetDamageMultiplierByID(id), multipliers[id]) << id;
    EXPECT_EQ(r.boxes[0]->GetDamageMultiplierByID(9), 1.0f);
}

TEST(SummonDamage, ContactStrikesOnceByKindAndWave) {
    struct Case {
        int wave;
        std::array<int, 8> damage;  // kinds 1 to 8
    };
    // Damage is base times multiplier plus a wave bonus, then rounded: the tank's 4 * 1.3 = 5.2
    // gives 5. The bonus of 2 at wave 10 comes after the multiplication, so the snake's 10 * 6.0
    // becomes 62; added to the base first it would give 72.
    for (const Case& c : {Case{0, {2, 5, 2, 7, 7, 60, 240, 360}}, Case{10, {4, 7, 4, 9, 9, 62, 242, 362}}}) {
        for (int kind = 1; kind <= 8; ++kind) {
            SCOPED_TRACE("wave " + std::to_string(c.wave) + " kind " + std::to_string(kind));
            // A new screen for each pair, so every kind meets an enemy with full health and a
            // first contact.
            Strike s(kind, c.wave);
            s.drv->RunFrames(3);
            EXPECT_EQ(s.Lost(), c.damage[kind - 1]);
            // CalculateSummonDamage returns the value before rounding, and rounding it half to
            // even must match what the enemy lost.
            EXPECT_EQ(engine::RoundHalfEven(s.r.boxes[0]->CalculateSummonDamage(kind)), c.damage[kind - 1]);
            // Standing inside is one contact: no further contact strike, and the second strike
            // of the two kinds that have one is the only other damage.
            s.drv->RunSeconds(2.0f);
            // The second strike is a fixed amount: 2 for kind 5 and 5 for kind 6, at wave 0 and
            // wave 10 alike.
            const int second = kind == 5 ? 2 : (kind == 6 ? 5 : 0);
            EXPECT_EQ(s.Lost(), c.damage[kind - 1] + second);
        }
    }
}

TEST(SummonDamage, SecondStrikeComesOneAndAHalfSecondsLater) {
    struct Case {
        int kind, first, second;
    };
    for (const Case& c : {Case{5, 7, 2}, Case{6, 60, 5}}) {
        SCOPED_TRACE(c.kind);
        Strike s(c.kind, 0);
        s.drv->RunFrames(3);
        ASSERT_EQ(s.Lost(), c.first);
        // The checks lie on both sides of the 1.5 second delay: nothing more after about 1.3
        // seconds, the second strike after about 1.7.
        s.drv->RunSeconds(1.3f);
        EXPECT_EQ(s.Lost(), c.first);
        s.drv->RunSeconds(0.4f);
        EXPECT_EQ(s.Lost(), c.first + c.second);
    }
}

TEST(SummonDamage, SecondStrikeIsLostWhenTheHitBoxIsSwitchedOff) {
    Strike s(6, 0);
    s.drv->RunFrames(3);
    ASSERT_EQ(s.Lost(), 60);
    // Switches the box off while the second strike is still pending, then waits well past the time
    // it was due.
    s.drv->RunSeconds(0.5f);
    s.Box().SetActive(false);
    s.drv->RunSeconds(2.0f);
    EXPECT_EQ(s.Lost(), 60);
}

TEST(SummonDamage, SwitchingASlotDropsThePendingSecondStrike) {
    Strike s(6, 0);
    s.drv->RunFrames(3);
    ASSERT_EQ(s.Lost(), 60);
    // Choosing a kind for a slot switches a hit box off and on; this one holds the snake.
    ASSERT_EQ(s.r.scene->FindFirst<SummonDamage>(), s.r.boxes[0]);
    // The call is for slot two, but the box that gets switched is the first one the scene finds,
    // which belongs to slot one. Its snake therefore strikes the enemy again.
    s.r.summoner->SpawnSummon(s.r.summoner->currentSummon2, 1, s.r.summoner->Summon2Point);
    s.drv->RunSeconds(2.0f);
    // Struck afresh on re-activation (60 and its own second strike of 5), the first 5 lost.
    EXPECT_EQ(s.Lost(), 60 + 60 + 5);
}

TEST(SummonDamage, EnemyInsideAReactivatedHitBoxIsStruckAgain) {
    Strike s(1, 0);
    s.drv->RunFrames(3);
    ASSERT_EQ(s.Lost(), 2);
    s.drv->RunSeconds(1.0f);
    EXPECT_EQ(s.Lost(), 2);
    // Off and on again without a frame in between. That is enough to count as a new contact,
    // though the enemy never moved.
    s.Box().SetActive(false);
    s.Box().SetActive(true);
    s.drv->RunFrames(3);
    EXPECT_EQ(s.Lost(), 4);
}

TEST(SummonDamage, LeavingAndComingBackIsANewStrike) {
    Strike s(2, 0);
    s.drv->RunFrames(3);
    ASSERT_EQ(s.Lost(), 5);
    // Moves the enemy out of the box and gives the contact a few frames to end. Coming back then
    // costs another 5, for 10 in all.
    s.enemy->transform().localPosition.y = 50;
    s.drv->RunFrames(3);
    s.enemy->transform().localPosition.y = 0;
    s.drv->RunFrames(3);
    EXPECT_EQ(s.Lost(), 10);
}

TEST(SummonDamage, EmptySlotNeverStrikes) {
    // Wave 10 would add a bonus of 2, so a slot that struck with the bonus alone would show up
    // here.
    Strike s(0, 10);
    s.drv->RunSeconds(2.0f);
    EXPECT_EQ(s.Lost(), 0);
}

TEST(SummonDamage, UnknownKindStrikesWithTheWaveBonusAlone) {
    struct Case {
        int wave, lost;
    };
    // Kind 9 has base damage 0, so the loss is the rounded wave bonus: 0 at wave 2, 2 at wave 10,
    // 3 at wave 13. Unlike the empty kind 0, an unknown kind does strike.
    for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{10, 2}, Case{13, 3}}) {
        SCOPED_TRACE(c.wave);
        Strike s(9, c.wave);
        s.drv->RunFrames(3);
        EXPECT_EQ(s.Lost(), c.lost);
    }
}

TEST(SummonDamage, OnlyEnemiesAreStruck) {
    Strike s(8, 0);
    s.drv->RunFrames(3);
    // The placed enemy has taken its one strike by now, so its loss must stay at 360 whatever else
    // enters.
    ASSERT_EQ(s.Lost(), 360);
    // Something else with a body walks in: untagged, and tagged but without an enemy component.
    for (const char* tag : {"", "Enemy"}) {
        engine::GameObject& o = s.r.scene->CreateObject("Visitor");
        o.tag = tag;
        o.transform.localPosition = s.r.boxes[0]->transform().position();
        o.AddComponent<engine::Collider>();
        o.AddComponent<engine::Body>();
    }
    s.drv->RunFrames(3);
    EXPECT_EQ(s.Lost(), 360);
}

TEST(SummonDamage, AnEnemyKilledByTheFirstStrikeGetsNoSecond) {
    // The enemy's health equals the snake's first strike, so it dies while the second is still
    // pending. Lost() would be wrong with this health, so the test looks for the object instead.
    Strike s(6, 0, 60);
    s.drv->RunFrames(3);
    // The pointer is read only if the scene still has an enemy of that name, since the object may
    // already be gone.
    EXPECT_TRUE(s.r.scene->FindByName("Enemy") == nullptr || s.enemy->gameObject().IsDestroyed());
    // The delay runs out after its target has died, which must pass without harm.
    s.drv->RunSeconds(2.0f);
    EXPECT_EQ(s.r.scene->FindByName("Enemy"), nullptr);
}

TEST(SummonDamage, SecondStrikeWaitsWhileFrozen) {
    Strike s(5, 0);
    s.drv->RunFrames(3);
    ASSERT_EQ(s.Lost(), 7);
    s.eng.time().timeScale = 0;
    // With a time scale of 0 these three seconds do not use up the delay. It goes on from there
    // once the scale is back at 1, and the remaining 2 are dealt.
    s.drv->RunSeconds(3.0f);
    EXPECT_EQ(s.Lost(), 7);
    s.eng.time().timeScale = 1;
    s.drv->RunSeconds(1.6f);
    EXPECT_EQ(s.Lost(), 9);
}

TEST(SummonDamage, WithoutASummonerItReportsOnceAndNeverStrikes) {
    // Set up before the engine and the screen, so that an error reported while they are built or
    // started is caught too.
    engine::CapturingLog log;
    Options opt;
    opt.summons = false;
    // Without the summons the test has to bring its own hit box. It holds kind 6, which would cost
    // the enemy 60 and then 5 if it struck.
    opt.extra = [](engine::Scene& s) {
        engine::GameObject& hb = s.CreateObject("LoneHitbox");
        hb.transform.localPosition = {50, 0, 0};
        hb.AddComponent<engine::Collider>().size = {2, 2, 2};
        hb.AddComponent<SummonDamage>().summonID = 6;
    };
    engine::Engine eng;
    RunScreen r = Build(eng, opt);
    engine::HeadlessDriver drv(eng);
    // Relies on PlaceEnemy's default health being kHealth, which the check below compares with.
    BaseEnemy& enemy = PlaceEnemy(*r.scene, {50, 0, 0});
    drv.RunSeconds(2.0f);
    EXPECT_EQ(enemy.EHealth, kHealth);
    // Exactly one report over two seconds of frames, so the error must not be repeated with each
    // frame or contact.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Summoner script not found in the scene!"), 1);
}

TEST(SummonDamage, SetActiveShowsAndHidesItsOwnObject) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    // Called on the component, but it is the whole object that goes off and on.
    r.boxes[1]->SetActive(false);
    EXPECT_FALSE(r.boxes[1]->gameObject().activeSelf());
    r.boxes[1]->SetActive(true);
    EXPECT_TRUE(r.boxes[1]->gameObject().activeSelf());
}

// ---------------------------------------------------------------- the slot menu

TEST(SummonSlots, ChoosingTheSnakeForSlotTwoUpdatesEveryCopy) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    // Fills the slot with a goblin first, so that the change to the snake has a model to replace.
    r.ui->AdjustSummon2Value(3);
    engine::GameObject* old = r.summoner->currentSummon2.get();

    r.ui->AdjustSummon2Value(6);
    // The slot's id is held by the menu, the summoner and the saved record, and the hit box needs
    // it to strike. A choice that missed one of them would show one kind and fight or save as
    // another.
    EXPECT_EQ(r.ui->summon2Value, 6);
    EXPECT_EQ(r.summoner->Summon2, 6);
    EXPECT_EQ(r.stats().Summon2ID, 6);
    EXPECT_EQ(r.boxes[1]->summonID, 6);
    engine::GameObject* model = r.summoner->currentSummon2.get();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->name, ModelName(6));
    EXPECT_EQ(model->transform.position(), r.points[1]->transform.position());
    EXPECT_EQ(model->transform.rotation(), r.points[1]->transform.rotation());
    EXPECT_TRUE(old->IsDestroyed());
    // The label shows the full strike, 10 * 6.0, and not the base damage.
    EXPECT_EQ(TextOf(r.ui->summon2DMG), "Damage: 60");
    EXPECT_EQ(TextOf(r.ui->summon2Name), "Snake");
    // The other slots are untouched.
    EXPECT_EQ(r.ui->summon1Value, 0);
    EXPECT_EQ(r.stats().Summon3ID, 0);
}

TEST(SummonSlots, SliderValuesRoundHalfToEven) {
    struct Case {
        float value;
        int id;
    };
    // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Rounding halves up would turn
    // 2.5 into 3.
    for (const Case& c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{0.4f, 0}, Case{7.6f, 8}}) {
        SCOPED_TRACE(c.value);
        engine::Engine eng;
        RunScreen r = Build(eng);
        r.ui->AdjustSummonValue(c.value);
        r.ui->AdjustSummon3Value(c.value);
        EXPECT_EQ(r.ui->summon1Value, c.id);
        EXPECT_EQ(r.summoner->Summon1, c.id);
        EXPECT_EQ(r.stats().Summon1ID, c.id);
        EXPECT_EQ(r.ui->summon3Value, c.id);
        EXPECT_EQ(r.boxes[2]->summonID, c.id);
    }
}

TEST(SummonSlots, OneKindMayStandInAllThreeSlots) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    // A single zombie is owned, yet all three slots may hold one; ownership opens a kind and is
    // not a stock that slots draw from.
    r.stats().zombieSummon = 1;
    r.ui->AdjustSummonValue(1);
    r.ui->AdjustSummon2Value(1);
    r.ui->AdjustSummon3Value(1);
    drv.Frame();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.boxes[i]->summonID, 1) << i;
    EXPECT_EQ(r.stats().Summon1ID, 1);
    EXPECT_EQ(r.stats().Summon2ID, 1);
    EXPECT_EQ(r.stats().Summon3ID, 1);
    EXPECT_EQ(CountNamed(*r.scene, ModelName(1)), 3);
    EXPECT_EQ(r.stats().zombieSummon, 1);  // standing in a slot uses nothing up
}

TEST(SummonSlots, EmptyChoiceShowsNoDamage) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    // At wave 10 a bonus of 2 applies to real kinds. The empty kind must still read 0, and its
    // model is placed all the same.
    r.spawner->waveCounter = 10;
    drv.RunFrames(2);
    r.ui->AdjustSummonValue(0);
    EXPECT_EQ(TextOf(r.ui->summon1DMG), "Damage: 0");
    EXPECT_EQ(TextOf(r.ui->summon1Name), "Empty");
    ASSERT_TRUE(r.summoner->currentSummon1);
    EXPECT_EQ(r.summoner->currentSummon1->name, ModelName(0));
}

TEST(SummonSlots, ChooserOffersOnlyOwnedKindsAndTheEmptySlot) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    // Any owned number above zero makes a kind available; the buttons do not tell 1 from 2.
    r.stats().zombieSummon = 1;
    r.stats().snakeSummon = 2;
    r.ui->Summon2MenuOn();
    EXPECT_TRUE(r.ui->SummonBanner->activeSelf());
    EXPECT_FALSE(r.ui->Slider1Carrier->activeSelf());
    EXPECT_TRUE(r.ui->Slider2Carrier->activeSelf());
    EXPECT_FALSE(r.ui->Slider3Carrier->activeSelf());
    UIManager& ui = *r.ui;
    struct Expect {
        // Refers to the menu's own field, so the button is read when the check runs and the menu
        // has to outlive the table.
        engine::Ref<engine::Button>& button;
        bool shown;
    };
    const Expect expected[] = {
        {ui.zombieSummon2Button, true},   {ui.snakeSummon2Button, true},   {ui.emptySummon2Button, true},
        {ui.tankSummon2Button, false},    {ui.goblinSummon2Button, false}, {ui.wolfSummon2Button, false},
        {ui.dKnightSummon2Button, false}, {ui.demonSummon2Button, false},  {ui.statueSummon2Button, false},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(e.button->gameObject().activeSelf(), e.shown) << e.button->gameObject().name;
    // The other slots' choosers are not touched.
    EXPECT_FALSE(ui.emptySummon1Button->gameObject().activeSelf());
    EXPECT_FALSE(ui.zombieSummon3Button->gameObject().activeSelf());
}

TEST(SummonSlots, WithNothingBoughtOnlyTheEmptyButtonShows) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    UIManager& ui = *r.ui;
    ui.Summon3MenuOn();
    // All eight real kinds of slot three; the empty one is checked on its own because it must
    // show.
    const engine::Ref<engine::Button>* buttons[] = {
        &ui.tankSummon3Button,  &ui.zombieSummon3Button, &ui.dKnightSummon3Button, &ui.goblinSummon3Button,
        &ui.snakeSummon3Button, &ui.wolfSummon3Button,   &ui.demonSummon3Button,   &ui.statueSummon3Button};
    for (auto* b : buttons) EXPECT_FALSE((*b)->gameObject().activeSelf()) << (*b)->gameObject().name;
    EXPECT_TRUE(ui.emptySummon3Button->gameObject().activeSelf());
    // A kind bought later shows the next time the chooser opens.
    r.stats().demonSummon = 1;
    // Reads the record again when called, so a kind gained since the last opening appears without
    // any notice to the menu.
    ui.Summon3ButtonsActivate();
    EXPECT_TRUE(ui.demonSummon3Button->gameObject().activeSelf());
}

TEST(SummonSlots, OpeningTheMenuRefreshesDamageNotNames) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    r.ui->AdjustSummonValue(6);
    r.ui->AdjustSummon2Value(8);
    r.spawner->waveCounter = 10;
    drv.RunFrames(2);
    // A marker text: if opening the menu wrote the names as well, it would be gone.
    r.ui->summon1Name->text = "stale";
    // Works the damage out again for the current wave, 60 + 2 and 360 + 2, while the empty third
    // slot stays at 0. It also leaves every slot's slider hidden until a slot is picked.
    r.ui->SummonMenuOn();
    EXPECT_EQ(TextOf(r.ui->summon1DMG), "Damage: 62");
    EXPECT_EQ(TextOf(r.ui->summon2DMG), "Damage: 362");
    EXPECT_EQ(TextOf(r.ui->summon3DMG), "Damage: 0");
    EXPECT_EQ(TextOf(r.ui->summon1Name), "stale");
    for (auto* carrier : {&r.ui->Slider1Carrier, &r.ui->Slider2Carrier, &r.ui->Slider3Carrier})
        EXPECT_FALSE((*carrier)->activeSelf());
}

TEST(SummonSlots, ClosingTheMenuMarksSlottedKindsInTheBestiary) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    // The goblin is killed and owned in the record.
    r.stats().goblinKills = 4;
    r.stats().goblinSummon = 1;
    r.ui->SummonMenuOn();
    r.ui->Summon1MenuOn();
    r.ui->AdjustSummonValue(3);
    // Closing refreshes the bestiary within the call, while the change of menus is checked only
    // after 20 frames. The goblin is kind 3 but stands at index 2 of the entries.
    r.ui->SummonMenuOff();
    EXPECT_FALSE(r.ui->SummonBanner->activeSelf());
    EXPECT_EQ(r.ui->bestiaryEntries[2].enemyText->text,
              "Goblin XP Cost: 30 <color=#66ccff>(Already Summoned)</color>");
    drv.RunFrames(20);
    EXPECT_TRUE(r.ui->DefultMenuUI->activeSelf());
    EXPECT_FALSE(r.ui->SummonMenuUI->activeSelf());
}

TEST(SummonSlots, TheStoreReplaysSavedSlotsThroughTheMenu) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    drv.Frame();  // the store has read the (missing) save file: a save keeps progress
    // Written straight into the record, past the menu. The save replaces these ids with what the
    // run screen holds, so only a choice made through the menu lasts.
    r.stats().Summon1ID = 4;
    r.stats().Summon2ID = 6;
    r.stats().Summon3ID = 0;
    r.store->SaveToJson();  // takes the run screen's slots into the record: all empty now
    EXPECT_EQ(r.stats().Summon1ID, 0);
    r.ui->AdjustSummonValue(4);
    r.ui->AdjustSummon2Value(6);
    r.store->SaveToJson();
    // Empties both slots, which also clears the ids in the record, so the 4 and 6 seen after
    // loading can only come from the save.
    r.ui->AdjustSummonValue(0);
    r.ui->AdjustSummon2Value(0);
    r.store->LoadFromJson();
    EXPECT_EQ(r.ui->summon1Value, 4);
    EXPECT_EQ(r.ui->summon2Value, 6);
    // Hit box and name label follow the loaded ids as well, which shows that loading goes through
    // the menu's own steps and does more than fill the record.
    EXPECT_EQ(r.boxes[1]->summonID, 6);
    EXPECT_EQ(TextOf(r.ui->summon1Name), "Wolf");
}
