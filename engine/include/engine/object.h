// Scene objects, their transforms and the component base class every game behaviour derives from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace engine {

class Collider;
class Component;
class Engine;
class GameObject;
class Scene;

namespace detail {
// A small number for every component class, handed out the first time the class is used; the
// scenes index their per-class lists by it.
uint32_t NewTypeSlot();
uint32_t TypeSlotCount();  // the numbers handed out so far
template <class T>
uint32_t TypeSlot() {
    static const uint32_t slot = NewTypeSlot();
    return slot;
}

// The frame-loop hooks a class overrides: only those components take part in that phase.
enum Hook : uint8_t {
    kFixedStepHook = 1,
    kFrameHook = 2,
    kAfterFrameHook = 4,
    kBeforeDrawHook = 8,
    kLayoutHook = 16
};
template <class T>
constexpr uint8_t HookMask();
// A class's frame-loop hooks, by hook number (detail::Hook bit), called straight: see HookCalls.
using HookCall = void (*)(Component&);
template <class T>
struct HookCalls;

// Memory for the objects' own lists (their children, their components past the first few), from the
// engine's block pool: taking a block is a pointer move, and the scene that ends gives its blocks to
// the next one built.
void* TakeListBlock(std::size_t bytes);
void GiveListBlock(void* block, std::size_t bytes) noexcept;
template <class T>
struct ListAllocator {
    using value_type = T;
    // The room of one element (a struct around it, the same size, also for pointers).
    struct Slot {
        T value;
    };
    static constexpr std::size_t kElementBytes = sizeof(Slot);
    ListAllocator() = default;
    template <class U>
    ListAllocator(const ListAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(TakeListBlock(n * kElementBytes)); }
    void deallocate(T* p, std::size_t n) noexcept { GiveListBlock(p, n * kElementBytes); }
    template <class U>
    bool operator==(const ListAllocator<U>&) const {
        return true;
    }
};

// A list that holds its first N elements in itself and moves to a pool block beyond them: an
// object's components, which are mostly one to four, then live in the object's own block. Elements
// go in order of their places, first to last, as a vector's do.
template <class T, std::size_t N>
class InlineList {
  public:
    InlineList() = default;
    InlineList(const InlineList&) = delete;
    InlineList& operator=(const InlineList&) = delete;
    ~InlineList() {
        clear();
        if (data_ != Inline()) GiveListBlock(data_, capacity_ * sizeof(T));
    }

    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }

    void push_back(T&& value) {
        if (size_ == capacity_) Grow();
        ::new (static_cast<void*>(data_ + size_)) T(std::move(value));
        ++size_;
    }
    void clear() {
        for (std::size_t i = 0; i < size_; ++i) data_[i].~T();
        size_ = 0;
    }

  private:
    T* Inline() { return std::launder(reinterpret_cast<T*>(inline_)); }
    void Grow() {
        const std::size_t more = std::size_t{capacity_} * 2;
        T* fresh = static_cast<T*>(TakeListBlock(more * sizeof(T)));
        for (std::size_t i = 0; i < size_; ++i) {
            ::new (static_cast<void*>(fresh + i)) T(std::move(data_[i]));
            data_[i].~T();
        }
        if (data_ != Inline()) GiveListBlock(data_, capacity_ * sizeof(T));
        data_ = fresh;
        capacity_ = static_cast<uint32_t>(more);
    }
    static_assert(std::is_nothrow_move_constructible_v<T>);
    alignas(T) unsigned char inline_[N * sizeof(T)];
    T* data_ = reinterpret_cast<T*>(inline_);
    uint32_t size_ = 0;
    uint32_t capacity_ = N;
};

// Whether a component is of class T (the class itself or a subclass), and the cast to it.
using ClassTest = bool (*)(const Component*);
template <class T>
bool IsA(const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
}
template <class T>
T* As(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(c);
    else
        return dynamic_cast<T*>(c);
}
// The scene's remembered answer of IsA for the component's class.
bool SceneClassIs(const Scene& scene, const Component& c, uint32_t slot, ClassTest test);
}  // namespace detail

