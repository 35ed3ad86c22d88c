// Buying back kinds killed in a gate run, the two resurrection panels and the bestiary rows.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "runscreen/RunScreenFixture.h"

using namespace runscreen_fixture;

namespace {

// What each kind's resurrection touches, by enemy kind id.
struct Kind {
    int id;
    void (UIManager::*resurrect)();
    // XP taken for one resurrection, not for all the kills of that kind.
    int price;
    // Goes up by one with each purchase.
    int PlayerStats::*summons;
    // How many of the kind can still be bought back; each purchase takes one away.
    int PlayerStats::*gateKills;
    engine::Ref<engine::Button> UIManager::*button;
};

// The prices are written out here and not read from the game, so changing one there means changing
// it here. The first six also appear in the bestiary texts expected further down.
const Kind kKinds[] = {
    {1, &UIManager::ResurrectZombie, 30, &PlayerStats::zombieSummon, &PlayerStats::zombieGateKills,
     &UIManager::zombieButton},
    {2, &UIManager::ResurrectTank, 60, &PlayerStats::tankSummon, &PlayerStats::tankGateKills,
     &UIManager::tankButton},
    {3, &UIManager::ResurrectGoblin, 30, &PlayerStats::goblinSummon, &PlayerStats::goblinGateKills,
     &UIManager::goblinButton},
    {4, &UIManager::ResurrectWolf, 66, &PlayerStats::wolfSummon, &PlayerStats::wolfGateKills,
     &UIManager::wolfButton},
    {5, &UIManager::ResurrectKnight, 84, &PlayerStats::dKnightSummon, &PlayerStats::dKnightGateKills,
     &UIManager::dKnightButton},
    {6, &UIManager::ResurrectSnake, 600, &PlayerStats::snakeSummon, &PlayerStats::snakeGateKills,
     &UIManager::snakeButton},
    {7, &UIManager::ResurrectDemon, 2000, &PlayerStats::demonSummon, &PlayerStats::demonGateKills,
     &UIManager::demonButton},
    {8, &UIManager::ResurrectStatue, 4000, &PlayerStats::statueSummon, &PlayerStats::statueGateKills,
     &UIManager::statueButton},
};

// Reads the button through its reference, so it must not be given one that a test has reset.
bool Shown(const engine::Ref<engine::Button>& b) {
    return b->gameObject().activeSelf();
}

}  // namespace

// ---------------------------------------------------------------- gate kills

TEST(Resurrection, GateRunStartClearsEveryGateKillAndSaysSo) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::CapturingLog log;
    // Each counter gets its kind's id, which is never zero, so a counter that the reset misses
    // still holds a value and fails below.
    for (const Kind& k : kKinds) r.stats().*k.gateKills = k.id;
    r.stats().zombieKills = 9;
    r.ui->ResetGateKills();
    for (const Kind& k : kKinds) EXPECT_EQ(r.stats().*k.gateKills, 0) << k.id;
    EXPECT_EQ(r.stats().zombieKills, 9);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Reset Gate Kills"));
}

// ---------------------------------------------------------------- panels

TEST(Resurrection, MenuAndChoiceMenuTakeTurns) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    UIManager& ui = *r.ui;
    // Switched on beforehand so that the check below proves ResurrectMenuOn hides the choice menu.
    ui.ResurrectChoiceMenu->SetActive(true);
    ui.ResurrectMenuOn();
    EXPECT_TRUE(ui.ResurrectMenu->activeSelf());
    EXPECT_FALSE(ui.ResurrectChoiceMenu->activeSelf());
    ui.ResurrectChoiceMenuOn();
    EXPECT_FALSE(ui.ResurrectMenu->activeSelf());
    EXPECT_TRUE(ui.ResurrectChoiceMenu->activeSelf());
    // Closing the choice menu goes back to the first panel and does not close both;
    // ResurrectMenuOff is then needed to leave that one.
    ui.ResurrectChoiceMenuOff();
    EXPECT_TRUE(ui.ResurrectMenu->activeSelf());
    EXPECT_FALSE(ui.ResurrectChoiceMenu->activeSelf());
    ui.ResurrectMenuOff();
    EXPECT_FALSE(ui.ResurrectMenu->activeSelf());
}

TEST(Resurrection, ChoiceMenuOffersTheKindsKilledInTheGateRun) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    r.stats().goblinGateKills = 2;
    r.stats().snakeGateKills = 1;
    r.stats().demonGateKills = 4;
    // A negative count must offer nothing, so the menu has to test for more than zero and not
    // merely for a value other than zero.
    r.stats().statueGateKills = -1;
    r.stats().zombieKills = 50;  // kills outside the gate offer nothing
    // The tank has no gate kills, but its button starts out visible. Opening the menu must
    // therefore hide buttons as well as show them, or one left from an earlier visit would stay.
    r.ui->tankButton->gameObject().SetActive(true);
    r.ui->ResurrectChoiceMenuOn();
    for (const Kind& k : kKinds) {
        // Goblin, snake and demon, the kinds given a positive count above.
        const bool offered = k.id == 3 || k.id == 6 || k.id == 7;
        EXPECT_EQ(Shown(r.ui->*k.button), offered) << k.id;
    }
}

