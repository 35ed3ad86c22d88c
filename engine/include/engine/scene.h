// A scene owns its objects, their routines and delayed calls, and answers the game's look-ups:
// the single instance of a component class, objects by name and by tag.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class Engine;
class PhysicsWorld;
class Animator;
class Camera;

// A stored object tree that can be instantiated any number of times. An empty template is a legal
// value; every caller tests it before use.
class Template {
  public:
    using Builder = std::function<void(GameObject& root)>;
    Template() = default;
    Template(std::string name, Builder builder)
        : name_(std::move(name)), builder_(std::make_shared<Builder>(std::move(builder))) {}
    explicit operator bool() const { return builder_ != nullptr; }
    const std::string& name() const { return name_; }
    void Build(GameObject& root) const { (*builder_)(root); }

  private:
    std::string name_;
    std::shared_ptr<const Builder> builder_;
};

class Scene {
  public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Engine& engine() const { return engine_; }

    // Creates an empty object (under `parent` when given, at its local origin).
    GameObject& CreateObject(std::string objectName, GameObject* parent = nullptr);
    // Builds the template's tree, places it and runs its created hooks. Returns nullptr for an
    // empty template. With a parent the position and rotation are still world values.
    GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent = nullptr);
    // Places the tree where its builder put it (under `parent` when given).
    GameObject* Instantiate(const Template& t, GameObject* parent = nullptr);

    // The object and its children go at the end of the frame (or once `delaySeconds` of scaled
    // time have passed). Destroying twice is harmless.
    void Destroy(GameObject* object, float delaySeconds = 0);

    // --- look-ups (active objects only unless said otherwise; pending destruction still found) ---
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (!includeInactive && !o->activeInHierarchy()) continue;
            for (auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (!includeInactive && !o->activeInHierarchy()) continue;
            for (auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    GameObject* FindByName(std::string_view objectName, bool includeInactive = false) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    // The first enabled camera marked as main, or nullptr.
    Camera* mainCamera() const;

    // Every object in creation order (tests, renderers).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> RootObjects() const;

    PhysicsWorld& physics() { return *physics_; }

    // ---- used by the engine's frame loop ----
    void RunCreatedHooks();  // pending created hooks of active objects
    void StartPending();     // pending started hooks
    void RunFixedStep(float dt);
    void RunFrameHooks();
    void RunRoutines();
    void RunAnimators(float dt);
    void RunAfterFrameHooks();
    void FlushDestroyed();
    void NotifyQuit();
    // Builder scope: created hooks wait until the outermost build finishes.
    void BeginBuild() { ++building_; }
    void EndBuild();

    // ---- routines (called by Component) ----
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle h);
    void StopRoutinesOf(const Component& owner);
    bool IsRunning(RoutineHandle h) const;
    void ScheduleCall(Component& owner, std::string opName, float seconds);
    void CancelCallsOf(const Component& owner);

    uint64_t NextId() { return ++lastId_; }
    void OnComponentAttached(Component& c);
    void QueueStart(Component& c);
    std::shared_ptr<const bool> RoutineDoneFlag(RoutineHandle h) const;
    void OnActivationChanged(GameObject& root, bool nowActive);
    void RegisterAnimator(Animator& a);

  private:
    struct RoutineEntry;
    struct DelayedCall {
        Ref<Component> owner;
        std::string op;
        double target;
        uint64_t setFrame;
    };
    struct DelayedDestroy {
        Ref<GameObject> object;
        double target;
    };

    void DestroyNow(GameObject* o);
    void CollectSubtree(GameObject* o, std::vector<GameObject*>& out);
    void ResumeEntry(RoutineEntry& e);
    void SweepRoutines();

    Engine& engine_;
    std::string name_;
    int buildIndex_;
    int building_ = 0;
    uint64_t lastId_ = 0;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Ref<Component>> pendingCreate_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<DelayedCall> calls_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Ref<Animator>> animators_;
    bool anyDestroyPending_ = false;
    std::unique_ptr<PhysicsWorld> physics_;
};

}  // namespace engine
