// The back key (Escape on a desktop) and the questions asked before a step that cannot be undone,
// on the game's own scenes, pressed as a player presses them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "content/GameSceneFixture.h"
#include "content/HeadlessRunner.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerSaveFile.h"
#include "game/runscreen/UIManager.h"

namespace {

class Hands : public GameSceneFixture {
  protected:
    Hands() : GameSceneFixture("hands") {}
    void Back() {
        engine::FrameInput in;
        in.backPressed = true;
        eng_.Tick(1.0f / 60.0f, in);
        Frames(20);  // menus fade for a quarter of a second
    }
    void Press(const char* name) {
        engine::GameObject* o = eng_.activeScene()->FindByName(name);
        ASSERT_NE(o, nullptr) << name;
        o->GetComponent<engine::Button>()->Click();
        Frames(20);
    }
    bool Shown(const char* name) const {
        engine::GameObject* o = eng_.activeScene()->FindByName(name, true);
        return o && o->activeInHierarchy();
    }
    UIManager& Ui() const { return *eng_.activeScene()->FindFirst<UIManager>(); }
    std::string SavePath() { return PlayerSaveFile::Path(eng_.storage()); }
    void WriteSave(int xp) {
        PlayerStats stats;
        stats.PlayerXP = xp;
        ASSERT_TRUE(PlayerData::WriteRecord(eng_.storage(), stats).ok);
    }
};

// In a run the back key closes the topmost open panel; with none open it pauses, and paused it
// resumes.
TEST_F(Hands, TheBackKeyInARun) {
    Load("InfiniteScene");
    struct Case {
        const char* what;
        std::function<void()> open;
        std::function<void()> expect;
    };
    auto paused = [this](bool p) {
        EXPECT_EQ(Ui().IsPaused, p);
        EXPECT_EQ(Shown("PauseMenu"), p);
        EXPECT_EQ(eng_.time().timeScale, p ? 0.0f : 1.0f);
    };
    const Case cases[] = {
        {"nothing open: pause", [] {}, [&] { paused(true); }},
        {"paused: resume", [] {}, [&] { paused(false); }},
        {"the shop", [&] { Press("Shop"); }, [&] { EXPECT_FALSE(Shown("UpgradesMenu")); }},
        {"the bestiary", [&] { Press("Bestiary"); }, [&] { EXPECT_FALSE(Ui().bestiaryPanel->activeSelf()); }},
        {"the goals", [&] { Press("Goals"); }, [&] { EXPECT_FALSE(Shown("ObjectivePanel")); }},
        {"the settings", [&] { Press("SettingsButton"); },
         [&] {
             EXPECT_FALSE(Shown("SettingsPanel"));
             paused(false);
         }},
        {"the difficulty over the pause menu",
         [&] {
             Ui().PauseGame();
             Press("Difficulty");
         },
         [&] {
             EXPECT_FALSE(Shown("DifficultyMenu"));
             paused(true);
         }},
        {"then the pause menu", [] {}, [&] { paused(false); }},
        {"the pause menu over the goals",
         [&] {
             Press("Goals");
             Ui().PauseGame();
         },
         [&] {
             paused(false);
             EXPECT_TRUE(Shown("ObjectivePanel"));
         }},
        {"then the goals", [] {}, [&] { EXPECT_FALSE(Shown("ObjectivePanel")); }},
        {"the death screen: rise",
         [&] {
             PlayerData::Instance()->playerStats.PlayerHealth = 0;
             Frames(2);
             ASSERT_TRUE(Shown("InfiniteDeath"));
             Frames(40);  // the death screen answers once it has been seen
         },
         [&] {
             EXPECT_FALSE(Shown("InfiniteDeath"));
             paused(false);
         }},
        {"the question before leaving: stay and play on",
         [&] {
             Press("MenuButton");
             ASSERT_TRUE(Shown("ConfirmDialog"));
             paused(true);
         },
         [&] {
             EXPECT_FALSE(Shown("ConfirmDialog"));
             paused(false);
             EXPECT_EQ(eng_.ActiveSceneName(), "InfiniteScene");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        Back();
        c.expect();
    }
}

// On the start screen it closes the tutorial, the credits, the settings and the new-game group;
// with nothing open it asks before quitting, and asked, it stays.
TEST_F(Hands, TheBackKeyOnTheStartScreen) {
    Load("StartScreen");
    const std::pair<const char*, const char*> panels[] = {{"Tutorial", "TutorialPanel"},
                                                          {"Credits", "CreditsPanel"},
                                                          {"Settings", "SettingsPanel"},
                                                          {"Play", "StartUI"}};
    for (const auto& [button, panel] : panels) {
        Press(button);
        ASSERT_TRUE(Shown(panel)) << panel;
        Back();
        EXPECT_FALSE(Shown(panel)) << panel;
        EXPECT_TRUE(Shown("MenuUI")) << panel;
        EXPECT_FALSE(Shown("ConfirmDialog")) << panel;
    }
    Back();
    ASSERT_TRUE(Shown("ConfirmDialog"));
    Back();
    EXPECT_FALSE(Shown("ConfirmDialog"));
    EXPECT_FALSE(eng_.QuitRequested());
    Back();
    Press("Yes");
    EXPECT_TRUE(eng_.QuitRequested());
}

// Quitting, starting over on a saved game and leaving a run each ask first; a new game without a
// save and continuing do not, and Continue waits for a save to exist.
TEST_F(Hands, QuestionsBeforeWhatCannotBeUndone) {
    Load("StartScreen");
    Press("Play");
    EXPECT_FALSE(eng_.activeScene()->FindByName("Continue")->GetComponent<engine::Button>()->IsInteractable())
        << "no save: nothing to continue";
    Press("Back");
    Press("Quit");
    ASSERT_TRUE(Shown("ConfirmDialog"));
    Press("No");
    EXPECT_FALSE(eng_.QuitRequested());

    WriteSave(777);
    Load("StartScreen");
    Press("Play");
    EXPECT_TRUE(eng_.activeScene()->FindByName("Continue")->GetComponent<engine::Button>()->IsInteractable());
    const auto saved = eng_.storage().ReadAll(SavePath());
    Press("NewGame");
    ASSERT_TRUE(Shown("ConfirmDialog")) << "a save exists: the new game asks";
    Press("No");
    EXPECT_EQ(eng_.ActiveSceneName(), "StartScreen");
    EXPECT_EQ(eng_.storage().ReadAll(SavePath()), saved) << "the saved game is untouched";
    Press("NewGame");
    Press("Yes");
    ASSERT_EQ(eng_.ActiveSceneName(), "InfiniteScene");
    EXPECT_EQ(PlayerData::Instance()->playerStats.PlayerXP, 0);

    // Leaving the run from the pause menu: asked, stays paused when the player stays.
    PlayerData::Instance()->playerStats.PlayerXP = 55;
    Ui().PauseGame();
    Press("MainMenu");
    ASSERT_TRUE(Shown("ConfirmDialog"));
    Press("No");
    EXPECT_TRUE(Ui().IsPaused);
    EXPECT_EQ(eng_.ActiveSceneName(), "InfiniteScene");
    Press("MainMenu");
    Press("Yes");
    EXPECT_EQ(eng_.ActiveSceneName(), "StartScreen");
    EXPECT_EQ(eng_.time().timeScale, 1.0f);
    EXPECT_NE(eng_.storage().ReadAll(SavePath())->find("\"PlayerXP\":55"), std::string::npos)
        << "the run was saved on the way out";
}

}  // namespace