TEST(Resurrection, ChoiceMenuSkipsTheDemonAndStatueButtonsWhenUnset) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    r.ui->demonButton.Reset();
    r.ui->statueButton.Reset();
    r.stats().wolfGateKills = 1;
    r.ui->ResurrectChoiceMenuOn();
    // The empty demon and statue references must not keep the other kinds from being offered.
    EXPECT_TRUE(Shown(r.ui->wolfButton));
    r.ui->ResurrectDemon();  // nothing to hide, nothing to buy
    EXPECT_EQ(r.stats().demonSummon, 0);
}

// ---------------------------------------------------------------- buying back

TEST(Resurrection, ThreeZombiesForNinetyXp) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    r.stats().zombieGateKills = 3;
    r.stats().zombieSummon = 2;
    r.stats().PlayerXP = 100;
    r.ui->ResurrectChoiceMenuOn();
    // The button stays while kills remain: 2 and 1 are left after the first two presses, and the
    // third takes the last one and hides it. Three purchases at 30 bring the XP from 100 to 10 and
    // the summons from 2 to 5.
    for (int press = 1; press <= 3; ++press) {
        r.ui->ResurrectZombie();
        EXPECT_EQ(Shown(r.ui->zombieButton), press < 3) << press;
    }
    EXPECT_EQ(r.stats().PlayerXP, 10);
    EXPECT_EQ(r.stats().zombieSummon, 5);
    EXPECT_EQ(r.stats().zombieGateKills, 0);
}

TEST(Resurrection, ShortOfXpNothingChanges) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::CapturingLog log;
    r.stats().zombieGateKills = 1;
    // One XP below the zombie's price of 30.
    r.stats().PlayerXP = 29;
    r.ui->ResurrectChoiceMenuOn();
    r.ui->ResurrectZombie();
    EXPECT_EQ(r.stats().PlayerXP, 29);
    EXPECT_EQ(r.stats().zombieSummon, 0);
    EXPECT_EQ(r.stats().zombieGateKills, 1);
    EXPECT_TRUE(Shown(r.ui->zombieButton));
    // The refusal is silent too: the log has been captured since before the menu opened and must
    // still be empty.
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Resurrection, EachKindCostsItsPrice) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.id);
        // One XP short and then the exact price, which must be enough. For the knight, 83 XP buys
        // nothing and stays 83, while 84 buys one and leaves 0.
        for (int xp : {k.price - 1, k.price}) {
            // A new engine for each amount, so no XP, kills or summons carry over from the
            // purchase before.
            engine::Engine eng;
            RunScreen r = Build(eng);
            r.stats().*k.gateKills = 1;
            r.stats().PlayerXP = xp;
            r.ui->ResurrectChoiceMenuOn();
            (r.ui->*k.resurrect)();
            const bool bought = xp >= k.price;
            EXPECT_EQ(r.stats().PlayerXP, bought ? 0 : xp);
            EXPECT_EQ(r.stats().*k.summons, bought ? 1 : 0);
            EXPECT_EQ(r.stats().*k.gateKills, bought ? 0 : 1);
            EXPECT_EQ(Shown(r.ui->*k.button), !bought);
            // No other kind moves.
            for (const Kind& other : kKinds) {
                if (other.id != k.id) {
                    EXPECT_EQ(r.stats().*other.summons, 0) << other.id;
                }
            }
        }
    }
}

TEST(Resurrection, NothingIsSavedByBuying) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::CapturingLog log;
    r.stats().snakeGateKills = 1;
    r.stats().PlayerXP = 600;
    // The choice menu is never opened here: a purchase depends on the gate kills and the XP, not
    // on the button having been offered.
    r.ui->ResurrectSnake();
    // Shows that the purchase went through, so the missing save message below cannot come from a
    // refused one.
    EXPECT_EQ(r.stats().snakeSummon, 1);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Game Saved"));
}

// ---------------------------------------------------------------- bestiary

