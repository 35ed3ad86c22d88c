// The game in a window, whatever drives its frames: the window and its renderer, sound, haptics,
// the engine with the game's scenes, the pointer and the autoplayer. A platform's loop (the
// desktop's blocking loop, the browser page's per-frame callback) opens one, feeds it SDL's
// events and calls Step once a frame with the time that passed. The game itself moves in whole
// frames of 1/60 s (engine::FrameClock), so it is the same game a replay of it plays; it is
// recorded as it is played (`--record FILE`, else the data folder's ring of last games).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "app/AppLifecycle.h"
#include "app/GameSetup.h"
#include "app/LaunchOptions.h"
#include "app/PointerInput.h"
#include "app/SceneRenderer.h"
#include "app/SdlAudio.h"
#include "content/PlaySession.h"
#include "content/ReplayRecorder.h"
#include "engine/engine.h"
#include "engine/frameclock.h"

namespace app {

class GameSession {
  public:
    // Opens the window (video already started), its renderer and sound, and sets the game up over
    // `dataDir`. `setUp` runs after the game's services are in place and before the first scene
    // loads (a platform may wrap the storage there). nullptr with the reason in *error.
    using SetUpHook = std::function<void(engine::Engine&)>;
    static std::unique_ptr<GameSession> Open(const LaunchOptions& options, const std::string& dataDir,
                                             bool mouseArrivesAsTouch, std::string* error,
                                             const SetUpHook& setUp = {});
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // One event from SDL's queue (window changes, pointer, keys). Quit and app-foreground events
    // are the loop's own business and are ignored here.
    void Handle(const SDL_Event& e);
    // `dt` seconds of real time passed: the size of the drawable, then each frame now due with its
    // input (the player's hand wins over the autoplayer's), under the engine lock. Answers the
    // frames played (0: nothing new to present).
    int Step(double dt);
    void Present() { SDL_RenderPresent(renderer_); }
    // The app comes back from the background: the time away is not played.
    void Resume() { clock_.Reset(); }
    // Seconds until the next frame is due.
    double UntilNextFrame() const { return clock_.UntilNext(); }
    // The application ends: every quit hook runs (the profile saves), the recording is closed with
    // the results line, which is answered.
    std::string Quit();
    // Where the game is recorded (empty: nowhere).
    std::string replayPath() const { return recorder_ ? recorder_->path() : std::string(); }
    bool QuitRequested() const;
    // Focus lost or the page hidden: a held pointer is dropped and the game saves and pauses.
    void OnFocusLost();
    void OnEnterBackground();

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    bool vsync() const { return vsync_; }
    // Which renderer draws the window, and why when it is not the first choice.
    const std::string& rendererDescription() const { return rendererDescription_; }
    engine::Engine& engine() { return *engine_; }
    AppLifecycle& lifecycle() { return *life_; }
    SdlAudio* audio() const { return audio_.get(); }

  private:
    GameSession() = default;
    void UpdateScreen();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
    std::string rendererDescription_;
    std::unique_ptr<SdlAudio> audio_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<content::PlaySession> play_;
    std::unique_ptr<content::ReplayRecorder> recorder_;
    engine::FrameClock clock_;
    std::string results_;
    std::unique_ptr<SceneRenderer> sceneRenderer_;
    std::unique_ptr<PointerInput> input_;
    std::unique_ptr<AppLifecycle> life_;
    Autoplayer bot_;
};

}  // namespace app
