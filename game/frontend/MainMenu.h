// The start screen: new game and continue, quitting, the tutorial panel and the tutorial's reward
// claim, and switching between the menu's two UI groups.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class PlayerData;
class TutorialManager;

class MainMenu : public engine::Component {
  public:
    engine::Ref<engine::GameObject> tutorialPanel;
    engine::Ref<engine::Button> tutorialButton;
    engine::Ref<engine::Button> closeTutorialButton;
    engine::Ref<TutorialManager> tutorialManager;
    engine::Ref<engine::GameObject> MenuUI;
    engine::Ref<engine::GameObject> StartUI;

    // Build index of the infinite-mode scene a new or continued game opens.
    static constexpr int kGameSceneIndex = 1;

    void OnStart() override;

    // Shows the tutorial panel as it was left (no return to the first slide).
    void OpenTutorial();
    void CloseTutorial();
    // Shows the tutorial panel from its first slide.
    void OpenTutorialPanel();
    void OpenStartUI();
    void CloseStartUI();
    // Resets the profile, writes it to the save file and opens the game scene, which then starts
    // from the reset record. A failed write is logged and the game opens all the same.
    void NewGame();
    // Opens the game scene; the game scene reads the save file by itself.
    void LoadGame();
    void QuitGame();
    // The tutorial's reward button: marks the tutorial done and saves.
    void ClaimSummon();

  private:
    engine::Ref<PlayerData> playerData;
};