// An object's children, in sibling order (the order they are drawn in).
using ChildList = std::vector<GameObject*, detail::ListAllocator<GameObject*>>;
namespace detail {
// A parent mostly has a few children: room for them at once (one block of the pool's smallest
// size), not by doubling from one.
inline constexpr std::size_t kFirstChildRoom = 8;
}  // namespace detail
// An object's components, in the order they were added.
using ComponentList = detail::InlineList<std::unique_ptr<Component>, 4>;

// Position, rotation and scale of an object relative to its parent, and the parent/children links.
class Transform {
  public:
    Vec3 localPosition{};
    Quat localRotation{};
    Vec3 localScale{1, 1, 1};

    Vec3 position() const;  // world
    void SetPosition(Vec3 world);
    Quat rotation() const;  // world
    void SetRotation(Quat world);
    Vec3 lossyScale() const;
    Vec3 forward() const { return rotation().Rotate(Vec3::Forward()); }
    Vec3 up() const { return rotation().Rotate(Vec3::Up()); }
    Vec3 right() const { return rotation().Rotate(Vec3::Right()); }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    // Moves in world space by `delta`.
    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }

    GameObject* parent() const { return parent_; }
    // Re-parents; with keepWorld the world position, rotation and scale stay as they were.
    void SetParent(GameObject* newParent, bool keepWorld = true);
    const ChildList& children() const { return children_; }
    // Moves the object behind its siblings: drawn after them, and so over them on a canvas.
    void SetAsLastSibling();
    // Direct child by name (active or not), or nullptr.
    GameObject* Find(std::string_view childName) const;
    GameObject& gameObject() const { return *owner_; }

  private:
    friend class GameObject;
    friend class Scene;
    Vec3 InverseTransformPointUnderParent(Vec3 world) const;
    Vec3 PositionUnderParent() const;
    GameObject* owner_ = nullptr;
    GameObject* parent_ = nullptr;
    ChildList children_;
};

// An object's tag, the text the scene finds objects by ("Enemy", "VFX"). It reads and compares as a
// string; assigning it lets the scene keep its tagged objects apart, so a look-up by tag goes over
// those alone.
class Tag {
  public:
    Tag& operator=(std::string_view text);
    Tag& operator=(const Tag& other) {
        if (this != &other) *this = std::string_view(other.text_);
        return *this;
    }
    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }
    operator std::string_view() const { return text_; }
    bool empty() const { return text_.empty(); }
    bool operator==(std::string_view text) const { return text_ == text; }

  private:
    friend class GameObject;
    explicit Tag(GameObject& owner) : owner_(&owner) {}
    GameObject* owner_;
    std::string text_;
};

class GameObject : public Lifetime {
  public:
    std::string name;
    Tag tag{*this};
    Transform transform;

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;
    // Objects come from the engine's block pool: enemies and effects come and go all game long.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    uint64_t id() const { return id_; }
    Scene& scene() const { return *scene_; }
    Engine& engine() const { return *engine_; }

