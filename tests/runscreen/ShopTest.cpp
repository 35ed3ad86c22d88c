// The upgrade shop: prices, purchases, refusals with their shake and buzz, boost texts and the
// attack box's growth up to its cap.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "runscreen/RunScreenFixture.h"

using namespace runscreen_fixture;

namespace {

// Claims to be an Android phone and counts Vibrate calls in an int that it does not own. The
// engine takes over the device through a unique_ptr, so the counter lives with the test, and the
// pointer must stay valid for as long as the device may buzz.
class FakePhone : public engine::Device {
  public:
    explicit FakePhone(int* buzzes) : buzzes_(buzzes) {}
    bool IsAndroid() const override { return true; }
    void Vibrate() override { ++*buzzes_; }

  private:
    int* buzzes_;
};

struct Shop {
    engine::Engine eng;
    int buzzes = 0;
    // The members depend on their order: the run screen and the driver are built on the engine, so
    // they come after it and are destroyed before it.
    RunScreen r;
    std::unique_ptr<engine::HeadlessDriver> drv;

    // The shop is already open when the constructor returns, with labels made from the starting
    // record. A test that changes the record afterwards and wants to read a label first has to
    // call UpgradeMenuOn again.
    explicit Shop(Options opt = {}) {
        eng.SetDevice(std::make_unique<FakePhone>(&buzzes));
        r = Build(eng, opt);
        drv = std::make_unique<engine::HeadlessDriver>(eng);
        r.ui->UpgradeMenuOn();
    }
    // Hands out the live record by reference, so a value written here counts for the next
    // purchase.
    PlayerStats& stats() { return r.stats(); }
    UIManager& ui() { return *r.ui; }
    std::string Label(const engine::Ref<engine::Text>& t) { return t->text; }
};

// Follows a shop button for the whole of a shake: every offset from its resting place.
struct ShakeTrace {
    // Largest distance seen on each axis, without sign.
    float maxX = 0, maxY = 0, maxZ = 0;
    bool moved = false;
    engine::Vec3 end{};
};

// Samples the button before each frame, so the first sample is the state right after the refused
// purchase. The position after the last frame goes into end alone and is not part of the maxima.
// The caller passes enough frames to cover the whole shake.
ShakeTrace TraceShake(engine::HeadlessDriver& drv, engine::GameObject& button, engine::Vec3 rest,
                      int frames) {
    ShakeTrace t;
    for (int i = 0; i < frames; ++i) {
        const engine::Vec3 d = button.transform.localPosition - rest;
        t.maxX = std::max(t.maxX, std::abs(d.x));
        t.maxY = std::max(t.maxY, std::abs(d.y));
        t.maxZ = std::max(t.maxZ, std::abs(d.z));
        // Sideways or vertical movement counts, by exact comparison. Depth is left to maxZ,
        // because a shake must not touch it.
        t.moved = t.moved || d.x != 0 || d.y != 0;
        drv.Frame();
    }
    t.end = button.transform.localPosition;
    return t;
}

}  // namespace

// ---------------------------------------------------------------- opening the shop

TEST(Shop, OpeningShowsThePricesOfTheRecord) {
    struct Case {
        int damage, rangeCount, maxHealth;
        float rangeX;
        std::string damageCost, rangeCost, heal;
    };
    // The damage price follows 50 + 15 * PAtkDam (1 gives 65, 4 gives 110) and the range price 100
    // + 10 * PAtkRangeCount (10 gives 200). The heal amount is a twentieth of the maximum, cut to
    // a whole number: 130 / 20 gives 6. A width of 12.0 still shows a price, 12.1 shows MAX.
    for (const Case& c : {Case{1, 1, 100, 1.6f, "65 xp", "110 xp", "Heal 5HP"},
                          Case{4, 10, 130, 12.0f, "110 xp", "200 xp", "Heal 6HP"},
                          Case{2, 43, 100, 12.1f, "80 xp", "MAX", "Heal 5HP"}}) {
        SCOPED_TRACE(c.damageCost);
        Shop shop;
        shop.stats().PAtkDam = c.damage;
        shop.stats().PAtkRangeCount = c.rangeCount;
        shop.stats().PlayerMaxHealth = c.maxHealth;
        shop.stats().PAtkRange.x = c.rangeX;
        // The constructor opened the shop with the starting values; opening it again makes the
        // labels read the changed record.
        shop.ui().UpgradeMenuOn();
        EXPECT_EQ(shop.Label(shop.ui().DamageUpgradeCostUI), c.damageCost);
        EXPECT_EQ(shop.Label(shop.ui().RangeCostUI), c.rangeCost);
        EXPECT_EQ(shop.Label(shop.ui().HealAmount), c.heal);
    }
}

