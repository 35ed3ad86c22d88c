// A scene owns its objects, their routines and delayed calls, and answers the game's look-ups:
// the single instance of a component class, objects by name and by tag.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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
        T* found = nullptr;
        Visit(QueryFor(detail::TypeSlot<T>(), &detail::IsA<T>), includeInactive, [&](Component* c) {
            found = detail::As<T>(c);
            return true;
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEach<T>([&](T* t) { out.push_back(t); }, includeInactive);
        return out;
    }
    // Calls fn for every component of class T in scene order, as FindAll would list them. fn must
    // not add components or destroy objects.
    template <class T, class Fn>
    void ForEach(Fn&& fn, bool includeInactive = false) const {
        Visit(QueryFor(detail::TypeSlot<T>(), &detail::IsA<T>), includeInactive, [&](Component* c) {
            fn(detail::As<T>(c));
            return false;
        });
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

  private:
    // The frame loop, the life cycle and the routines belong to the engine: the engine, objects,
    // components and animators reach them, game code does not.
    friend class Engine;
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class Animator;
    friend class Routine;

    // ---- the engine's frame loop ----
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
    void Register(Component& c);  // joins its class's list and the lists of the hooks it has
    void OnComponentAttached(Component& c);
    void QueueStart(Component& c);
    std::shared_ptr<const bool> RoutineDoneFlag(RoutineHandle h) const;
    void OnActivationChanged(GameObject& root, bool nowActive);
    void RegisterAnimator(Animator& a);

    // Every live component of one class, in scene order: by object (creation order, which is the
    // order of objects_), then by place on the object.
    struct ClassList {
        std::vector<Component*> members;
        bool present = false;  // a component of the class has joined this scene
        bool dirty = false;    // holds components of objects being destroyed
    };
    // For a class that is looked up: the class lists whose components are of it (itself and its
    // subclasses), decided by one member of each as the classes appear.
    struct Query {
        std::vector<uint32_t> lists;
        std::vector<uint32_t> undecided;  // classes seen while they had no member
        size_t examined = 0;              // of presentClasses_
    };
    using Matcher = detail::ClassTest;
    friend bool detail::SceneClassIs(const Scene&, const Component&, uint32_t, detail::ClassTest);
    bool ClassIs(const Component& c, uint32_t slot, Matcher isA) const;
    static bool Before(const Component* a, const Component* b) { return a->order_ < b->order_; }
    static void InsertInOrder(std::vector<Component*>& list, Component* c);
    const Query& QueryFor(uint32_t slot, Matcher isA) const;
    // Calls fn(Component*) over the query's components in scene order until it returns true.
    template <class Fn>
    void Visit(const Query& q, bool includeInactive, Fn&& fn) const;
    void RunHook(int hook, void (Component::*call)());
    void DropDestroyedFromLists();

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
    std::vector<Ref<Animator>> animatorPass_;  // the animators of the current pass
    bool anyDestroyPending_ = false;
    std::unique_ptr<PhysicsWorld> physics_;

    std::vector<ClassList> classes_;                       // by class number
    std::vector<uint32_t> presentClasses_;                 // class numbers in order of first appearance
    mutable std::vector<std::unique_ptr<Query>> queries_;  // by the looked-up class's number
    std::vector<Component*> hookLists_[3];                 // fixed step, frame, after frame; scene order
    bool hookListsDirty_ = false;
    std::vector<Component*> phase_;  // the current phase's components
    mutable std::vector<std::vector<uint8_t>>
        verdicts_;  // [looked-up class][class]: 0 not yet, 1 is, 2 is not
};

template <class Fn>
void Scene::Visit(const Query& q, bool includeInactive, Fn&& fn) const {
    auto wanted = [&](Component* c) { return includeInactive || c->gameObject().activeInHierarchy(); };
    const size_t k = q.lists.size();
    if (k == 1) {
        for (Component* c : classes_[q.lists[0]].members)
            if (wanted(c) && fn(c)) return;
        return;
    }
    if (k == 0) return;
    // Several classes: merge their lists by scene order.
    constexpr size_t kInline = 16;
    size_t inlinePos[kInline] = {};
    std::vector<size_t> heapPos;
    size_t* pos = inlinePos;
    if (k > kInline) {
        heapPos.assign(k, 0);
        pos = heapPos.data();
    }
    for (;;) {
        // The list whose head comes first, and the head that comes after it.
        Component* first = nullptr;
        Component* second = nullptr;
        size_t from = 0;
        for (size_t i = 0; i < k; ++i) {
            const auto& m = classes_[q.lists[i]].members;
            if (pos[i] >= m.size()) continue;
            Component* head = m[pos[i]];
            if (!first || Before(head, first)) {
                second = first;
                first = head;
                from = i;
            } else if (!second || Before(head, second)) {
                second = head;
            }
        }
        if (!first) return;
        // Components of one class usually come in runs: take the run up to the other head.
        const auto& m = classes_[q.lists[from]].members;
        size_t& p = pos[from];
        do {
            Component* c = m[p++];
            if (wanted(c) && fn(c)) return;
        } while (p < m.size() && (!second || Before(m[p], second)));
    }
}

}  // namespace engine