TEST(Bestiary, RowsShowNamePriceAndMarker) {
    struct Case {
        std::string what;
        int kills, summons, slot;  // slot: kind placed in slot 3, or 0
        std::string text;
        float alpha;
    };
    // Kills decide first: without any, the price stays hidden and the row is dim even when a
    // summon is owned. After that, a filled slot outranks ownership, so the last row shows only
    // the summoned marker. A row without a marker keeps the space after its price.
    const Case cases[] = {
        {"never killed", 0, 0, 0, "Goblin XP Cost: ???", 0.3f},
        {"never killed though owned", 0, 2, 0, "Goblin XP Cost: ???", 0.3f},
        {"killed, not bought", 3, 0, 0, "Goblin XP Cost: 30 ", 1.0f},
        {"bought", 3, 1, 0, "Goblin XP Cost: 30 <color=#99ff99>(Available to Summon)</color>", 1.0f},
        {"in a slot", 3, 1, 3, "Goblin XP Cost: 30 <color=#66ccff>(Already Summoned)</color>", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine eng;
        RunScreen r = Build(eng);
        r.stats().goblinKills = c.kills;
        r.stats().goblinSummon = c.summons;
        r.stats().Summon3ID = c.slot;
        r.ui->UpdateBestiaryUI();
        // Rows count from 0 and kind ids from 1, so the goblin, kind 3, is row 2.
        EXPECT_EQ(r.ui->bestiaryEntries[2].enemyText->text, c.text);
        EXPECT_FLOAT_EQ(r.ui->bestiaryEntries[2].canvasGroup->alpha, c.alpha);
    }
}

TEST(Bestiary, SixKindRowsInOrderAndUnnamedRowsBeyond) {
    engine::Engine eng;
    RunScreen r = Build(eng, {.bestiaryRows = 8});
    PlayerStats& s = r.stats();
    s.zombieKills = s.tankKills = s.goblinKills = s.wolfKills = s.dKnightKills = s.snakeKills = 1;
    // Demon and statue are given kills as well, so the last two rows stay unnamed and dim for want
    // of an entry and not for want of kills.
    s.demonKills = s.statueKills = 1;
    r.ui->UpdateBestiaryUI();
    // A row beyond the six kinds has an empty name, which is why its text starts with a space.
    const char* expected[] = {
        "Zombie XP Cost: 30 ",      "Tank XP Cost: 60 ",   "Goblin XP Cost: 30 ", "Wolf XP Cost: 66 ",
        "Dark Knight XP Cost: 84 ", "Snake XP Cost: 600 ", " XP Cost: ???",       " XP Cost: ???"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r.ui->bestiaryEntries[i].enemyText->text, expected[i]) << i;
        EXPECT_FLOAT_EQ(r.ui->bestiaryEntries[i].canvasGroup->alpha, i < 6 ? 1.0f : 0.3f) << i;
    }
}

TEST(Bestiary, AnySlotMarksTheKindAsSummoned) {
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE(slot);
        engine::Engine eng;
        RunScreen r = Build(eng);
        r.stats().dKnightKills = 2;
        int PlayerStats::*ids[] = {&PlayerStats::Summon1ID, &PlayerStats::Summon2ID, &PlayerStats::Summon3ID};
        // Kind 5 is the dark knight. No summon of it is set as owned, so the marker has to come
        // from the slot alone.
        r.stats().*ids[slot - 1] = 5;
        r.ui->UpdateBestiaryUI();
        EXPECT_EQ(r.ui->bestiaryEntries[4].enemyText->text,
                  "Dark Knight XP Cost: 84 <color=#66ccff>(Already Summoned)</color>");
    }
}

TEST(Bestiary, RowsWithoutTextOrFadeAreSkipped) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    // Row 0 loses its text and row 1 its fade, and the half that is left must still be right: row
    // 1 shows the tank's price, and row 0 is dim because no zombie was killed.
    r.ui->bestiaryEntries[0].enemyText.Reset();
    r.ui->bestiaryEntries[1].canvasGroup.Reset();
    r.stats().tankKills = 1;
    r.ui->UpdateBestiaryUI();
    EXPECT_EQ(r.ui->bestiaryEntries[1].enemyText->text, "Tank XP Cost: 60 ");
    EXPECT_FLOAT_EQ(r.ui->bestiaryEntries[0].canvasGroup->alpha, 0.3f);
}

TEST(Bestiary, OpeningTwiceClosesItAndRefreshesBothTimes) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    r.ui->OpenBestiary();
    EXPECT_TRUE(r.ui->bestiaryPanel->activeSelf());
    EXPECT_EQ(r.ui->bestiaryEntries[5].enemyText->text, "Snake XP Cost: ???");
    r.stats().snakeKills = 1;
    // The second call closes the panel but still rewrites the rows, so the snake killed in between
    // now shows its price.
    r.ui->OpenBestiary();
    EXPECT_FALSE(r.ui->bestiaryPanel->activeSelf());
    EXPECT_EQ(r.ui->bestiaryEntries[5].enemyText->text, "Snake XP Cost: 600 ");
    // The third call opens the panel again, which gives CloseBestiary something to close.
    r.ui->OpenBestiary();
    r.ui->CloseBestiary();
    EXPECT_FALSE(r.ui->bestiaryPanel->activeSelf());
}
