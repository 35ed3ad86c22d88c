#include "app/AppLifecycle.h"

#include "engine/log.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"

namespace app {

AppLifecycle::AppLifecycle(engine::Engine& engine) : engine_(engine) {
    pause = &AppLifecycle::PauseRunScreen;
    save = &AppLifecycle::SaveProfile;
}

AppLifecycle::~AppLifecycle() {
    if (watching_) SDL_DelEventWatch(&AppLifecycle::Watch, this);
}

bool AppLifecycle::PauseRunScreen(engine::Engine& engine) {
    engine::Scene* scene = engine.activeScene();
    if (!scene || scene->name() == "StartScreen") return false;
    UIManager* ui = scene->FindFirst<UIManager>();
    if (!ui || ui->IsPaused) return false;
    // Time already stands still under the death screen; a pause on top of it would let the resume
    // button start time again behind that screen.
    if (engine.time().timeScale == 0) return false;
    ui->PauseGame();
    return true;
}

void AppLifecycle::SaveProfile(engine::Engine& engine) {
    engine::Scene* scene = engine.activeScene();
    if (!scene) return;
    if (PlayerData* store = scene->FindFirst<PlayerData>(true)) store->SaveToJson();
}

void AppLifecycle::OnFocusLost() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    engine_.MakeCurrent();
    if (pause) pause(engine_);
}

void AppLifecycle::OnEnterBackground() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (quit_) return;
    engine_.MakeCurrent();
    if (save && ProgressLoaded()) save(engine_);
    if (pause) pause(engine_);
}

void AppLifecycle::Quit() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (quit_) return;
    quit_ = true;
    engine_.MakeCurrent();
    if (engine_.activeScene() && !ProgressLoaded()) {
        engine_.SetRenderer(nullptr);
        for (int i = 0; i < 3 && !ProgressLoaded(); ++i) {
            bool switching = engine_.SceneSwitchPending();
            engine_.Tick(0.0f);
            FrameDone(switching);
        }
    }
    engine_.Quit();
}

void AppLifecycle::FrameDone(bool sceneSwitched) {
    sceneFrames_ = sceneSwitched ? 1 : sceneFrames_ + 1;
}

void AppLifecycle::InstallEventWatch() {
    if (watching_) return;
    SDL_AddEventWatch(&AppLifecycle::Watch, this);
    watching_ = true;
}

int AppLifecycle::Watch(void* self, SDL_Event* e) {
    auto* me = static_cast<AppLifecycle*>(self);
    switch (e->type) {
        case SDL_APP_WILLENTERBACKGROUND:
            me->OnEnterBackground();
            break;
        case SDL_APP_TERMINATING:
            me->Quit();
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace app
