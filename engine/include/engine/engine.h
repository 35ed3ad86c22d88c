// The engine: scene registry, the one clock, services and the frame loop that every host (window,
// headless runner, tests) drives with Tick.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/scene.h"
#include "engine/services.h"

namespace engine {

// The one clock. Scaled values stand still at time scale 0.
struct Time {
    float timeScale = 1;  // global; survives scene loads
    float deltaTime = 0;  // scaled frame time (fixed step length inside fixed steps)
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;  // fixed step length
    double time = 0;               // scaled seconds since the engine began
    double unscaledTime = 0;
    double fixedAccumulator = 0;
    float maxFrameTime = 0.25f;  // a hitch (phone back from background) is clamped to this
    int maxFixedStepsPerFrame = 8;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

class Renderer {
  public:
    virtual ~Renderer() = default;
    // Draws the scene; it first runs scene.PrepareToDraw(), so that what only the picture needs is
    // up to date.
    virtual void Render(Scene& scene) = 0;
};

struct SceneInfo {
    std::string name;
    int buildIndex;
    std::function<void(Scene&)> builder;
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine whose frame is running on this thread (or the one most recently made on it).
    static Engine* Current();
    void MakeCurrent();

    // ---- scenes ----
    void RegisterScene(std::string name, int buildIndex, std::function<void(Scene&)> builder);
    bool CanLoadScene(std::string_view name) const;
    bool CanLoadScene(int buildIndex) const;
    // The switch takes effect at the start of the next frame. An unknown scene logs an error.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    // Builds and starts a scene now (host start-up and tests). Unknown names return nullptr.
    Scene* LoadSceneNow(std::string_view name);
    // Builds a scene from an ad-hoc builder now (tests): created hooks, then started hooks.
    Scene& LoadSceneNow(const std::string& name, int buildIndex, const std::function<void(Scene&)>& builder);
    Scene* activeScene() const { return scene_.get(); }
    std::string ActiveSceneName() const { return scene_ ? scene_->name() : std::string(); }
    bool SceneSwitchPending() const { return pending_.has_value(); }
    const std::vector<SceneInfo>& Scenes() const { return scenes_; }

    // ---- the frame ----
    // One frame: scene switch, starts, fixed steps, the UI pass (pointer events), frame hooks,
    // routines, animation, after-frame hooks, render, destruction. frameSeconds is real time since
    // the last frame. A scene built during a fixed step (LoadSceneNow) takes the rest of the frame.
    void Tick(float frameSeconds, const FrameInput& input = {});

    // Calls every component's quit hook (the profile saves) and marks the application as ending.
    void Quit();
    bool QuitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }  // the game's quit button; the host then calls Quit

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    float DeltaTime() const { return time_.inFixedStep ? time_.fixedDeltaTime : time_.deltaTime; }
    const FrameInput& input() const { return input_; }
    Random& random() { return random_; }

    // Screen size in pixels (the host sets it; headless uses the canvas's reference size).
    Vec2 screenSize{1080, 1920};
    // Bands along the screen's top and bottom edges, in pixels, that controls and the HUD keep
    // clear of: a phone's status bar and camera cut-out above, its gesture bar below (the host sets
    // them; none by default).
    struct Insets {
        float top = 0, bottom = 0;
    };
    Insets safeArea;
    // Asks for the layout hooks in the next frame, for a change the frame does not see by itself (an
    // object moved under another parent). A change of screenSize, safeArea or a canvas's fit is seen
    // without it.
    void LayoutChanged() { layoutChanged_ = true; }

    // ---- services (never null; defaults are headless ones) ----
    Storage& storage() { return *storage_; }
    Preferences& preferences() { return *preferences_; }
    Device& device() { return *device_; }
    AudioBackend* audio() { return audio_; }
    void SetStorage(std::unique_ptr<Storage> s) { storage_ = std::move(s); }
    void SetPreferences(std::unique_ptr<Preferences> p) { preferences_ = std::move(p); }
    void SetDevice(std::unique_ptr<Device> d) { device_ = std::move(d); }
    void SetAudio(AudioBackend* a) { audio_ = a; }
    void SetRenderer(Renderer* r) { renderer_ = r; }

    // One object of type T for the life of this engine, made on first use: state a layer above
    // keeps for the whole run, across scene loads (the save file's guard).
    template <class T>
    T& RunState() {
        auto& slot = runState_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Whether this frame's pointer is over a UI element (set by the UI pass before the frame hooks).
    bool pointerOverUI = false;

  private:
    void RunFrame(float frameSeconds, const FrameInput& input);
    bool ApplyPendingSwitch();  // whether it replaced a scene
    // oldGoesFirst: the old scene goes before the new one is built, also while a frame runs (at
    // the frame's start, where nothing of it is running).
    Scene& BuildScene(const std::string& name, int index, const std::function<void(Scene&)>& builder,
                      bool oldGoesFirst = false);
    // Whether the screen or the safe area changed, or a change was asked for, since the last call.
    bool TakeLayoutChange();

    std::vector<SceneInfo> scenes_;
    std::unique_ptr<Scene> scene_;
    // A scene replaced while a frame runs on it goes when that frame ends.
    std::unique_ptr<Scene> retired_;
    bool ticking_ = false;
    std::optional<int> pending_;  // index into scenes_
    Time time_;
    FrameInput input_;
    Random random_;
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<Device> device_;
    AudioBackend* audio_ = nullptr;
    Renderer* renderer_ = nullptr;
    bool quitRequested_ = false;
    // The screen and safe area the layout hooks last ran for, and whether they were asked for.
    Vec2 laidScreen_{0, 0};
    Insets laidSafe_;
    bool layoutChanged_ = false;
    std::unordered_map<std::type_index, std::shared_ptr<void>> runState_;
};

}  // namespace engine