TEST(Shop, OpeningAndClosingSwitchBetweenTheDefaultMenuAndTheShop) {
    Shop shop;
    // The menus are compared only after 20 frames, so the switch does not have to be complete
    // within the call.
    shop.drv->RunFrames(20);
    EXPECT_TRUE(shop.ui().UpgradesMenuUI->activeSelf());
    EXPECT_FALSE(shop.ui().DefultMenuUI->activeSelf());
    shop.ui().UpgradeMenuOff();
    shop.drv->RunFrames(20);
    EXPECT_FALSE(shop.ui().UpgradesMenuUI->activeSelf());
    EXPECT_TRUE(shop.ui().DefultMenuUI->activeSelf());
}

// ---------------------------------------------------------------- damage

TEST(ShopDamage, ExactlyTheCostBuysAndTheNextPriceShows) {
    Shop shop;
    // Exactly the first price, 50 + 15 * 1, so a check for strictly more XP than the price would
    // refuse here.
    shop.stats().PlayerXP = 65;
    shop.ui().UpgradeDamage();
    EXPECT_EQ(shop.stats().PlayerXP, 0);
    EXPECT_EQ(shop.stats().PAtkDam, 2);
    EXPECT_EQ(shop.Label(shop.ui().DamageUpgradeCostUI), "80 xp");
    EXPECT_EQ(shop.r.BoostTexts(), 1);
    EXPECT_EQ(shop.buzzes, 0);
}

TEST(ShopDamage, PricesRiseByFifteenWithoutCap) {
    Shop shop;
    // The first four prices add up to 350. The loop must use up all of it, which fails if any step
    // has another price. Damage then stands at 5, and 50 + 15 * 5 gives the 125 on the label.
    shop.stats().PlayerXP = 65 + 80 + 95 + 110;
    for (int bought = 1; bought <= 4; ++bought) shop.ui().UpgradeDamage();
    EXPECT_EQ(shop.stats().PlayerXP, 0);
    EXPECT_EQ(shop.stats().PAtkDam, 5);
    EXPECT_EQ(shop.Label(shop.ui().DamageUpgradeCostUI), "125 xp");
}

TEST(ShopDamage, ShortOfXpShakesTheDamageButtonAndBuzzes) {
    Shop shop;
    shop.drv->RunFrames(20);
    // One XP below the first price of 65.
    shop.stats().PlayerXP = 64;
    engine::GameObject& button = *shop.r.ShopButton("+AtkDam");
    // A resting place away from the origin on all three axes. A shake that ended at zero instead
    // of where it began would fail the check of t.end.
    button.transform.localPosition = {40, -20, 3};
    const engine::Vec3 rest = button.transform.localPosition;

    shop.ui().UpgradeDamage();
    EXPECT_EQ(shop.stats().PlayerXP, 64);
    EXPECT_EQ(shop.stats().PAtkDam, 1);
    EXPECT_EQ(shop.r.BoostTexts(), 0);
    EXPECT_EQ(shop.buzzes, 1);

    // The shake must be over within these 30 frames, since the button has to be back at exactly
    // its resting place. On the way it may stray up to 10 units in x and y.
    ShakeTrace t = TraceShake(*shop.drv, button, rest, 30);
    EXPECT_TRUE(t.moved);
    EXPECT_LE(t.maxX, 10.0f);
    EXPECT_LE(t.maxY, 10.0f);
    EXPECT_EQ(t.maxZ, 0.0f);
    EXPECT_EQ(t.end, rest);
    // Only the button of the refused purchase moves.
    EXPECT_EQ(shop.r.ShopButton("Heal")->transform.localPosition, engine::Vec3{});
}

