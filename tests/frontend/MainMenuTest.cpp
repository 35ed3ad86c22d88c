// The start screen: new game, continue, quit, the tutorial panel and the tutorial's reward claim.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/TutorialManager.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerSaveFile.h"
#include "game/runscreen/UIManager.h"

namespace {

// "StartScreen" with the menu, its tutorial (three slides) and a store; "InfiniteScene" with only
// a store, to see what the game scene reads after the switch.
struct StartScreen {
    // The engine is declared first and so destroyed last. The raw pointers below own nothing: the
    // storage belongs to the engine, the rest to the start scene built in the constructor.
    engine::Engine eng;
    engine::MemoryStorage* storage = nullptr;
    MainMenu* menu = nullptr;
    TutorialManager* tutorial = nullptr;
    engine::GameObject* tutorialPanel = nullptr;
    engine::GameObject* menuUI = nullptr;
    engine::GameObject* startUI = nullptr;
    engine::Button* tutorialButton = nullptr;
    engine::Button* closeTutorialButton = nullptr;
    std::vector<engine::GameObject*> slides;

    // Without an argument no save file exists, which is the state of a first launch. The scene
    // builder captures this, so a StartScreen must stay where it was constructed.
    explicit StartScreen(std::optional<PlayerStats> saved = std::nullopt) {
        auto mem = std::make_unique<engine::MemoryStorage>();
        // The raw pointer is taken before ownership moves to the engine, so tests can still count
        // writes, read files and make writes fail.
        storage = mem.get();
        eng.SetStorage(std::move(mem));
        // The record has to be in storage before the scene loads, or the start screen's store
        // would find nothing to read.
        if (saved) PlayerData::WriteRecord(*storage, *saved);

        eng.RegisterScene("StartScreen", 0, [this](engine::Scene& s) {
            s.CreateObject("PlayerData").AddComponent<PlayerData>();
            engine::GameObject& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<engine::Canvas>();
            canvas.AddComponent<engine::RectTransform>();
            auto button = [&](const char* name, engine::GameObject* parent) {
                engine::GameObject& o = s.CreateObject(name, parent);
                o.AddComponent<engine::RectTransform>();
                return &o.AddComponent<engine::Button>();
            };
            menuUI = &s.CreateObject("MenuUI", &canvas);
            startUI = &s.CreateObject("StartUI", &canvas);
            // StartUI begins hidden and MenuUI shown, so the swap test sees both of them change.
            startUI->SetActive(false);
            tutorialButton = button("TutorialButton", menuUI);
            tutorialPanel = &s.CreateObject("TutorialPanel", &canvas);  // authored shown
            closeTutorialButton = button("CloseTutorialButton", tutorialPanel);

            tutorial = &s.CreateObject("Tutorial").AddComponent<TutorialManager>();
            // Each slide goes into the fixture's list and the tutorial's list in the same order,
            // so the index from ShownSlide is also the tutorial's slide index.
            for (int i = 0; i < 3; ++i) {
                slides.push_back(&s.CreateObject("Slide" + std::to_string(i), tutorialPanel));
                tutorial->tutorialSlides.push_back(slides.back());
            }
            tutorial->tutorialPanel = tutorialPanel;
            tutorial->nextButton = button("Next", tutorialPanel);
            tutorial->backButton = button("Back", tutorialPanel);
            tutorial->closeButton = button("Close", tutorialPanel);

            menu = &s.CreateObject("MainMenu").AddComponent<MainMenu>();
            menu->tutorialPanel = tutorialPanel;
            menu->tutorialButton = tutorialButton;
            menu->closeTutorialButton = closeTutorialButton;
            menu->tutorialManager = tutorial;
            menu->MenuUI = menuUI;
            menu->StartUI = startUI;
        });
        eng.RegisterScene("InfiniteScene", 1, [](engine::Scene& s) {
            s.CreateObject("PlayerData").AddComponent<PlayerData>();
            // The pause test needs this UIManager to freeze a run and leave it again.
            s.CreateObject("RunScreen").AddComponent<UIManager>();
        });
        // Loading comes after both registrations, so the pointers are filled when the constructor
        // returns and the menu can already switch to InfiniteScene.
        eng.LoadSceneNow("StartScreen");
    }

