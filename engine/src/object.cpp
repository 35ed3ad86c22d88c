/*
 * Keeps the object tree and the components on it: parent links, activation, tags, named operations
 * and the pool blocks that objects and components live in. Changes are made here and reported to
 * the scene, and a new parent also to physics and the engine. Activation flows down: an object
 * caches whether it and its ancestors are on, and a refresh passes from parent to children.
 * Changes of shape flow up instead, to a revision count on the topmost object. Components hand
 * their routines and delayed calls on to the scene.
 */
#include "engine/object.h"

#include <algorithm>
#include <atomic>

#include "block_pool.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "physics_world.h"

namespace engine {

// ---------------- Transform ----------------

Vec3 Transform::PositionUnderParent() const {
    // Needs a parent: parent_ is followed without a check.
    return parent_->transform.TransformPoint(localPosition);
}

Vec3 Transform::InverseTransformPointUnderParent(Vec3 world) const {
    const Vec3 inParent = parent_->transform.InverseTransformPoint(world);
    // Undoes position, then rotation, then scale. With an unturned parent at the origin,
    // localPosition.x 1 and localScale.x 2, a world x of 5 gives (5 - 1) / 2 = 2.
    return detail::SafeDivide(localRotation.Inverse().Rotate(inParent - localPosition), localScale);
}

Vec3 Transform::lossyScale() const {
    // Multiplies scales up to the root and leaves rotation out, so it is only approximate below a
    // turned parent with uneven scale.
    return parent_ ? Scale(parent_->transform.lossyScale(), localScale) : localScale;
}

void Transform::SetParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // Refuse cycles: a parent cannot go under its own descendant.
    for (GameObject* p = newParent; p; p = p->transform.parent_)
        if (p == owner_) {
            Log::Error("Transform::SetParent: an object cannot be parented under its own child");
            return;
        }
    // Activation and world pose depend on the ancestors, so they are read before the link changes.
    bool wasActive = owner_->activeInHierarchy();
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    if (parent_) {
        std::erase(parent_->transform.children_, owner_);
        parent_->TreeChanged();
    }
    parent_ = newParent;
    owner_->scene().physics().BodiesChanged();  // a body above a volume may have come or gone
    owner_->engine().LayoutChanged();           // an element may now lie on another canvas
    // With no new parent the object is now its own top, and no TreeChanged call below would reach
    // its count.
    ++owner_->treeRevision_;
    if (parent_) {
        ChildList& siblings = parent_->transform.children_;
        if (siblings.capacity() == 0) siblings.reserve(detail::kFirstChildRoom);
        siblings.push_back(owner_);
        parent_->TreeChanged();
    }
    owner_->RefreshActiveInHierarchy();
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // A world scale of 6 under a parent scaled by 2 becomes a local scale of 3.
        localScale = parent_ ? detail::SafeDivide(worldScale, parent_->transform.lossyScale()) : worldScale;
    }
    bool nowActive = owner_->activeInHierarchy();
    // Reported last, when links, cached flags and pose are all settled.
    if (wasActive != nowActive) owner_->scene().OnActivationChanged(*owner_, nowActive);
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    ChildList& siblings = parent_->transform.children_;
    auto it = std::find(siblings.begin(), siblings.end(), owner_);
    if (it == siblings.end() || it + 1 == siblings.end()) return;
    // Moves the object to the end and keeps the others in order: moving B in A B C D gives A C D
    // B.
    std::rotate(it, it + 1, siblings.end());
    owner_->TreeChanged();
}

// Looks at direct children only; among equal names the first in sibling order wins.
GameObject* Transform::Find(std::string_view childName) const {
    for (GameObject* c : children_)
        if (c->name == childName) return c;
    return nullptr;
}

// ---------------- GameObject ----------------

Tag& Tag::operator=(std::string_view text) {
    if (text == text_) return *this;
    // The scene keeps its tagged objects by tag: the object leaves its old tag's list.
    if (owner_->tagged_) owner_->scene_->DropTagged(*owner_);
    text_.assign(text.data(), text.size());
    // An empty tag counts as untagged, so the object joins no list.
    owner_->tagged_ = !text_.empty();
    if (owner_->tagged_) owner_->scene_->AddTagged(*owner_);
    return *this;
}

GameObject::GameObject(Scene& scene, uint64_t id, std::string n)
    : name(std::move(n)), scene_(&scene), engine_(&scene.engine()), id_(id) {
    // The transform points back at this object, which must therefore stay at its address.
    transform.owner_ = this;
}

GameObject::~GameObject() = default;

void* GameObject::operator new(std::size_t size) {
    return detail::TakeBlock(detail::Shelf::Objects, size);
}
void GameObject::operator delete(void* p, std::size_t size) noexcept {
    detail::GiveBlock(detail::Shelf::Objects, p, size);
}

