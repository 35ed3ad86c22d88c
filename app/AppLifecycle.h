// What the window does at the edges of play. Closing the window is the application's quit (every
// quit hook runs: the profile saves). Going to the background on a phone or losing focus on a
// desktop is passed to the game (content::OnPlayerAway), which saves and pauses the run as it
// sees fit. The back key (Escape) is no business of the window's: it reaches the game with the
// frame's input.
#pragma once

#include <SDL.h>

#include <mutex>

#include "engine/engine.h"

namespace app {

class AppLifecycle {
  public:
    explicit AppLifecycle(engine::Engine& engine);
    ~AppLifecycle();
    AppLifecycle(const AppLifecycle&) = delete;
    AppLifecycle& operator=(const AppLifecycle&) = delete;

    void OnFocusLost();
    void OnEnterBackground();
    // The application ends: a scene too young to have read the save file yet runs its first frames
    // (with nothing drawn) so the quit does not write start-of-scene values over the player's
    // progress; then every quit hook runs.
    void Quit();

    // The frame loop reports each finished frame and whether it began with a scene switch.
    void FrameDone(bool sceneSwitched);
    int sceneFrames() const { return sceneFrames_; }
    // The profile store reads the save file one frame after its scene starts; before that, a save
    // would write the store's fresh values over the file.
    bool ProgressLoaded() const { return sceneFrames_ >= 2; }

    // Background and termination reach SDL on the system's thread on a phone; watching for them
    // there (under the engine lock the frame loop holds while it ticks) saves before the system
    // may stop the process.
    void InstallEventWatch();
    std::recursive_mutex& engineLock() { return lock_; }

  private:
    static int Watch(void* self, SDL_Event* e);

    engine::Engine& engine_;
    int sceneFrames_ = 0;
    bool watching_ = false;
    bool quit_ = false;
    std::recursive_mutex lock_;
};

}  // namespace app
