#include "engine/scene.h"

#include <algorithm>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/render.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;
}

struct Scene::RoutineEntry {
    uint64_t id = 0;
    Routine::Handle handle;
    Ref<Component> owner;
    const Component* ownerAddress = nullptr;
    bool running = false;
    bool finished = false;
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
};

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine),
      name_(std::move(name)),
      buildIndex_(buildIndex),
      physics_(std::make_unique<PhysicsWorld>(*this)) {}

Scene::~Scene() {
    for (auto& e : routines_)
        if (e->handle) e->handle.destroy();
    routines_.clear();
    // Children before parents does not matter: links are cleared first.
    for (auto& o : objects_) {
        o->transform.parent_ = nullptr;
        o->transform.children_.clear();
    }
    objects_.clear();
    physics_.reset();
}

GameObject& Scene::CreateObject(std::string objectName, GameObject* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, NextId(), std::move(objectName)));
    GameObject& ref = *obj;
    objects_.push_back(std::move(obj));
    if (parent) {
        ref.transform.parent_ = parent;
        parent->transform.children_.push_back(&ref);
    }
    return ref;
}

GameObject* Scene::Instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent) {
    if (!t) return nullptr;
    BeginBuild();
    GameObject& root = CreateObject(t.name());
    t.Build(root);
    if (parent) root.transform.SetParent(parent, false);
    root.transform.SetPosition(position);
    root.transform.SetRotation(rotation);
    EndBuild();
    return &root;
}

GameObject* Scene::Instantiate(const Template& t, GameObject* parent) {
    if (!t) return nullptr;
    BeginBuild();
    GameObject& root = CreateObject(t.name());
    t.Build(root);
    if (parent) root.transform.SetParent(parent, false);
    EndBuild();
    return &root;
}

void Scene::Destroy(GameObject* object, float delaySeconds) {
    if (!object) return;
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({Ref<GameObject>(object), engine_.time().time + delaySeconds});
        return;
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* o : subtree) o->destroyRequested_ = true;
    anyDestroyPending_ = true;
}

void Scene::CollectSubtree(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (GameObject* c : o->transform.children_) CollectSubtree(c, out);
}

GameObject* Scene::FindByName(std::string_view objectName, bool includeInactive) const {
    for (auto& o : objects_)
        if (o->name == objectName && (includeInactive || o->activeInHierarchy())) return o.get();
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->tag == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

Camera* Scene::mainCamera() const {
    for (auto& o : objects_) {
        if (!o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->isMain && cam->enabled()) return cam;
    }
    return nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform.parent_) out.push_back(o.get());
    return out;
}

// ---------------- life cycle ----------------

void Scene::OnComponentAttached(Component& c) {
    if (building_ > 0 || !c.gameObject().activeInHierarchy()) {
        pendingCreate_.emplace_back(&c);
        return;
    }
    c.created_ = true;
    c.OnCreate();
    if (c.enabled_ && c.gameObject().activeInHierarchy() && !c.activeNotified_) {
        c.activeNotified_ = true;
        c.OnActivated();
    }
    QueueStart(c);
}

void Scene::QueueStart(Component& c) {
    pendingStart_.emplace_back(&c);
}

void Scene::EndBuild() {
    if (--building_ == 0) RunCreatedHooks();
}

void Scene::RunCreatedHooks() {
    while (!pendingCreate_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingCreate_);
        for (auto& ref : batch) {
            Component* c = ref.get();
            if (!c || c->created_) continue;
            if (!c->gameObject().activeInHierarchy()) continue;  // runs when first activated
            c->created_ = true;
            c->OnCreate();
            if (c->enabled_ && c->gameObject().activeInHierarchy() && !c->activeNotified_) {
                c->activeNotified_ = true;
                c->OnActivated();
            }
            QueueStart(*c);
        }
    }
}

void Scene::StartPending() {
    while (!pendingStart_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStart_);
        for (auto& ref : batch) {
            Component* c = ref.get();
            if (!c || c->started_ || !c->created_) continue;
            if (!c->isActiveAndEnabled() || c->gameObject().IsDestroyed())
                continue;  // queued again on activation
            c->started_ = true;
            c->OnStart();
        }
    }
}