// ---------------------------------------------------------------- health

TEST(ShopHealth, RaisesTheCeilingNotTheHealth) {
    Shop shop;
    // Each step costs 20 XP, so 45 pays for two and leaves 5, too little for the third.
    shop.stats().PlayerXP = 45;
    shop.ui().UpgradeMaxHealth();
    EXPECT_EQ(shop.stats().PlayerMaxHealth, 110);
    EXPECT_EQ(shop.stats().PlayerHealth, 100);
    EXPECT_EQ(shop.stats().PlayerXP, 25);
    // 110 / 20 is 5.5 and truncates to 5; only the second step, at 120, lifts the heal to 6.
    EXPECT_EQ(shop.Label(shop.ui().HealAmount), "Heal 5HP");
    shop.ui().UpgradeMaxHealth();
    EXPECT_EQ(shop.stats().PlayerMaxHealth, 120);
    EXPECT_EQ(shop.Label(shop.ui().HealAmount), "Heal 6HP");
    EXPECT_EQ(shop.r.BoostTexts(), 2);

    shop.ui().UpgradeMaxHealth();  // 5 XP left
    EXPECT_EQ(shop.stats().PlayerMaxHealth, 120);
    EXPECT_EQ(shop.stats().PlayerXP, 5);
    EXPECT_EQ(shop.buzzes, 1);
    EXPECT_TRUE(shop.r.ShopButton("+MaxHealth")->GetComponent<ButtonShaker>()->IsShaking());
}

TEST(ShopHealth, HealRestoresATwentiethOfTheMaximum) {
    // A heal costs 10 XP whatever it restores. Negative health is healed like any other: -4 plus 5
    // gives 1.
    struct Case {
        int health, maxHealth, xp;
        int healthAfter, xpAfter;
        bool refused;
    };
    // The first two rows mark the border between a capped heal and a refusal: 97 + 5 is cut to 100
    // and still paid in full, while at 100 nothing is charged and the button shakes.
    const Case cases[] = {
        {97, 100, 50, 100, 40, false},                             // capped at the maximum, full price
        {100, 100, 50, 100, 50, true},                             // already full
        {50, 110, 10, 55, 0, false},                               // 110 / 20 truncates to 5
        {50, 120, 10, 56, 0, false},   {50, 100, 9, 50, 9, true},  // one XP short
        {-4, 100, 10, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.health) + "/" + std::to_string(c.maxHealth) + " xp " +
                     std::to_string(c.xp));
        // A new shop for each case, so that buzzes, boost texts and shakes start from none.
        Shop shop;
        shop.stats().PlayerHealth = c.health;
        shop.stats().PlayerMaxHealth = c.maxHealth;
        shop.stats().PlayerXP = c.xp;
        shop.ui().Heal();
        EXPECT_EQ(shop.stats().PlayerHealth, c.healthAfter);
        EXPECT_EQ(shop.stats().PlayerXP, c.xpAfter);
        // Refusal and success exclude each other: a refusal gives one buzz, a shake and no boost
        // text, a purchase gives one boost text and neither of the others.
        EXPECT_EQ(shop.buzzes, c.refused ? 1 : 0);
        EXPECT_EQ(shop.r.ShopButton("Heal")->GetComponent<ButtonShaker>()->IsShaking(), c.refused);
        EXPECT_EQ(shop.r.BoostTexts(), c.refused ? 0 : 1);
    }
}

// ---------------------------------------------------------------- attack range

