// What the run screen tells a new player and a player in trouble: the strike hint and the attack
// box's reach until the tutorial is done, the wave a fall goes back to, the health text's warning
// behind a panel and the badge of the rewards waiting.
#include <gtest/gtest.h>

#include <string>

#include "content/GameSceneFixture.h"
#include "content/PanelRules.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"
#include "game/waves/InfiniteSpawner.h"

namespace {

using engine::GameObject;

// The hint, the reach marker and the badge are brought up to date as a frame is drawn: these
// frames are drawn, as a window draws them.
struct Drawer : engine::Renderer {
    void Render(engine::Scene& scene) override { scene.PrepareToDraw(); }
};

class FirstMinutes : public GameSceneFixture {
  protected:
    FirstMinutes() : GameSceneFixture("first-minutes") { eng_.SetRenderer(&drawer_); }
    ~FirstMinutes() override { eng_.SetRenderer(nullptr); }
    Drawer drawer_;
    GameObject* Named(const char* name) { return eng_.activeScene()->FindByName(name, true); }
    PlayerStats& Stats() { return PlayerData::Instance()->playerStats; }
    UIManager& Ui() { return *eng_.activeScene()->FindFirst<UIManager>(); }
    // A panel of the menus' layer; the bar's button of the same name comes first in the scene.
    GameObject* Panel(const char* name) { return Named("LayerMenus")->transform.Find(name); }
    float HintAlpha() { return Named("StrikeHint")->GetComponent<engine::Text>()->color.a; }
    bool Shown(const char* name) {
        GameObject* o = Named(name);
        return o && o->activeInHierarchy();
    }
};

TEST_F(FirstMinutes, TheHintAndTheReachShowUntilTheTutorialIsDone) {
    Load("InfiniteScene");
    struct Case {
        const char* what;
        bool tutorialDone;
        int wave;
        bool shopOpen;
        bool hint, reach;
    };
    const Case cases[] = {
        {"a new player's first wave", false, 1, false, true, true},
        {"the third wave", false, 3, false, true, true},
        {"the fourth wave: the hint has done its work", false, 4, false, false, true},
        {"a panel open: the hint steps aside", false, 1, true, false, true},
        {"the tutorial done", true, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stats().isTutorialComplete = c.tutorialDone;
        // The store copies the spawner's count into the record at every step.
        eng_.activeScene()->FindFirst<InfiniteSpawner>()->waveCounter = c.wave;
        Panel("UpgradesMenu")->SetActive(c.shopOpen);
        Frames(2);
        EXPECT_EQ(HintAlpha() > 0, c.hint);
        EXPECT_EQ(Shown("AttackArea"), c.reach);
    }
}

// A fall says where the run goes on from, and offers the tutorial while it is not done.
TEST_F(FirstMinutes, TheDeathScreenSaysWhereTheRunGoesOn) {
    Load("InfiniteScene");
    struct Case {
        int waveAtFall;
        const char* says;
        bool tutorialDone;
    };
    const Case cases[] = {{1, "The run starts again from wave 1.", false},
                          {9, "The run falls back to wave 4.", false},
                          {25, "The run falls back to wave 10.", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waveAtFall);
        Stats().isTutorialComplete = c.tutorialDone;
        eng_.activeScene()->FindFirst<InfiniteSpawner>()->waveCounter = c.waveAtFall;
        Stats().PlayerHealth = 0;
        Frames(2);
        ASSERT_TRUE(Shown("InfiniteDeath"));
        EXPECT_EQ(Named("InfiniteDeath")->transform.Find("Info")->GetComponent<engine::Text>()->text, c.says);
        EXPECT_EQ(Shown("HowToPlay"), !c.tutorialDone);
        Frames(40);
        Ui().CloseInfiniteMenu();
        Frames(1);
    }
}

// Health falling low behind a panel sets the health text pulsing; without
// a panel, or with health to spare, the text stays as it is.
TEST_F(FirstMinutes, LowHealthBehindAPanelIsNoticed) {
    Load("InfiniteScene");
    auto* warning = eng_.activeScene()->FindFirst<content::LowHealthWarning>();
    ASSERT_NE(warning, nullptr);
    struct Case {
        int health;
        bool panelOpen;
        bool warns;
    };
    Stats().PlayerMaxHealth = 100;
    for (const Case c : {Case{80, true, false}, Case{30, false, false}, Case{30, true, true},
                         Case{5, true, true}, Case{80, true, false}}) {
        SCOPED_TRACE(std::to_string(c.health) + (c.panelOpen ? " behind the bestiary" : " in the open"));
        Panel("Bestiary")->SetActive(c.panelOpen);
        Stats().PlayerHealth = c.health;
        Frames(2);
        EXPECT_EQ(warning->Warning(), c.warns);
    }
}

TEST_F(FirstMinutes, GoalsShowsABadgeWhileRewardsWait) {
    Load("InfiniteScene");
    GameObject* badge = Named("Goals")->transform.Find("Badge");
    ASSERT_NE(badge, nullptr);
    Stats().zombieKills = 0;
    Stats().goblinKills = 0;
    Frames(2);
    Stats().zombieKills = 10;  // "Defeat 10 zombies" is met
    Frames(2);
    EXPECT_EQ(badge->GetComponent<engine::FadeGroup>()->alpha, 1.0f);
    const std::string count = badge->transform.Find("Count")->GetComponent<engine::Text>()->text;
    EXPECT_FALSE(count.empty());
    EXPECT_NE(count, "0");
}

}  // namespace
