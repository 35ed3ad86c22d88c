// The autoplayer: plays as a sensible player would, through the same pointer input a player
// gives. It taps the field while enemies stand in the attack box, buys what it can afford in the
// shop (healing when low), enters every gate it is offered, resurrects what it can afford when a
// gate run ends, fills the summon slots with its strongest kinds and claims finished goals.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/scene.h"

class InfiniteSpawner;
class ObjectiveManager;
class PlayerController;
class UIManager;

namespace content {

// The first active component of class T in a scene, as Scene::FindFirst finds it, kept from one
// frame to the next. The one found stays the first while it lives and stays active, provided it
// was the first of its class at all (no inactive one before it): later objects join the scene
// after it, and the classes watched are added where their objects are made. Otherwise, or once
// it goes, the scene is searched again.
template <class T>
class FirstOf {
  public:
    T* Get(engine::Scene& scene) {
        if (T* t = found_.get(); t && first_ && t->gameObject().activeInHierarchy() && &t->scene() == &scene)
            return t;
        T* t = scene.FindFirst<T>();
        found_ = t;
        first_ = t && scene.FindFirst<T>(true) == t;
        return t;
    }

  private:
    engine::Ref<T> found_;
    bool first_ = false;  // found_ was the first of its class, active or not
};

struct AutoplayerOptions {
    bool continueGame = false;  // press Continue instead of New Game
    double tapInterval = 0.12;  // seconds of game time between strikes while enemies are in reach
    // Progress lines (one per infinite wave and per gate event); empty: silent.
    std::function<void(const std::string&)> progress;
};

class Autoplayer {
  public:
    explicit Autoplayer(engine::Engine& engine, AutoplayerOptions options = {});

    // The pointer input for the next frame.
    engine::FrameInput NextInput();

    int deaths() const { return deaths_; }
    int uiTaps() const { return uiTaps_; }
    int fieldTaps() const { return fieldTaps_; }

  private:
    struct Step {
        Step(std::string p, float d = 0.3f, std::function<engine::GameObject*()> f = {})
            : path(std::move(p)), delay(d), find(std::move(f)) {}
        std::string path;  // "Panel/Child/Button": the first name is found anywhere in the scene
        float delay = 0.3f;
        std::function<engine::GameObject*()> find = nullptr;  // instead of a path, when the target moves
    };
    // What Observe found of the scene this frame, for the planning that follows it in the same
    // NextInput (nothing of the scene runs in between, so the look-ups need not be repeated).
    struct Seen {
        UIManager* ui = nullptr;
        InfiniteSpawner* spawner = nullptr;
        bool gateMenu = false;   // the run screen's gate offer is shown
        bool deathMenu = false;  // its death screen is shown
    };
    Seen Observe();
    // What happens seldom is kept out of the path taken after every frame: a new scene, and the
    // progress lines (put together only when someone listens).
    [[gnu::cold, gnu::noinline]] void NewScene(const engine::Scene& s);
    [[gnu::cold, gnu::noinline]] void SayWave(int wave) const;
    [[gnu::cold, gnu::noinline]] void SayCount(std::string_view what, long long count,
                                               std::string_view tail = {},
                                               std::string_view tailEnd = {}) const;
    void PlanStartScreen();
    bool PlanGameScene(const Seen& seen);
    bool PlanShop(const Seen& seen);
    bool PlanSummons(const Seen& seen);
    bool PlanObjectives();
    bool PlanGateEnd();
    engine::FrameInput TapObject(engine::GameObject* o, bool* ok);
    engine::FrameInput TapField();
    engine::GameObject* Resolve(const std::string& path) const { return Resolve(path, resolved_[path]); }
    // The same through the object found for the path last time, kept in `known`.
    engine::GameObject* Resolve(std::string_view path, engine::Ref<engine::GameObject>& known) const;
    engine::GameObject* Find(engine::Scene& scene, std::string_view path) const;
    bool Shown(const std::string& path) const { return Shown(path, resolved_[path]); }
    bool Shown(std::string_view path, engine::Ref<engine::GameObject>& known) const;
    // Shown for a path of one name: the object known for it still stands there while it has the
    // name, so that is all that is compared.
    bool ShownNamed(std::string_view name, engine::Ref<engine::GameObject>& known) const;
    void Say(const std::string& line) const;

    engine::Engine& engine_;
    AutoplayerOptions options_;
    std::deque<Step> plan_;
    // What each path named when last looked up (the scene's objects are not searched every frame).
    mutable std::unordered_map<std::string, engine::Ref<engine::GameObject>> resolved_;
    // The same for the dialog asked after every frame, kept apart so no path is hashed for it.
    mutable engine::Ref<engine::GameObject> confirmDialog_;
    // The scene's objects watched after every frame.
    FirstOf<InfiniteSpawner> spawner_;
    FirstOf<UIManager> ui_;
    FirstOf<PlayerController> player_;
    FirstOf<ObjectiveManager> objectives_;
    double nextUiTime_ = 0;
    double nextFieldTap_ = 0;
    double nextShopCheck_ = 0;
    double nextGoalCheck_ = 0;
    double nextSummonCheck_ = 0;
    std::string scene_;
    // An object of the scene whose name scene_ holds: while it lives and stands in the active
    // scene, that is still the same scene and the names need not be compared (a scene's objects go
    // with it, so a later scene made where an earlier one stood never passes for it).
    engine::Ref<const engine::GameObject> sceneMark_;
    bool onStartScreen_ = false;  // scene_ is the start screen
    int lastWave_ = -1;
    int lastGateWave_ = -1;
    bool gateMenuSeen_ = false;
    bool deathShown_ = false;
    bool resurrectionDone_ = false;
    int deaths_ = 0;
    int uiTaps_ = 0;
    int fieldTaps_ = 0;
};

}  // namespace content
