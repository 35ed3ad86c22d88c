/*
 * Passes frames, focus loss, backgrounding and quitting to the play session under one recursive
 * lock, so an event from another thread waits for the running frame while one raised inside it
 * gets through.
 */
#include "app/AppLifecycle.h"

namespace app {

AppLifecycle::AppLifecycle(content::PlaySession& session) : session_(session) {}

AppLifecycle::~AppLifecycle() {
    // SDL holds a raw pointer to this object, so the watch must go before the object does.
    if (watching_) SDL_DelEventWatch(&AppLifecycle::Watch, this);
}

void AppLifecycle::OnFocusLost() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    session_.Away(content::Away::FocusLost);
}

void AppLifecycle::OnEnterBackground() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    session_.Away(content::Away::Background);
}

void AppLifecycle::Quit() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    session_.Quit();
}

void AppLifecycle::Frame(const engine::FrameInput& input) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    session_.Frame(input);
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
    // SDL ignores a watch's return value, so this filters nothing.
    return 1;
}

}  // namespace app
