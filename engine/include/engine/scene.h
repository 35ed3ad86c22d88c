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
    // The answer is remembered until a change could alter it, so asking every frame costs little.
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        Component* found = FirstOf(detail::TypeSlot<T>(), &detail::IsA<T>, includeInactive);
        return found ? detail::As<T>(found) : nullptr;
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
        auto call = [&fn](Component* c) { fn(detail::As<T>(c)); };
        VisitClass(
            detail::TypeSlot<T>(), &detail::IsA<T>, includeInactive,
            [](void* context, Component* c) {
                (*static_cast<decltype(call)*>(context))(c);
                return false;
            },
            &call);
    }
    GameObject* FindByName(std::string_view objectName, bool includeInactive = false) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    // The first enabled camera marked as main, or nullptr.
    Camera* mainCamera() const;

    // Every object in creation order (tests, renderers).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> RootObjects() const;

    // Runs the before-draw hooks of the components taking part; every renderer calls it as it
    // begins to draw the scene.
    void PrepareToDraw();

    // The scene's contact pass (the engine's own: its interface is not part of the game's).
    PhysicsWorld& physics();

  private:
    // The frame loop, the life cycle and the routines belong to the engine: the engine, objects,
    // components and animators reach them, game code does not.
    friend class Engine;
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class Animator;
    friend class Routine;
    friend class Tag;
    friend struct SceneBookAccess;  // the engine's own passes (engine/src/scene_book.h)

    // ---- the engine's frame loop ----
    void RunCreatedHooks();  // pending created hooks of active objects
    void StartPending();     // pending started hooks
    void RunFixedStep(float dt);
    void RunLayoutHooks();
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
    void CreateNow(Component& c);
    void QueueStart(Component& c);
    void OnActivationChanged(GameObject& root, bool nowActive);
    void RegisterAnimator(Animator& a);
    void ForgetAnimator(const Animator& a);  // it is going: its place in the pass is emptied
    void AddTagged(GameObject& o);           // the object was given a tag
    void DropTagged(GameObject& o);          // the object's tag is about to change

    // The frame loop's bookkeeping: the per-class and per-hook lists, routines, delayed calls and
    // destructions, the physics world (engine/src/scene_book.h).
    struct Book;
    struct Query;
    struct TagList;
    struct RoutineEntry;
    TagList* TagListOf(std::string_view tag) const;  // nullptr for a tag never given
    using Matcher = detail::ClassTest;
    friend bool detail::SceneClassIs(const Scene&, const Component&, uint32_t, detail::ClassTest);
    bool ClassIs(const Component& c, uint32_t slot, Matcher isA) const;
    static bool Before(const Component* a, const Component* b) { return a->order_ < b->order_; }
    // The per-class and per-hook lists: their room comes from the engine's block pool, so a scene's
    // build takes it from the blocks the scene before it gave back.
    using ComponentPtrs = std::vector<Component*, detail::ListAllocator<Component*>>;
    static void InsertInOrder(ComponentPtrs& list, Component* c);
    const Query& QueryFor(uint32_t slot, Matcher isA) const;
    const Query& RefreshQuery(uint32_t slot, Matcher isA) const;  // decides the classes come since
    // Calls visit(context, component) over the components of the class in scene order until it
    // returns true.
    using Visitor = bool (*)(void* context, Component* c);
    void VisitClass(uint32_t slot, Matcher isA, bool includeInactive, Visitor visit, void* context) const;
    // VisitClass over the lists of several classes (a class with subclasses).
    void VisitMerged(const Query& q, bool includeInactive, Visitor visit, void* context) const;
    // FindFirst's answers, by the looked-up class's number; [0] counts active objects only, [1]
    // inactive ones too. An answer stands until a component that comes before it in scene order
    // joins one of the class's lists (Register), the component found goes (FlushDestroyed), or,
    // for [0], any object is activated or deactivated (activationStamp_). Kept here, not in the
    // book, so that asking is in line.
    struct FirstAnswer {
        Matcher isA = nullptr;  // the looked-up class's test, set when it is first asked for
        Component* found[2] = {};
        bool known[2] = {};
        uint64_t activeStamp = 0;  // activationStamp_ when found[0] was found
    };
    // FindFirst's answer: the first component of the class in scene order, as remembered while
    // nothing that could change it has happened since.
    Component* FirstOf(uint32_t slot, Matcher isA, bool includeInactive) const {
        if (slot < firsts_.size()) {
            const FirstAnswer& a = firsts_[slot];
            const int k = includeInactive ? 1 : 0;
            if (a.known[k] && (includeInactive || a.activeStamp == activationStamp_)) return a.found[k];
        }
        return FindFirstAfresh(slot, isA, includeInactive);
    }
    Component* FindFirstAfresh(uint32_t slot, Matcher isA, bool includeInactive) const;
    // The looked-up classes (of Book::firstsAsked) the component's class is of, brought up to date.
    const std::vector<uint32_t>& AskedClassesOf(const Component& c);
    // The remembered first answers a new component of the class may come before.
    void ForgetFirstsBefore(const Component& c);
    // An object was activated or deactivated: a first active component may have come or gone, and
    // the phases of the hooks its components have (`hooks`, detail::Hook bits) may have changed.
    void ActivationChanged(uint8_t hooks);
    // Runs the hook (0 fixed step, 1 frame, 2 after frame, 3 before draw, 4 layout) of every
    // component taking part.
    template <int Hook>
    void RunHook();
    // Something a hook's phase list depends on changed for components with `hooks` (detail::Hook
    // bits): one was started or enabled or disabled, or its object was activated, deactivated,
    // marked for destruction or removed. Counted by hook: a tap effect that starts or goes leaves
    // the phases of hooks it lacks as they were.
    void LiveChanged(uint8_t hooks) {
        for (size_t h = 0; h < std::size(liveStamps_); ++h)
            if (hooks & (1u << h)) ++liveStamps_[h];
    }
    void DropDestroyedFromLists();
    void DestroyDelayedDue();  // the delayed destructions whose time has come
    void RemoveDestroyed();    // the objects marked since the last flush, and their children

    void DestroyNow(GameObject* o);
    // Ends the objects in their order, every link to one gone before cut as each goes: it lets its
    // children go and leaves a parent that comes after it.
    static void EndObjects(std::vector<std::unique_ptr<GameObject>>& objects);
    void CollectSubtree(GameObject* o, std::vector<GameObject*>& out);
    void ResumeEntry(RoutineEntry& e);
    void SweepRoutines();

    Engine& engine_;
    std::string name_;
    int buildIndex_;
    int building_ = 0;
    uint64_t lastId_ = 0;
    uint64_t liveStamps_[5] = {1, 1, 1, 1, 1};  // by hook, counts LiveChanged
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::unique_ptr<Book> book_;
    mutable std::vector<FirstAnswer> firsts_;
    uint64_t activationStamp_ = 1;  // counts ActivationChanged
};

}  // namespace engine