TEST(ShopRange, WidensTheBoxTowardMinusXAndKeepsTheRecordsScale) {
    Shop shop;
    shop.stats().PlayerXP = 110;
    // An untouched record supplies the values from before the purchase, because the call changes
    // the shop's own.
    const PlayerStats defaults;
    shop.ui().IncreaseAtkRange();
    EXPECT_EQ(shop.stats().PlayerXP, 0);
    EXPECT_EQ(shop.stats().PAtkRangeCount, 2);
    const engine::Vec3 scale = shop.r.attackBox->transform.localScale;
    const engine::Vec3 pos = shop.r.attackBox->transform.localPosition;
    // One upgrade adds 0.25 to the starting width of 1.6.
    EXPECT_FLOAT_EQ(scale.x, 1.85f);
    EXPECT_EQ(scale.y, defaults.PAtkRange.y);
    EXPECT_EQ(scale.z, defaults.PAtkRange.z);
    // The centre moves by half of the growth, 0.25 / 2 = 0.125. Without this shift the box would
    // grow on both sides.
    EXPECT_FLOAT_EQ(pos.x, defaults.PAtkRangePosition.x - 0.125f);
    EXPECT_EQ(pos.y, defaults.PAtkRangePosition.y);
    EXPECT_EQ(pos.z, defaults.PAtkRangePosition.z);
    // The face at +x stays put.
    EXPECT_FLOAT_EQ(pos.x + scale.x / 2, defaults.PAtkRangePosition.x + defaults.PAtkRange.x / 2);
    // The record takes over the new scale but keeps its old position, although the box itself has
    // moved. Code that reads the record must not expect the shifted centre there.
    EXPECT_EQ(shop.stats().PAtkRange, scale);
    EXPECT_EQ(shop.stats().PAtkRangePosition, defaults.PAtkRangePosition);
    EXPECT_EQ(shop.Label(shop.ui().RangeCostUI), "120 xp");
    EXPECT_EQ(shop.r.BoostTexts(), 1);
}

TEST(ShopRange, TheLastUpgradeAt1185GoesTo121AndThenShowsMax) {
    Shop shop;
    // The state after 41 upgrades: 1.6 + 41 * 0.25 = 11.85, and the next price is 100 + 10 * 42 =
    // 520.
    shop.stats().PAtkRangeCount = 42;
    shop.stats().PAtkRange.x = 11.85f;
    // Record and box get the same width, so the result does not depend on which of them the
    // upgrade starts from.
    shop.r.attackBox->transform.localScale.x = 11.85f;
    shop.stats().PlayerXP = 1000;
    shop.ui().UpgradeMenuOn();
    ASSERT_EQ(shop.Label(shop.ui().RangeCostUI), "520 xp");

    shop.ui().IncreaseAtkRange();
    EXPECT_FLOAT_EQ(shop.stats().PAtkRange.x, 12.1f);
    EXPECT_EQ(shop.stats().PlayerXP, 480);

    // At 12.1 the box is past the limit of 12. This press costs nothing and only turns the label
    // to MAX; it is not treated as a refusal, so there is no shake or buzz.
    shop.ui().IncreaseAtkRange();
    EXPECT_EQ(shop.Label(shop.ui().RangeCostUI), "MAX");
    EXPECT_EQ(shop.stats().PlayerXP, 480);
    EXPECT_FLOAT_EQ(shop.stats().PAtkRange.x, 12.1f);
    EXPECT_EQ(shop.buzzes, 0);
    EXPECT_FALSE(shop.r.ShopButton("+AtkRange")->GetComponent<ButtonShaker>()->IsShaking());

    // Opening the shop again must arrive at MAX from the record, not just keep the text left by
    // the last press.
    shop.ui().UpgradeMenuOn();
    EXPECT_EQ(shop.Label(shop.ui().RangeCostUI), "MAX");
}

