#include "content/PlayerAway.h"

#include "game/SceneNames.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"

namespace content {

bool PauseRunScreen(engine::Engine& engine) {
    engine::Scene* scene = engine.activeScene();
    if (!scene || scene->name() == scenes::kStartScreen) return false;
    UIManager* ui = scene->FindFirst<UIManager>();
    if (!ui || ui->IsPaused) return false;
    // Time already stands still under the death screen; a pause on top of it would let the resume
    // button start time again behind that screen.
    if (engine.time().timeScale == 0) return false;
    ui->PauseGame();
    return true;
}

void OnPlayerAway(engine::Engine& engine, Away how, bool progressLoaded) {
    if (how == Away::Background && progressLoaded) {
        engine::Scene* scene = engine.activeScene();
        if (PlayerData* store = scene ? scene->FindFirst<PlayerData>(true) : nullptr) store->SaveToJson();
    }
    PauseRunScreen(engine);
}

}  // namespace content
