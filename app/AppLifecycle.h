// What the window does at the edges of play. Closing the window is the application's quit (every
// quit hook runs: the profile saves). Going to the background on a phone saves and pauses the
// run, because the system may kill a backgrounded app with no quit notice at all; losing focus on
// a desktop pauses it. A player coming back finds the run paused, not lost. The back key (Escape)
// is no business of the window's: it reaches the game with the frame's input.
#pragma once

#include <SDL.h>

#include <functional>
#include <mutex>

#include "engine/engine.h"

namespace app {

class AppLifecycle {
  public:
    explicit AppLifecycle(engine::Engine& engine);
    ~AppLifecycle();
    AppLifecycle(const AppLifecycle&) = delete;
    AppLifecycle& operator=(const AppLifecycle&) = delete;

    // Pauses the run if there is one to pause; true if it did. Defaults to PauseRunScreen.
    std::function<bool(engine::Engine&)> pause;
    // Writes the player's progress. Defaults to SaveProfile.
    std::function<void(engine::Engine&)> save;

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

    // The run screen's pause: the scene's UIManager, unless already paused, frozen by its death
    // screen, or in the start screen where there is no run.
    static bool PauseRunScreen(engine::Engine& engine);
    // The scene's profile store writes the record.
    static void SaveProfile(engine::Engine& engine);

  private:
    static int Watch(void* self, SDL_Event* e);

    engine::Engine& engine_;
    int sceneFrames_ = 0;
    bool watching_ = false;
    bool quit_ = false;
    std::recursive_mutex lock_;
};

}  // namespace app