    void Frames(int n) { engine::HeadlessDriver(eng).RunFrames(n); }
    // Looks in whichever scene is active, so after a switch it returns the game scene's store and
    // not the one from the start screen. The active scene must hold a PlayerData, as both scenes
    // here do.
    PlayerData& Store() const { return *eng.activeScene()->FindFirst<PlayerData>(); }
    // Returns the raw file text, or nullopt when no save exists, so tests can compare two saves
    // exactly without parsing them.
    std::optional<std::string> SaveText() const {
        auto it = storage->files.find(PlayerSaveFile::Path(*storage));
        if (it == storage->files.end()) return std::nullopt;
        return it->second;
    }
    PlayerStats SavedRecord() const {
        auto loaded = PlayerSaveFile::Load(*storage);
        // This is EXPECT because a gtest ASSERT can't be used in a function that returns a value.
        // After a failed load the test is marked failed but runs on with whatever stats came back.
        EXPECT_EQ(loaded.status, PlayerSaveFile::LoadStatus::Loaded);
        return loaded.stats;
    }
    // Returns the index of the single shown slide, -1 for none and -2 for several. The separate -2
    // matters: if a second shown slide put the result back to -1, three shown slides would report
    // 2 as if only the last were visible.
    int ShownSlide() const {
        int shown = -1;
        for (int i = 0; i < static_cast<int>(slides.size()); ++i)
            if (slides[i]->activeSelf()) shown = shown == -1 ? i : -2;
        return shown;
    }
};

// Gives reset and kept fields alike recognisable values, so a new game can be seen to clear the
// first kind (XP 500 to 0, PAtkDam 4 to 1) and leave the second (DifficultyID stays 3).
PlayerStats SomeProgress() {
    PlayerStats s;
    s.PlayerXP = 500;
    s.PAtkDam = 4;
    s.zombieKills = 9;
    s.goblinSummon = 2;
    s.DifficultyID = 3;
    s.commonGatesEntered = 2;
    s.InfiniteHighscore = 27;
    s.isSoundOn = true;
    s.completedObjectives = std::vector<bool>{true, true};
    return s;
}

TEST(MainMenuNewGame, OverwritesTheSaveBeforeTheSwitch) {
    StartScreen start(SomeProgress());
    start.Frames(2);  // the start screen's store has read the old save
    ASSERT_EQ(start.Store().playerStats.PlayerXP, 500);

    start.menu->NewGame();
    EXPECT_EQ(start.eng.ActiveSceneName(), "StartScreen");
    // The switch is only pending here and no frame has run since NewGame, so the record read next
    // must have been written inside that call.
    EXPECT_TRUE(start.eng.SceneSwitchPending());
    const PlayerStats written = start.SavedRecord();
    EXPECT_TRUE(written.IsNewGame);
    EXPECT_EQ(written.PlayerXP, 0);
    EXPECT_EQ(written.PAtkDam, 1);
    EXPECT_EQ(written.zombieKills, 0);
    EXPECT_EQ(written.goblinSummon, 0);
    EXPECT_EQ(written.InfiniteHighscore, 0);
    EXPECT_EQ(written.completedObjectives, (std::vector<bool>{false, false}));
    // What a reset keeps.
    EXPECT_EQ(written.DifficultyID, 3);
    EXPECT_EQ(written.commonGatesEntered, 2);
    EXPECT_TRUE(written.isSoundOn);

    start.Frames(3);
    ASSERT_EQ(start.eng.ActiveSceneName(), "InfiniteScene");
    // The reference is taken after the switch because it belongs to the new scene's store. That
    // store has only the file to read from, so these values show that the reset record reached the
    // disk.
    const PlayerStats& inGame = start.Store().playerStats;
    EXPECT_EQ(inGame.PlayerXP, 0);
    EXPECT_EQ(inGame.zombieKills, 0);
    EXPECT_EQ(inGame.DifficultyID, 3);
}

TEST(MainMenuNewGame, WithoutAnySaveWritesTheResetRecord) {
    StartScreen start;
    start.Frames(2);
    start.menu->NewGame();
    ASSERT_TRUE(start.SaveText().has_value());
    EXPECT_TRUE(start.SavedRecord().IsNewGame);
}

TEST(MainMenuNewGame, FailedWriteIsLoggedAndTheGameStartsAnyway) {
    StartScreen start(SomeProgress());
    start.Frames(2);
    // The old text is kept and writes are made to fail only now, after the original save is in
    // place and the store has read it.
    const auto before = start.SaveText();
    start.storage->failWrites = "disk full";
    engine::CapturingLog log;
    start.menu->NewGame();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Failed to save data: disk full"));
    EXPECT_EQ(start.SaveText(), before) << "a failed write leaves the old file";
    EXPECT_TRUE(start.eng.SceneSwitchPending());
    start.Frames(1);
    EXPECT_EQ(start.eng.ActiveSceneName(), "InfiniteScene");
}

TEST(MainMenuContinue, WithoutSaveOnlySwitches) {
    StartScreen start;
    start.Frames(2);
    engine::CapturingLog log;
    // Compared as a difference, because the start screen may already have written something during
    // its first frames.
    const int writes = start.storage->writeCount;
    int loads = 0;
    // Subscribing after the first frames means only a reload caused by LoadGame itself can raise
    // the count, which has to stay at 0 without a save.
    start.Store().SubscribeSettingsLoaded([&] { ++loads; });
    start.menu->LoadGame();
    EXPECT_TRUE(start.eng.SceneSwitchPending());
    EXPECT_EQ(start.storage->writeCount, writes);
    EXPECT_FALSE(start.SaveText().has_value());
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Game Loaded"));
    start.Frames(1);
    EXPECT_EQ(start.eng.ActiveSceneName(), "InfiniteScene");
    EXPECT_EQ(start.storage->writeCount, writes);
}

TEST(MainMenuContinue, WithSaveReloadsInTheStartScreenThenSwitches) {
    StartScreen start(SomeProgress());
    start.Frames(2);
    start.Store().playerStats.PlayerXP = 1;  // changed since the load; the reload brings 500 back
    int loads = 0;
    start.Store().SubscribeSettingsLoaded([&] { ++loads; });
    start.menu->LoadGame();
    // No frame runs between the call and this check, so the reload has to finish inside LoadGame,
    // before the switch.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(start.Store().playerStats.PlayerXP, 500);
    EXPECT_EQ(start.eng.ActiveSceneName(), "StartScreen");
    start.Frames(3);
    ASSERT_EQ(start.eng.ActiveSceneName(), "InfiniteScene");
    EXPECT_EQ(start.Store().playerStats.PlayerXP, 500);
    EXPECT_EQ(start.Store().playerStats.zombieKills, 9);
}

TEST(MainMenuClaimSummon, PressedTwiceSavesTwiceTheSameFile) {
    StartScreen start;
    start.Frames(2);
    const int writes = start.storage->writeCount;
    start.menu->ClaimSummon();
    const auto first = start.SaveText();
    start.menu->ClaimSummon();
    // Both presses write, but the text stays identical, so nothing in the save may add up from one
    // claim to the next.
    EXPECT_EQ(start.storage->writeCount, writes + 2);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(start.SaveText(), first);
    EXPECT_TRUE(start.Store().playerStats.isTutorialComplete);
    EXPECT_TRUE(start.SavedRecord().isTutorialComplete);
}

TEST(MainMenuQuit, LogsAndAsksTheHostToQuit) {
    StartScreen start;
    engine::CapturingLog log;
    EXPECT_FALSE(start.eng.QuitRequested());
    // Quitting leaves a request on the engine for the host to read. No frame is run, so the
    // request must be made within the call.
    start.menu->QuitGame();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Quit"));
    EXPECT_TRUE(start.eng.QuitRequested());
}

TEST(MainMenuNewGame, RunLeftFromThePauseMenuStartsAgainUnfrozen) {
    StartScreen start;
    start.menu->NewGame();
    start.Frames(3);
    ASSERT_EQ(start.eng.ActiveSceneName(), "InfiniteScene");
    UIManager* ui = start.eng.activeScene()->FindFirst<UIManager>();
    ui->PauseGame();
    // The time scale belongs to the engine and not to a scene, so the 0 set by the pause can
    // outlive the switch. Unless it returns to 1 on the way, the next run would start frozen.
    ASSERT_EQ(start.eng.time().timeScale, 0);
    ui->MainMenu();
    start.Frames(2);
    ASSERT_EQ(start.eng.ActiveSceneName(), "StartScreen");
    // The menu is looked up again because the start scene has been loaded a second time since the
    // fixture was built.
    start.eng.activeScene()->FindFirst<MainMenu>()->NewGame();
    start.Frames(2);
    ASSERT_EQ(start.eng.ActiveSceneName(), "InfiniteScene");
    EXPECT_EQ(start.eng.time().timeScale, 1);
}

TEST(MainMenuTutorial, PanelHiddenAtStartAndButtonsBound) {
    StartScreen start;
    // The panel is authored shown and no frame has run, so hiding it and binding the buttons must
    // both happen while the scene loads.
    EXPECT_FALSE(start.tutorialPanel->activeSelf());

    start.tutorialButton->Click();
    EXPECT_TRUE(start.tutorialPanel->activeSelf());
    start.closeTutorialButton->Click();
    EXPECT_FALSE(start.tutorialPanel->activeSelf());
}

TEST(MainMenuTutorial, OpenKeepsTheSlideOpenPanelStartsOver) {
    StartScreen start;
    start.menu->OpenTutorial();
    start.tutorial->NextSlide();
    start.tutorial->NextSlide();
    start.menu->CloseTutorial();
    start.menu->OpenTutorial();
    EXPECT_TRUE(start.tutorialPanel->activeSelf());
    // Two steps forward from slide 0 reach slide 2, and closing and reopening leaves it there.
    // OpenTutorialPanel, called below, goes back to slide 0 instead.
    EXPECT_EQ(start.ShownSlide(), 2);

    start.menu->CloseTutorial();
    start.menu->OpenTutorialPanel();
    EXPECT_TRUE(start.tutorialPanel->activeSelf());
    EXPECT_EQ(start.ShownSlide(), 0);
}

TEST(MainMenuGroups, StartUIAndMenuUISwapBothWays) {
    StartScreen start;
    start.menu->OpenStartUI();
    EXPECT_FALSE(start.menuUI->activeSelf());
    EXPECT_TRUE(start.startUI->activeSelf());
    start.menu->CloseStartUI();
    EXPECT_TRUE(start.menuUI->activeSelf());
    EXPECT_FALSE(start.startUI->activeSelf());
}

}  // namespace