    bool activeSelf() const { return activeSelf_; }
    // This object and every one above it are active; kept up to date as objects are activated,
    // deactivated and moved, so asking costs nothing.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs created hooks still pending and reports contacts afresh; deactivation ends
    // the routines of every component below and drops contacts without end reports.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Destroy has been requested; the object stays findable until the end of the frame.
    bool IsDestroyed() const { return destroyRequested_; }
    // Read at the topmost object of a tree: how often the tree's shape changed (see TreeChanged).
    // What keeps a list of a tree's objects compares it, with the top's id, to know the list holds.
    uint32_t treeRevision() const { return treeRevision_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        AttachComponent(std::move(owned), detail::TypeSlot<T>(), detail::HookMask<T>(),
                        detail::HookCalls<T>::kByHook);
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (Is<T>(*c)) return detail::As<T>(c.get());
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (Is<T>(*c)) out.push_back(detail::As<T>(c.get()));
        return out;
    }
    // The first component of class T for which pred holds, or nullptr (no list is made).
    template <class T, class Pred>
    T* FindComponent(Pred&& pred) const {
        for (auto& c : components_)
            if (Is<T>(*c))
                if (T* t = detail::As<T>(c.get()); pred(*t)) return t;
        return nullptr;
    }
    // Self first, then descendants depth first (inactive ones included).
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (GameObject* child : transform.children())
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (Is<T>(*c)) out.push_back(detail::As<T>(c.get()));
        for (GameObject* child : transform.children()) child->GetComponentsInChildren(out);
    }
    const ComponentList& components() const { return components_; }

    // Creates a child object (convenience for scene and template builders).
    GameObject& AddChild(std::string childName);

  private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend class Tag;
    friend struct SceneBookAccess;
    GameObject(Scene& scene, uint64_t id, std::string name);
    template <class T>
    bool Is(const Component& c) const;
    void AttachComponent(std::unique_ptr<Component> c, uint32_t typeSlot, uint8_t hooks,
                         const detail::HookCall* hookCalls);
    void Propagate(bool nowActive);
    // Sets activeInHierarchy_ afresh from activeSelf_ and the parent's, and so for every object
    // below whose state changed with it.
    void RefreshActiveInHierarchy();
    // The shape of the tree this object is in changed (a child came, went or moved, an object was
    // marked for destruction, or a component joined): its topmost object counts it in
    // treeRevision_. Showing or hiding an object is no change of shape.
    void TreeChanged();

    Scene* scene_;
    Engine* engine_;  // the scene's, asked for by many hooks each frame
    uint64_t id_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool tagged_ = false;  // in the scene's list of tagged objects
    // While the object tops its tree: how often the tree's shape changed, for the caches that read
    // it (the hit test's). Moving the object under or out from under a parent counts too, so a
    // tree that comes back to the top does not pass for the one it was before.
    uint32_t treeRevision_ = 0;
    uint8_t componentHooks_ = 0;  // the detail::Hook bits of its components, together
    // Last, so that the components go first as the object ends, while it is still whole.
    ComponentList components_;
};

