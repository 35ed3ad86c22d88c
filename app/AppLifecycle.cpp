#include "app/AppLifecycle.h"

#include "content/PlayerAway.h"

namespace app {

AppLifecycle::AppLifecycle(engine::Engine& engine) : engine_(engine) {}

AppLifecycle::~AppLifecycle() {
    if (watching_) SDL_DelEventWatch(&AppLifecycle::Watch, this);
}

void AppLifecycle::OnFocusLost() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    engine_.MakeCurrent();
    content::OnPlayerAway(engine_, content::Away::FocusLost, ProgressLoaded());
}

void AppLifecycle::OnEnterBackground() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (quit_) return;
    engine_.MakeCurrent();
    content::OnPlayerAway(engine_, content::Away::Background, ProgressLoaded());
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
