// What the window does at the edges of play. Closing the window is the application's quit (every
// quit hook runs: the profile saves). Going to the background on a phone or losing focus on a
// desktop is passed to the game (content::OnPlayerAway), which saves and pauses the run as it
// sees fit. The back key (Escape) is no business of the window's: it reaches the game with the
// frame's input.
#pragma once

#include <SDL.h>

#include <mutex>

#include "content/PlaySession.h"
#include "engine/engine.h"

namespace app {

class AppLifecycle {
  public:
    explicit AppLifecycle(content::PlaySession& session);
    ~AppLifecycle();
    AppLifecycle(const AppLifecycle&) = delete;
    AppLifecycle& operator=(const AppLifecycle&) = delete;

    void OnFocusLost();
    void OnEnterBackground();
    // The application ends (content::PlaySession::Quit).
    void Quit();
    // One frame of play, under the engine lock.
    void Frame(const engine::FrameInput& input);

    // Background and termination reach SDL on the system's thread on a phone; watching for them
    // there (under the engine lock the frame loop holds while it ticks) saves before the system
    // may stop the process.
    void InstallEventWatch();
    std::recursive_mutex& engineLock() { return lock_; }

  private:
    static int Watch(void* self, SDL_Event* e);

    content::PlaySession& session_;
    bool watching_ = false;
    std::recursive_mutex lock_;
};

}  // namespace app