// Reads the parent's cached flag, so the parent must be refreshed first; the recursion goes
// top-down for that reason. Switching on a child of an inactive parent gives false as before and
// stops at once.
void GameObject::RefreshActiveInHierarchy() {
    const GameObject* parent = transform.parent_;
    const bool now = activeSelf_ && (!parent || parent->activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // nothing below changes either
    activeInHierarchy_ = now;
    scene_->ActivationChanged(componentHooks_);
    for (GameObject* child : transform.children_) child->RefreshActiveInHierarchy();
}

// Only the topmost object's count rises, so whoever watches a tree has to compare the revision of
// its top.
void GameObject::TreeChanged() {
    GameObject* top = this;
    while (top->transform.parent_) top = top->transform.parent_;
    ++top->treeRevision_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy();
    // The tree keeps its shape: what keeps a list of its objects (the hit test's, a paged list's
    // rows) asks them whether they are shown where that matters.
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    bool now = activeInHierarchy();
    // Called once, for the switched object, after the flags of the whole subtree are up to date.
    if (was != now) scene_->OnActivationChanged(*this, now);
}

// Takes ownership of the component. Its order_ holds the object's id above 20 bits of component
// index: the second component on object 3 gets 3 * 1048576 + 1 = 3145729, ahead of those on object
// 4.
void GameObject::AttachComponent(std::unique_ptr<Component> c, uint32_t typeSlot, uint8_t hooks,
                                 const detail::HookCall* hookCalls) {
    c->object_ = this;
    c->typeSlot_ = typeSlot;
    c->hooks_ = hooks;
    c->hookCalls_ = hookCalls;
    componentHooks_ |= hooks;
    // Objects are numbered in creation order, which is the scene's order of objects.
    c->order_ = (id_ << 20) | components_.size();
    // Taken before the move, which leaves c null.
    Component& ref = *c;
    components_.push_back(std::move(c));
    TreeChanged();
    scene_->Register(ref);
    scene_->OnComponentAttached(ref);
}

GameObject& GameObject::AddChild(std::string childName) {
    return scene_->CreateObject(std::move(childName), this);
}

// ---------------- Component ----------------

namespace detail {
void* TakeListBlock(std::size_t bytes) {
    return TakeBlock(Shelf::Objects, bytes);
}
void GiveListBlock(void* block, std::size_t bytes) noexcept {
    GiveBlock(Shelf::Objects, block, bytes);
}
namespace {
std::atomic<uint32_t> gNextTypeSlot{0};
}
uint32_t NewTypeSlot() {
    // Returns the value before the increment, so slots run from 0 without gaps. Relaxed order is
    // enough because only the number's uniqueness matters.
    return gNextTypeSlot.fetch_add(1, std::memory_order_relaxed);
}
uint32_t TypeSlotCount() {
    return gNextTypeSlot.load(std::memory_order_relaxed);
}
}  // namespace detail

Component::~Component() = default;

// Derived component types inherit this operator, so size is that of the whole derived object.
void* Component::operator new(std::size_t size) {
    return detail::TakeBlock(detail::Shelf::Objects, size);
}
void Component::operator delete(void* p, std::size_t size) noexcept {
    detail::GiveBlock(detail::Shelf::Objects, p, size);
}

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (object_) object_->scene_->LiveChanged(hooks_);
    // Before creation, or under an inactive object, only the flag is kept and no hook runs.
    if (!created_ || !object_->activeInHierarchy()) return;
    if (e) {
        if (!activeNotified_) {
            // Set before the hook runs, so a component that disables itself inside OnActivated
            // still gets its OnDeactivated.
            activeNotified_ = true;
            OnActivated();
        }
        if (!started_) scene().QueueStart(*this);
    } else if (activeNotified_) {
        activeNotified_ = false;
        OnDeactivated();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return scene().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) {
    scene().StopRoutine(handle);
}
void Component::StopAllRoutines() {
    scene().StopRoutinesOf(*this);
}
bool Component::IsRunning(RoutineHandle handle) const {
    return scene().IsRunning(handle);
}

void Component::Invoke(std::string_view opName, float seconds) {
    // The name is checked when the call is requested, so an operation has to be exposed before it
    // is invoked with a delay.
    if (!HasOperation(opName)) {
        Log::Warning("Delayed call \"" + std::string(opName) + "\" has no operation of that name on \"" +
                     gameObject().name + "\"");
        return;
    }
    scene().ScheduleCall(*this, std::string(opName), seconds);
}

void Component::CancelInvoke() {
    scene().CancelCallsOf(*this);
}

bool Component::HasOperation(std::string_view opName) const {
    return operations_ && operations_->count(std::string(opName)) != 0;
}

bool Component::CallOperation(std::string_view opName) {
    if (!operations_) return false;
    auto it = operations_->find(std::string(opName));
    if (it == operations_->end()) return false;
    auto op = it->second;  // the operation may replace itself
    op();
    return true;
}

void Component::Expose(std::string opName, std::function<void()> op) {
    // The table is made on first use, hence the null checks in the lookups. Exposing a name again
    // replaces its operation.
    if (!operations_) operations_ = std::make_unique<Operations>();
    (*operations_)[std::move(opName)] = std::move(op);
}

}  // namespace engine
