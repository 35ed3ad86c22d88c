#include "game/frontend/MainMenu.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "game/frontend/TutorialManager.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerSaveFile.h"

void MainMenu::OnStart() {
    auto self = engine::Ref<MainMenu>(this);
    if (engine::Button* b = tutorialButton.get())
        b->onClick.AddListener([self] {
            if (self) self->OpenTutorial();
        });
    if (engine::Button* b = closeTutorialButton.get())
        b->onClick.AddListener([self] {
            if (self) self->CloseTutorial();
        });
    if (engine::GameObject* panel = tutorialPanel.get()) panel->SetActive(false);
    // Time runs when this screen opens: the run screen's way back here (from the pause menu or
    // the death screen) restores the time scale itself, so a run started from here is not frozen.
    playerData = PlayerData::Instance();
}

void MainMenu::OpenTutorial() {
    if (engine::GameObject* panel = tutorialPanel.get()) panel->SetActive(true);
}

void MainMenu::CloseTutorial() {
    if (engine::GameObject* panel = tutorialPanel.get()) panel->SetActive(false);
}

void MainMenu::OpenTutorialPanel() {
    if (TutorialManager* tutorial = tutorialManager.get()) tutorial->OpenTutorial();
}

void MainMenu::OpenStartUI() {
    if (engine::GameObject* menu = MenuUI.get()) menu->SetActive(false);
    if (engine::GameObject* start = StartUI.get()) start->SetActive(true);
}

void MainMenu::CloseStartUI() {
    if (engine::GameObject* start = StartUI.get()) start->SetActive(false);
    if (engine::GameObject* menu = MenuUI.get()) menu->SetActive(true);
}

void MainMenu::NewGame() {
    if (PlayerData* store = playerData.get()) {
        store->ResetPlayerStats();
        // The game scene's store reads this file when it starts; it must hold the reset record
        // (with IsNewGame set) before the switch.
        auto written = PlayerData::WriteRecord(engine(), store->playerStats);
        if (!written.ok) PlayerData::ReportSave(written);
    }
    engine().LoadScene(kGameSceneIndex);
}

void MainMenu::LoadGame() {
    // The switch happens after this frame, so the load below still runs in the start screen.
    engine().LoadScene(kGameSceneIndex);
    engine::Storage& storage = engine().storage();
    if (!storage.Exists(PlayerSaveFile::Path(storage))) return;
    if (PlayerData* store = playerData.get()) store->LoadFromJson();
}

void MainMenu::QuitGame() {
    engine::Log::Info("Quit");
    engine().RequestQuit();
}

void MainMenu::ClaimSummon() {
    PlayerData* store = playerData.get();
    if (!store) return;
    store->playerStats.isTutorialComplete = true;
    store->SaveToJson();
}