TEST(ShopRange, TheCapLetsAWidthOfExactlyTwelveGrowOnceMore) {
    struct Case {
        float width;
        int xp;
        float widthAfter;
        std::string label;
    };
    // Only a width above 12 ends the upgrades. At exactly 12.0 a player with 300 XP pays 120,
    // grows to 12.25 and is shown the next price of 130. With 10 XP the same width shows MAX
    // without a buzz, where a narrower box would give a refusal.
    for (const Case& c : {Case{12.0f, 300, 12.25f, "130 xp"}, Case{12.0f, 10, 12.0f, "MAX"},
                          Case{12.01f, 300, 12.01f, "MAX"}}) {
        SCOPED_TRACE(std::to_string(c.width) + " xp " + std::to_string(c.xp));
        Shop shop;
        shop.stats().PAtkRangeCount = 2;
        shop.stats().PAtkRange.x = c.width;
        shop.r.attackBox->transform.localScale.x = c.width;
        shop.stats().PlayerXP = c.xp;
        shop.ui().UpgradeMenuOn();
        shop.ui().IncreaseAtkRange();
        EXPECT_FLOAT_EQ(shop.stats().PAtkRange.x, c.widthAfter);
        EXPECT_EQ(shop.Label(shop.ui().RangeCostUI), c.label);
        EXPECT_EQ(shop.buzzes, 0);
    }
}

TEST(ShopRange, AllFortyTwoUpgradesCost13230) {
    // The prices run from 110 to 520 in steps of 10, so 42 of them make 42 * (110 + 520) / 2 =
    // 13230. The second run has one XP less.
    for (int xp : {13230, 13229}) {
        SCOPED_TRACE(xp);
        Shop shop;
        shop.stats().PlayerXP = xp;
        shop.ui().UpgradeMenuOn();
        int bought = 0;
        // More presses than there are upgrades. The 18 left over after the 42nd must neither
        // charge nor buzz.
        for (int press = 0; press < 60; ++press) {
            const int before = shop.stats().PlayerXP;
            shop.ui().IncreaseAtkRange();
            // A purchase is recognised by the XP going down, so a press that only changes the
            // label is not counted.
            if (shop.stats().PlayerXP < before) ++bought;
        }
        if (xp == 13230) {
            EXPECT_EQ(bought, 42);
            EXPECT_EQ(shop.stats().PlayerXP, 0);
            EXPECT_FLOAT_EQ(shop.stats().PAtkRange.x, 12.1f);
            EXPECT_EQ(shop.Label(shop.ui().RangeCostUI), "MAX");
            EXPECT_EQ(shop.buzzes, 0);
        } else {
            // One short: the 42nd upgrade (520 XP) is refused at 11.85.
            EXPECT_EQ(bought, 41);
            // The first 41 upgrades cost 13230 - 520 = 12710, which leaves 13229 - 12710 = 519.
            EXPECT_EQ(shop.stats().PlayerXP, 519);
            EXPECT_FLOAT_EQ(shop.stats().PAtkRange.x, 11.85f);
            EXPECT_EQ(shop.Label(shop.ui().RangeCostUI), "520 xp");
            EXPECT_GT(shop.buzzes, 0);
        }
    }
}

TEST(ShopRange, ShortOfXpBelowTheCapShakesTheRangeButton) {
    Shop shop;
    // One XP below the first range price of 110.
    shop.stats().PlayerXP = 109;
    const engine::Vec3 scale = shop.r.attackBox->transform.localScale;
    shop.ui().IncreaseAtkRange();
    EXPECT_EQ(shop.stats().PlayerXP, 109);
    EXPECT_EQ(shop.r.attackBox->transform.localScale, scale);
    EXPECT_EQ(shop.buzzes, 1);
    // The shake has begun by the time the call returns; no frame is needed before asking.
    EXPECT_TRUE(shop.r.ShopButton("+AtkRange")->GetComponent<ButtonShaker>()->IsShaking());
}

TEST(ShopRange, WithoutAnAttackBoxNothingIsCharged) {
    Shop shop;
    // Only the menu's reference is cleared. The XP would cover several upgrades, so it is the
    // missing box that stops the purchase, and that has to happen before XP or count changes.
    shop.ui().hitbox.Reset();
    shop.stats().PlayerXP = 500;
    shop.ui().IncreaseAtkRange();
    EXPECT_EQ(shop.stats().PlayerXP, 500);
    EXPECT_EQ(shop.stats().PAtkRangeCount, 1);
}

// ---------------------------------------------------------------- feedback details