void Scene::OnActivationChanged(GameObject& root, bool nowActive) {
    // Every object below whose effective state follows the root's.
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o != &root && !o->activeSelf_) continue;  // stays inactive either way
        changed.push_back(o);
        for (GameObject* c : o->transform.children_) stack.push_back(c);
    }
    if (building_ > 0 && nowActive) return;  // the build's end runs the pending hooks
    for (GameObject* o : changed) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!nowActive) {
                StopRoutinesOf(*c);
                if (c->activeNotified_) {
                    c->activeNotified_ = false;
                    c->OnDeactivated();
                }
                continue;
            }
            if (!o->activeInHierarchy()) break;  // a hook deactivated it again
            if (!c->created_) {
                c->created_ = true;
                c->OnCreate();
            }
            if (c->enabled_ && !c->activeNotified_ && o->activeInHierarchy()) {
                c->activeNotified_ = true;
                c->OnActivated();
            }
            if (!c->started_) QueueStart(*c);
        }
    }
}

namespace {
// Components of the scene that take part in a phase, fixed when the phase begins: whatever is
// created while it runs joins the next phase.
void Snapshot(const std::vector<std::unique_ptr<GameObject>>& objects, std::vector<Component*>& out) {
    out.clear();
    for (auto& o : objects) {
        if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (c->started() && c->enabled()) out.push_back(c.get());
    }
}
}  // namespace

void Scene::RunFixedStep(float dt) {
    StartPending();
    std::vector<Component*> phase;
    Snapshot(objects_, phase);
    for (Component* c : phase)
        if (c->isActiveAndEnabled() && !c->gameObject().IsDestroyed()) c->OnFixedStep();
    physics_->Step(dt);
}

void Scene::RunFrameHooks() {
    StartPending();
    std::vector<Component*> phase;
    Snapshot(objects_, phase);
    for (Component* c : phase)
        if (c->isActiveAndEnabled() && !c->gameObject().IsDestroyed()) c->OnFrame();
}

void Scene::RunAfterFrameHooks() {
    StartPending();
    std::vector<Component*> phase;
    Snapshot(objects_, phase);
    for (Component* c : phase)
        if (c->isActiveAndEnabled() && !c->gameObject().IsDestroyed()) c->OnAfterFrame();
}

void Scene::NotifyQuit() {
    std::vector<Component*> phase;
    Snapshot(objects_, phase);
    for (Component* c : phase)
        if (c->isActiveAndEnabled()) c->OnQuit();
}

void Scene::RegisterAnimator(Animator& a) {
    animators_.emplace_back(&a);
}

void Scene::RunAnimators(float dt) {
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
    auto list = animators_;
    for (auto& ref : list) {
        Animator* a = ref.get();
        if (a && a->isActiveAndEnabled() && !a->gameObject().IsDestroyed()) a->Advance(dt);
    }
}

// ---------------- routines ----------------

RoutineHandle Scene::StartRoutine(Component& owner, Routine routine) {
    if (!routine) return {};
    if (!owner.gameObject().activeInHierarchy()) {
        Log::Warning("Routine not started: \"" + owner.gameObject().name + "\" is inactive");
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = NextId();
    entry->handle = routine.Release();
    entry->owner = Ref<Component>(&owner);
    entry->ownerAddress = &owner;
    entry->handle.promise().owner = &owner;
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    RoutineHandle h{e.id};
    ResumeEntry(e);  // the first step runs at once
    return h;
}

void Scene::ResumeEntry(RoutineEntry& e) {
    e.running = true;
    e.handle.resume();
    e.running = false;
    std::exception_ptr error = e.handle.promise().error;
    if (e.handle.done() || e.finished) {
        e.finished = true;
        *e.done = true;
        e.handle.destroy();
        e.handle = {};
    }
    if (error) std::rethrow_exception(error);
}

void Scene::StopRoutine(RoutineHandle h) {
    if (!h) return;
    for (auto& e : routines_) {
        if (e->id != h.id || e->finished) continue;
        e->finished = true;
        *e->done = true;
        if (!e->running && e->handle) {
            e->handle.destroy();
            e->handle = {};
        }
    }
}

void Scene::StopRoutinesOf(const Component& owner) {
    for (auto& e : routines_) {
        if (e->ownerAddress != &owner || e->finished) continue;
        e->finished = true;
        *e->done = true;
        if (!e->running && e->handle) {
            e->handle.destroy();
            e->handle = {};
        }
    }
}

bool Scene::IsRunning(RoutineHandle h) const {
    if (!h) return false;
    for (auto& e : routines_)
        if (e->id == h.id) return !e->finished;
    return false;
}

std::shared_ptr<const bool> Scene::RoutineDoneFlag(RoutineHandle h) const {
    for (auto& e : routines_)
        if (e->id == h.id) return e->done;
    return std::make_shared<bool>(true);
}

void Scene::SweepRoutines() {
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) {
        if (!e->finished || e->running) return false;
        if (e->handle) e->handle.destroy();
        return true;
    });
}

