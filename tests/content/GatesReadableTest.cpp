// Gates a player can read: the offer names its rarity, the arena's shrine is no gate, and the
// resurrection choice shows what is owned and asks before each purchase.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/GameSceneFixture.h"
#include "content/HeadlessRunner.h"
#include "content/Templates.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "game/gates/GateController.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"
#include "game/waves/InfiniteSpawner.h"

namespace {

class GatesReadable : public GameSceneFixture {
  protected:
    GatesReadable() : GameSceneFixture("gates") {}
    engine::Text* TextOf(const char* panel, const char* child) {
        engine::GameObject* p = eng_.activeScene()->FindByName(panel, true);
        engine::GameObject* c = p ? p->transform.Find(child) : nullptr;
        if (c && !c->GetComponent<engine::Text>()) c = c->transform.Find("Caption");
        return c ? c->GetComponent<engine::Text>() : nullptr;
    }
    void Press(const char* path) {
        engine::GameObject* o = eng_.activeScene()->FindByName(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<engine::Button>()->Click();
        Frames(2);
    }
    UIManager& Ui() { return *eng_.activeScene()->FindFirst<UIManager>(); }
    PlayerStats& Stats() { return PlayerData::Instance()->playerStats; }
};

// It also says how long the gate stands (until the next wave begins), and the first offer of a
// game says what a gate is.
TEST_F(GatesReadable, TheOfferNamesTheRarityOfTheGateThatOpened) {
    Load("InfiniteScene");
    eng_.activeScene()->FindFirst<InfiniteSpawner>()->waveCounter = 10;
    const std::pair<int, const char*> rolls[] = {
        {1, "Common gate"}, {2, "Rare gate"}, {3, "Legendary gate"}, {4, "Mythic gate"}};
    for (const auto& [roll, name] : rolls) {
        engine::GameObject* gate = eng_.activeScene()->Instantiate(content::GateTemplate(roll));
        ASSERT_NE(gate, nullptr);
        Ui().GateMenuOn();
        Frames(1);
        EXPECT_EQ(TextOf("GateMenu", "Title")->text, "A gate has opened!");
        EXPECT_EQ(TextOf("GateMenu", "Rarity")->text, std::string(name) + ", until wave 11");
        EXPECT_EQ(TextOf("GateMenu", "Details")->text, roll == 1 ? "Win summons in 10 waves" : "")
            << "explained until a gate has been entered";
        Stats().rareGatesEntered = 1;
        Ui().GateMenuOff();
        eng_.activeScene()->Destroy(gate);
        Frames(1);
    }
}

// From the first wave a coloured light stands by the lane; only a gate that opened is drawn as a
// gate, and the cosmetic menu still colours the light.
TEST_F(GatesReadable, TheShrineIsNoOpenGate) {
    Load("InfiniteScene");
    Frames(120);
    for (auto* fx : eng_.activeScene()->FindAll<engine::VisualEffect>()) {
        if (fx->effect == "gate") {
            EXPECT_TRUE(fx->gameObject().CompareTag("Gate")) << fx->gameObject().name;
        }
    }
    GateController* shrine = eng_.activeScene()->FindByName("GateShrine")->GetComponent<GateController>();
    ASSERT_NE(shrine, nullptr);
    EXPECT_NE(shrine->vfx->effect, "gate");
    Ui().AdjustGateID(3);
    EXPECT_EQ(shrine->vfx->GetVector4("InnerGateColor"), shrine->Yellow);
}

TEST_F(GatesReadable, ResurrectionShowsWhatIsOwnedAndAsksBeforeEachPurchase) {
    Load("CommonGate");
    Stats().zombieGateKills = 2;
    Stats().zombieSummon = 1;
    Stats().wolfSummon = 4;
    Stats().PlayerXP = 100;
    Ui().ResurrectMenuOn();
    Ui().ResurrectChoiceMenuOn();
    Frames(1);
    EXPECT_EQ(TextOf("ResurrectChoiceMenu", "ResurrectZombie")->text, "Zombie\n30 xp\nowned: 1");
    EXPECT_EQ(TextOf("ResurrectChoiceMenu", "LockedWolf")->text, "Wolf\nnone to raise\nowned: 4");

    Press("ResurrectZombie");
    ASSERT_TRUE(eng_.activeScene()->FindByName("ConfirmDialog")) << "asked first";
    EXPECT_EQ(TextOf("ConfirmDialog", "Question")->text, "Resurrect a Zombie for 30 xp?");
    Press("No");
    EXPECT_EQ(Stats().PlayerXP, 100);
    EXPECT_EQ(Stats().zombieSummon, 1);
    Press("ResurrectZombie");
    Press("Yes");
    EXPECT_EQ(Stats().PlayerXP, 70);
    EXPECT_EQ(Stats().zombieSummon, 2);
    EXPECT_EQ(Stats().zombieGateKills, 1);
    EXPECT_EQ(TextOf("ResurrectChoiceMenu", "ResurrectZombie")->text, "Zombie\n30 xp\nowned: 2");

    // Too little XP: nothing to ask, nothing changes.
    Stats().PlayerXP = 10;
    Press("ResurrectZombie");
    EXPECT_EQ(eng_.activeScene()->FindByName("ConfirmDialog"), nullptr);
    EXPECT_EQ(Stats().zombieSummon, 2);
}

}  // namespace