// Base class of every behaviour. Override only the hooks you use.
class Component : public Lifetime {
  public:
    Component() = default;
    ~Component() override;
    // Components, of every class, come from the engine's block pool (see GameObject).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const { return object_->transform; }
    Scene& scene() const { return object_->scene(); }
    Engine& engine() const { return object_->engine(); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
    bool created() const { return created_; }
    bool started() const { return started_; }

    template <class T>
    T* GetComponent() const {
        return object_->GetComponent<T>();
    }

    // --- life-cycle hooks ---
    virtual void OnCreate() {}      // once, when the object is complete and first active
    virtual void OnStart() {}       // once, before the first frame or fixed step it takes part in
    virtual void OnFrame() {}       // every frame
    virtual void OnFixedStep() {}   // every fixed step
    virtual void OnAfterFrame() {}  // after every frame's routines
    // Just before the scene is drawn, and only then: work that shapes the picture alone (turning a
    // bar to the camera), which a game that draws nothing never needs. It must not change the game.
    virtual void OnBeforeDraw() {}
    // In a frame where the screen's layout changed, before its pointer events: the screen's size or
    // safe area, a canvas's fit (its first one included) or an object's parent. What is laid out
    // from the screen's shape alone does it here (and when it starts or is shown again, as a hidden
    // component is not called) instead of checking in every frame.
    virtual void OnLayout() {}
    virtual void OnContactStart(Collider& /*other*/) {}
    virtual void OnContactEnd(Collider& /*other*/) {}
    virtual void OnActivated() {}    // each time it becomes active and enabled (after OnCreate)
    virtual void OnDeactivated() {}  // each time it stops being active and enabled
    virtual void OnQuit() {}         // the application is quitting

    // --- timed routines ---
    // Runs the routine's first step at once; it then resumes from the frame loop. It ends when it
    // returns, when this object is deactivated or destroyed, or on request.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRunning(RoutineHandle handle) const;

    // --- delayed calls by name ---
    // Calls the operation exposed under `name` after `seconds` of scaled time. The most derived
    // class's operation of that name is the one reached. An unknown name logs a warning.
    void Invoke(std::string_view opName, float seconds);
    void CancelInvoke();
    bool HasOperation(std::string_view opName) const;
    // Calls an exposed operation now (animation events, authored bindings). False if unknown.
    bool CallOperation(std::string_view opName);

  protected:
    // Makes an operation reachable by name; a derived class exposing the same name replaces it.
    void Expose(std::string opName, std::function<void()> op);

  private:
    friend class GameObject;
    friend class Scene;
    friend struct SceneBookAccess;
    GameObject* object_ = nullptr;
    uint32_t typeSlot_ = 0;  // its class's number (detail::TypeSlot)
    uint64_t order_ = 0;     // scene order: its object's number, then its place on the object
    uint8_t hooks_ = 0;      // detail::Hook bits of the frame-loop hooks its class overrides
    const detail::HookCall* hookCalls_ = nullptr;  // its class's hooks, by hook number
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool activeNotified_ = false;
    // The operations exposed by name, made with the first one: most components expose none.
    using Operations = std::unordered_map<std::string, std::function<void()>>;
    std::unique_ptr<Operations> operations_;
};

template <class T>
bool GameObject::Is(const Component& c) const {
    const uint32_t slot = detail::TypeSlot<T>();
    // A class without subclasses is its own number alone.
    if constexpr (std::is_final_v<T>)
        return c.typeSlot_ == slot;
    else
        return c.typeSlot_ == slot || detail::SceneClassIs(*scene_, c, slot, &detail::IsA<T>);
}

// The transform walks are in line: a frame asks for world positions and rotations many times over.
namespace detail {
// A scale of 0 along an axis maps everything onto its plane; dividing by it gives 0, not infinity.
inline Vec3 SafeDivide(Vec3 a, Vec3 b) {
    auto d = [](float x, float y) { return y != 0 ? x / y : 0.0f; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace detail

inline Vec3 Transform::TransformPoint(Vec3 local) const {
    // This transform first, then each parent's in turn up to the top.
    Vec3 p = local;
    for (const Transform* t = this;; t = &t->parent_->transform) {
        p = t->localPosition + t->localRotation.Rotate(Scale(t->localScale, p));
        if (!t->parent_) return p;
    }
}

inline Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // The top's transform undone first, then each one below it down to this one.
    if (parent_) return InverseTransformPointUnderParent(world);
    return detail::SafeDivide(localRotation.Inverse().Rotate(world - localPosition), localScale);
}

inline Vec3 Transform::position() const {
    return parent_ ? PositionUnderParent() : localPosition;
}

inline void Transform::SetPosition(Vec3 world) {
    localPosition = parent_ ? parent_->transform.InverseTransformPoint(world) : world;
}

inline Quat Transform::rotation() const {
    if (!parent_) return localRotation;
    const Transform& p = parent_->transform;
    return (p.parent_ ? p.rotation() : p.localRotation) * localRotation;
}

inline void Transform::SetRotation(Quat world) {
    localRotation = parent_ ? parent_->transform.rotation().Inverse() * world : world;
}

namespace detail {
template <class T>
constexpr uint8_t HookMask() {
    // A hook the class does not override is found in Component itself.
    using Plain = void (Component::*)();
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFixedStep), Plain>) m |= kFixedStepHook;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), Plain>) m |= kFrameHook;
    if constexpr (!std::is_same_v<decltype(&T::OnAfterFrame), Plain>) m |= kAfterFrameHook;
    if constexpr (!std::is_same_v<decltype(&T::OnBeforeDraw), Plain>) m |= kBeforeDrawHook;
    if constexpr (!std::is_same_v<decltype(&T::OnLayout), Plain>) m |= kLayoutHook;
    return m;
}

// The hooks of components made as a T, called by name rather than through the virtual table: a
// component is made by AddComponent<T> as exactly a T, so T's own (or inherited) hook is the one
// the virtual call would reach. The scene's phase lists keep these beside their components, so a
// frame reaches each hook without first reading the component and its class's table.
template <class T>
struct HookCalls {
    static void FixedStep(Component& c) { static_cast<T&>(c).T::OnFixedStep(); }
    static void Frame(Component& c) { static_cast<T&>(c).T::OnFrame(); }
    static void AfterFrame(Component& c) { static_cast<T&>(c).T::OnAfterFrame(); }
    static void BeforeDraw(Component& c) { static_cast<T&>(c).T::OnBeforeDraw(); }
    static void Layout(Component& c) { static_cast<T&>(c).T::OnLayout(); }
    static constexpr HookCall kByHook[5] = {&FixedStep, &Frame, &AfterFrame, &BeforeDraw, &Layout};
};
}  // namespace detail

}  // namespace engine