void Scene::RunRoutines() {
    const Time& t = engine_.time();
    const uint64_t frame = t.frameCount;
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.finished || e.running || !e.handle) continue;
        Component* owner = e.owner.get();
        if (!owner) {
            e.finished = true;
            *e.done = true;
            continue;
        }
        if (owner->gameObject().IsDestroyed()) continue;  // goes with its object at the frame's end
        WaitState& w = e.handle.promise().wait;
        if (w.setFrame >= frame) continue;  // every wait lasts at least until the next frame
        bool ready = false;
        switch (w.kind) {
            case WaitKind::None:
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::ScaledSeconds:
                ready = t.time + kTimeEpsilon >= w.target;
                break;
            case WaitKind::UnscaledSeconds:
                ready = t.unscaledTime + kTimeEpsilon >= w.target;
                break;
            case WaitKind::Until:
                ready = !w.condition || w.condition();
                break;
            case WaitKind::Child:
                ready = !w.childDone || *w.childDone;
                break;
        }
        if (!ready || e.finished) continue;
        w.kind = WaitKind::None;
        w.condition = nullptr;
        w.childDone.reset();
        ResumeEntry(*routines_[i]);
    }
    // Delayed calls by name.
    for (size_t i = 0; i < calls_.size();) {
        DelayedCall& c = calls_[i];
        Component* owner = c.owner.get();
        if (!owner) {
            calls_.erase(calls_.begin() + static_cast<long>(i));
            continue;
        }
        if (c.setFrame < frame && t.time + kTimeEpsilon >= c.target && !owner->gameObject().IsDestroyed()) {
            std::string op = std::move(c.op);
            calls_.erase(calls_.begin() + static_cast<long>(i));
            owner->CallOperation(op);
            continue;
        }
        ++i;
    }
    SweepRoutines();
}

void Scene::ScheduleCall(Component& owner, std::string opName, float seconds) {
    calls_.push_back({Ref<Component>(&owner), std::move(opName), engine_.time().time + seconds,
                      engine_.time().frameCount});
}

void Scene::CancelCallsOf(const Component& owner) {
    std::erase_if(calls_, [&](const DelayedCall& c) { return c.owner.Address() == &owner; });
}

// ---------------- destruction ----------------

void Scene::FlushDestroyed() {
    const double now = engine_.time().time;
    for (size_t i = 0; i < delayedDestroys_.size();) {
        auto& d = delayedDestroys_[i];
        if (!d.object) {
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
        } else if (now + kTimeEpsilon >= d.target) {
            GameObject* o = d.object.get();
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
            Destroy(o);
        } else {
            ++i;
        }
    }
    if (!anyDestroyPending_) return;
    anyDestroyPending_ = false;
    // Children of a destroyed object go with it, even those attached after the request.
    std::vector<GameObject*> doomed;
    for (auto& o : objects_) {
        bool d = false;
        for (GameObject* p = o.get(); p; p = p->transform.parent_)
            if (p->destroyRequested_) {
                d = true;
                break;
            }
        if (d) {
            o->destroyRequested_ = true;
            doomed.push_back(o.get());
        }
    }
    for (GameObject* o : doomed) {
        for (auto& c : o->components_) {
            StopRoutinesOf(*c);
            CancelCallsOf(*c);
            if (c->activeNotified_) {
                c->activeNotified_ = false;
                c->OnDeactivated();
            }
        }
    }
    SweepRoutines();
    for (GameObject* o : doomed) {
        GameObject* p = o->transform.parent_;
        if (p && !p->destroyRequested_) std::erase(p->transform.children_, o);
    }
    std::vector<std::unique_ptr<GameObject>> removed;
    auto it =
        std::stable_partition(objects_.begin(), objects_.end(),
                              [](const std::unique_ptr<GameObject>& o) { return !o->destroyRequested_; });
    for (auto j = it; j != objects_.end(); ++j) removed.push_back(std::move(*j));
    objects_.erase(it, objects_.end());
    for (auto& o : removed) {
        o->transform.parent_ = nullptr;
        o->transform.children_.clear();
    }
    removed.clear();  // components' destructors unregister from physics here
}

}  // namespace engine
