#include "engine/engine.h"

#include <algorithm>

#include "engine/log.h"
#include "ui_pass.h"

namespace engine {

namespace {
// Per thread: games on several threads each have their own engine running.
thread_local Engine* gCurrent = nullptr;
}  // namespace

Engine::Engine()
    : storage_(std::make_unique<MemoryStorage>()),
      preferences_(std::make_unique<MemoryPreferences>()),
      device_(std::make_unique<Device>()) {
    gCurrent = this;
}

Engine::~Engine() {
    gCurrent = this;  // components' destructors may still ask for the engine
    scene_.reset();
    if (gCurrent == this) gCurrent = nullptr;
}

Engine* Engine::Current() {
    return gCurrent;
}
void Engine::MakeCurrent() {
    gCurrent = this;
}

void Engine::RegisterScene(std::string name, int buildIndex, std::function<void(Scene&)> builder) {
    scenes_.push_back({std::move(name), buildIndex, std::move(builder)});
}

bool Engine::CanLoadScene(std::string_view name) const {
    return std::any_of(scenes_.begin(), scenes_.end(), [&](const SceneInfo& s) { return s.name == name; });
}

bool Engine::CanLoadScene(int buildIndex) const {
    return std::any_of(scenes_.begin(), scenes_.end(),
                       [&](const SceneInfo& s) { return s.buildIndex == buildIndex; });
}

void Engine::LoadScene(std::string_view name) {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) {
            pending_ = static_cast<int>(i);
            return;
        }
    Log::Error("Scene \"" + std::string(name) + "\" cannot be loaded: no scene of that name is registered");
}

void Engine::LoadScene(int buildIndex) {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].buildIndex == buildIndex) {
            pending_ = static_cast<int>(i);
            return;
        }
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " cannot be loaded: no scene of that index is registered");
}

Scene& Engine::BuildScene(const std::string& name, int index, const std::function<void(Scene&)>& builder,
                          bool oldGoesFirst) {
    MakeCurrent();
    if (ticking_ && !oldGoesFirst) {
        retired_ = std::move(scene_);  // its frame is still running: it goes when the frame ends
        scene_ = std::make_unique<Scene>(*this, name, index);
    } else if (oldGoesFirst && scene_) {
        // Made while the old scene still stands, so it never has the old one's address: what tells
        // scenes apart by address (the renderer's effect clocks) sees a new scene, as it does one
        // built while the old is retired.
        auto next = std::make_unique<Scene>(*this, name, index);
        scene_.reset();  // the old scene's objects go first
        scene_ = std::move(next);
    } else {
        scene_.reset();  // the old scene's objects go first
        scene_ = std::make_unique<Scene>(*this, name, index);
    }
    Scene& s = *scene_;
    s.BeginBuild();
    if (builder) builder(s);
    s.EndBuild();      // every created hook, in creation order
    s.StartPending();  // then every started hook
    return s;
}

Scene* Engine::LoadSceneNow(std::string_view name) {
    for (auto& info : scenes_)
        if (info.name == name) {
            pending_.reset();
            auto builder = info.builder;  // keep alive across the rebuild
            return &BuildScene(info.name, info.buildIndex, builder);
        }
    Log::Error("Scene \"" + std::string(name) + "\" cannot be loaded: no scene of that name is registered");
    return nullptr;
}

Scene& Engine::LoadSceneNow(const std::string& name, int buildIndex,
                            const std::function<void(Scene&)>& builder) {
    pending_.reset();
    return BuildScene(name, buildIndex, builder);
}

bool Engine::ApplyPendingSwitch() {
    if (!pending_) return false;
    int idx = *pending_;
    pending_.reset();
    SceneInfo info = scenes_[static_cast<size_t>(idx)];
    const bool replaces = scene_ != nullptr;
    // Nothing of the old scene is running as a frame begins, so it goes before the new one is built
    // rather than when the frame ends: the new scene is then made in the memory the old one leaves,
    // still at hand, not in blocks given back a scene earlier and long out of the caches.
    BuildScene(info.name, info.buildIndex, info.builder, true);
    return replaces;
}

void Engine::Tick(float frameSeconds, const FrameInput& input) {
    MakeCurrent();
    // Also when a hook throws out of the frame.
    struct FrameScope {
        Engine& engine;
        ~FrameScope() {
            engine.ticking_ = false;
            engine.retired_.reset();
        }
    } scope{*this};
    ticking_ = true;
    RunFrame(frameSeconds, input);
}

void Engine::RunFrame(float frameSeconds, const FrameInput& input) {
    // The one clock: clamp a hitch, apply the time scale.
    float real = std::clamp(frameSeconds, 0.0f, time_.maxFrameTime);
    time_.unscaledDeltaTime = real;
    time_.deltaTime = real * time_.timeScale;
    time_.unscaledTime += real;
    time_.time += time_.deltaTime;
    time_.fixedAccumulator += time_.deltaTime;
    ++time_.frameCount;
    input_ = input;

    // 1. A requested scene switch (waits begun while it starts count from this frame).
    const bool switched = ApplyPendingSwitch();
    if (!scene_) return;
    // The canvases take the screen's shape, so the frame's layout, hit tests and drawing agree.
    bool refit = ui::FitCanvases(*scene_, screenSize);

    // 2. Starts of everything created since the last frame.
    scene_->StartPending();

    // 3. Fixed steps from the accumulator.
    int steps = 0;
    const double fixed = time_.fixedDeltaTime;
    while (time_.fixedAccumulator + 1e-9 >= fixed && steps < time_.maxFixedStepsPerFrame) {
        Scene& stepping = *scene_;
        time_.inFixedStep = true;
        stepping.RunFixedStep(time_.fixedDeltaTime);
        time_.inFixedStep = false;
        time_.fixedAccumulator -= fixed;
        ++steps;
        if (scene_.get() != &stepping) break;  // a new scene was built: it takes the rest of the frame
    }
    if (steps == time_.maxFixedStepsPerFrame && time_.fixedAccumulator >= fixed) time_.fixedAccumulator = 0;
    if (!scene_) return;
    Scene& s = *scene_;
    if (switched || retired_) refit = ui::FitCanvases(s, screenSize);  // a scene built during this frame

    // 4. What is laid out from the screen's shape follows a change of it, then pointer events, then
    // every frame hook.
    if (TakeLayoutChange() || refit) s.RunLayoutHooks();
    ui::ProcessPointer(*this, s);
    s.RunFrameHooks();

    // 5. Routines and delayed calls whose wait is over.
    s.RunRoutines();

    // Animation advances after the routines.
    s.RunAnimators(time_.deltaTime);

    // 6. After-frame hooks.
    s.RunAfterFrameHooks();

    // 7. The front end renders.
    if (renderer_) renderer_->Render(s);

    // 8. Destroyed objects go.
    s.FlushDestroyed();
}

bool Engine::TakeLayoutChange() {
    const bool changed = layoutChanged_ || !(screenSize == laidScreen_) || safeArea.top != laidSafe_.top ||
                         safeArea.bottom != laidSafe_.bottom;
    laidScreen_ = screenSize;
    laidSafe_ = safeArea;
    layoutChanged_ = false;
    return changed;
}

void Engine::Quit() {
    MakeCurrent();
    quitRequested_ = true;
    if (scene_) scene_->NotifyQuit();
}

}  // namespace engine