TEST(ShopFeedback, BoostTextRisesFromItsLabelUnderTheCanvas) {
    Shop shop;
    shop.stats().PlayerXP = 65;
    // The label's world position is taken before the purchase, as the place to measure the boost
    // text from.
    const engine::Vec3 label = shop.ui().DamageUpgradeCostUI->transform().position();
    shop.ui().UpgradeDamage();
    engine::GameObject* boost = shop.r.scene->FindByName("BoostText");
    ASSERT_NE(boost, nullptr);
    EXPECT_EQ(boost->transform.parent(), shop.r.canvas);
    // World positions are compared because text and label may have different parents. No frame has
    // run, so this is the starting point, 80 units above the label.
    const engine::Vec3 at = boost->transform.position();
    EXPECT_FLOAT_EQ(at.x, label.x);
    EXPECT_FLOAT_EQ(at.y, label.y + 80);
    EXPECT_FLOAT_EQ(at.z, label.z);
}

TEST(ShopFeedback, WithoutABoostTemplateThePurchaseStillCompletes) {
    // Builds the screen without the boost text template. The purchase must go through even though
    // there is nothing to show for it.
    Shop shop({.boostText = false});
    shop.stats().PlayerXP = 65;
    shop.ui().UpgradeDamage();
    EXPECT_EQ(shop.stats().PAtkDam, 2);
    EXPECT_EQ(shop.r.BoostTexts(), 0);
}

TEST(ShopFeedback, AMissingButtonSkipsTheShakeButStillBuzzes) {
    Shop shop;
    engine::GameObject* button = shop.r.ShopButton("+AtkDam");
    // The shop looks its buttons up by name, so renaming one hides it while its ButtonShaker stays
    // in place. The buzz must not depend on finding the button.
    button->name = "Renamed";
    shop.ui().UpgradeDamage();
    EXPECT_EQ(shop.buzzes, 1);
    EXPECT_FALSE(button->GetComponent<ButtonShaker>()->IsShaking());
}

TEST(ShopFeedback, OffAndroidTheRefusalStillShakes) {
    // Built without the Shop helper so that no FakePhone is installed; the shake has to work with
    // the engine's own device.
    engine::Engine eng;
    RunScreen r = Build(eng);
    r.ui->UpgradeMenuOn();
    r.ui->UpgradeDamage();  // 0 XP: refused
    EXPECT_TRUE(r.ShopButton("+AtkDam")->GetComponent<ButtonShaker>()->IsShaking());
}

// ---------------------------------------------------------------- attack box from the record

TEST(ShopAttackBox, ApplyOnLoadSkipsZeroValues) {
    // The position is taken only together with a range that is not zero. The third row has a good
    // position that is still ignored, and the second keeps the box's position while taking the
    // scale.
    struct Case {
        engine::Vec3 range, position;
        bool scaleTaken, positionTaken;
    };
    const Case cases[] = {
        {{4, 1, 5}, {-2, 0.5f, 0}, true, true},
        {{4, 1, 5}, {0, 0, 0}, true, false},
        {{0, 0, 0}, {-2, 0.5f, 0}, false, false},
        {{1e-6f, 0, 0}, {-2, 0.5f, 0}, false, false},  // counts as zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.x);
        engine::Engine eng;
        RunScreen r = Build(eng);
        // The box as the scene built it, which is what must remain wherever a value is skipped.
        const engine::Vec3 scale = r.attackBox->transform.localScale;
        const engine::Vec3 pos = r.attackBox->transform.localPosition;
        r.stats().PAtkRange = c.range;
        r.stats().PAtkRangePosition = c.position;
        r.ui->ApplyPAtkRangeOnLoad();
        EXPECT_EQ(r.attackBox->transform.localScale, c.scaleTaken ? c.range : scale);
        EXPECT_EQ(r.attackBox->transform.localPosition, c.positionTaken ? c.position : pos);
        // GetCurrentScale answers with the record's range, even in the rows where the box did not
        // take it over.
        EXPECT_EQ(r.ui->GetCurrentScale(), c.range);
    }
}
