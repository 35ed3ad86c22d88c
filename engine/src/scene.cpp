#include "engine/scene.h"

#include <algorithm>
#include <type_traits>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"
#include "scene_book.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;

// Asks for the cache lines of [p, p + bytes) ahead of their use.
constexpr size_t kLine = 64;
void FetchAhead(const void* p, size_t bytes) {
    const auto* at = static_cast<const char*>(p);
    for (size_t off = 0; off < bytes; off += kLine) __builtin_prefetch(at + off);
}
}  // namespace

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex), book_(std::make_unique<Book>(*this)) {
    firsts_.reserve(detail::TypeSlotCount() + 32);  // as the book's tables by class
}

PhysicsWorld& Scene::physics() {
    return book_->physics;
}

Scene::~Scene() {
    // Components going with the scene are no longer found.
    book_->classes.clear();
    firsts_.clear();
    book_->firstsAsked.clear();
    book_->firstWatches.clear();
    for (auto& l : book_->hookLists) l.clear();
    for (auto& e : book_->routines)
        if (e->handle) e->handle.destroy();
    book_->routines.clear();
    EndObjects(objects_);
    objects_.clear();
    book_.reset();
}

void Scene::EndObjects(std::vector<std::unique_ptr<GameObject>>& objects) {
    // Objects that have lived a while are far out of the cache, and ending one reads it, its list
    // of components and each component in turn: the walk fetches ahead, the objects a few places
    // on, their lists of components, then the components.
    const size_t n = objects.size();
    auto ahead = [&](size_t i) { return i < n ? objects[i].get() : nullptr; };
    for (size_t i = 0; i < n; ++i) {
        if (const GameObject* o = ahead(i + 8)) FetchAhead(o, sizeof(GameObject));
        if (const GameObject* o = ahead(i + 4))
            FetchAhead(o->components_.begin(), o->components_.size() * sizeof(o->components_[0]));
        if (const GameObject* o = ahead(i + 2))
            for (const auto& c : o->components_) FetchAhead(c.get(), 2 * kLine);
        GameObject* o = objects[i].get();
        if (!o) continue;
        Transform& t = o->transform;
        for (GameObject* child : t.children_) child->transform.parent_ = nullptr;
        t.children_.clear();
        if (t.parent_) std::erase(t.parent_->transform.children_, o);
        t.parent_ = nullptr;
        objects[i].reset();
    }
    objects.clear();
}

GameObject& Scene::CreateObject(std::string objectName, GameObject* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, NextId(), std::move(objectName)));
    GameObject& ref = *obj;
    objects_.push_back(std::move(obj));
    if (parent) {
        ref.transform.parent_ = parent;
        ChildList& siblings = parent->transform.children_;
        if (siblings.capacity() == 0) siblings.reserve(detail::kFirstChildRoom);
        siblings.push_back(&ref);
        parent->TreeChanged();
        ref.activeInHierarchy_ = parent->activeInHierarchy_;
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
        const double target = engine_.time().time + delaySeconds;
        // In the order of the targets, after those of the same time asked before.
        auto& list = book_->delayedDestroys;
        auto at = std::upper_bound(list.begin(), list.end(), target,
                                   [](double t, const Book::DelayedDestroy& d) { return t < d.target; });
        list.insert(at, {Ref<GameObject>(object), target});
        book_->nextDelayedTarget = list.front().target;
        return;
    }
    // Every object of the subtree is remembered: the flush goes over these, not the whole scene.
    std::vector<GameObject*>& doomed = book_->destroyRequested;
    const size_t from = doomed.size();
    CollectSubtree(object, doomed);
    uint8_t hooks = 0;
    for (size_t i = from; i < doomed.size(); ++i) {
        doomed[i]->destroyRequested_ = true;
        hooks |= doomed[i]->componentHooks_;
    }
    book_->anyDestroyPending = true;
    LiveChanged(hooks);
    object->TreeChanged();  // what lists the tree's objects sees them going at once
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

Scene::TagList* Scene::TagListOf(std::string_view tag) const {
    for (TagList& l : book_->tags)
        if (l.text == tag) return &l;
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    if (const TagList* l = TagListOf(tag))
        for (GameObject* o : l->objects)
            if (o->activeInHierarchy()) return o;
    return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    if (const TagList* l = TagListOf(tag))
        for (GameObject* o : l->objects)
            if (o->activeInHierarchy()) out.push_back(o);
    return out;
}

void Scene::AddTagged(GameObject& o) {
    TagList* l = TagListOf(o.tag.str());
    if (!l) l = &book_->tags.emplace_back(TagList{o.tag.str(), {}});
    // In creation order, as the objects themselves; tags are mostly given to the newest object.
    auto& tagged = l->objects;
    auto byId = [](const GameObject* a, const GameObject* b) { return a->id() < b->id(); };
    if (tagged.empty() || byId(tagged.back(), &o))
        tagged.push_back(&o);
    else
        tagged.insert(std::upper_bound(tagged.begin(), tagged.end(), &o, byId), &o);
}

void Scene::DropTagged(GameObject& o) {
    if (TagList* l = TagListOf(o.tag.str())) std::erase(l->objects, &o);
}

Camera* Scene::mainCamera() const {
    Camera* found = nullptr;
    VisitClass(
        detail::TypeSlot<Camera>(), &detail::IsA<Camera>, false,
        [](void* out, Component* c) {
            auto* cam = static_cast<Camera*>(c);
            if (!cam->isMain || !cam->enabled()) return false;
            *static_cast<Camera**>(out) = cam;
            return true;
        },
        &found);
    return found;
}

void Scene::VisitClass(uint32_t slot, Matcher isA, bool includeInactive, Visitor visit, void* context) const {
    const Query& q = QueryFor(slot, isA);
    if (q.lists.size() != 1) {
        if (!q.lists.empty()) VisitMerged(q, includeInactive, visit, context);
        return;
    }
    for (Component* c : book_->classes[q.lists[0]].members)
        if ((includeInactive || c->gameObject().activeInHierarchy()) && visit(context, c)) return;
}

Component* Scene::FindFirstAfresh(uint32_t slot, Matcher isA, bool includeInactive) const {
    Book& b = *book_;
    const int k = includeInactive ? 1 : 0;
    Component* found = nullptr;
    VisitClass(
        slot, isA, includeInactive,
        [](void* out, Component* c) {
            *static_cast<Component**>(out) = c;
            return true;
        },
        &found);
    if (slot >= firsts_.size()) firsts_.resize(slot + 1);
    FirstAnswer& a = firsts_[slot];
    if (!a.isA) {
        a.isA = isA;
        b.firstsAsked.push_back(slot);
    }
    a.found[k] = found;
    a.known[k] = true;
    if (!includeInactive) a.activeStamp = activationStamp_;
    return found;
}

// In line: a component joining asks it too.
[[gnu::always_inline]] inline const std::vector<uint32_t>& Scene::AskedClassesOf(const Component& c) {
    Book& b = *book_;
    if (c.typeSlot_ >= b.firstWatches.size()) b.firstWatches.resize(c.typeSlot_ + 1);
    Book::FirstWatch& w = b.firstWatches[c.typeSlot_];
    while (w.examined < b.firstsAsked.size()) {
        const uint32_t slot = b.firstsAsked[w.examined++];
        if (ClassIs(c, slot, firsts_[slot].isA)) w.asked.push_back(slot);
    }
    return w.asked;
}

void Scene::ForgetFirstsBefore(const Component& c) {
    for (uint32_t slot : AskedClassesOf(c)) {
        FirstAnswer& a = firsts_[slot];
        for (int k = 0; k < 2; ++k)
            if (a.known[k] && (!a.found[k] || Before(&c, a.found[k]))) a.known[k] = false;
    }
}

void Scene::ActivationChanged(uint8_t hooks) {
    ++activationStamp_;
    LiveChanged(hooks);
}

void Scene::VisitMerged(const Query& q, bool includeInactive, Visitor visit, void* context) const {
    const auto& classes = book_->classes;
    auto wanted = [&](Component* c) { return includeInactive || c->gameObject().activeInHierarchy(); };
    const size_t k = q.lists.size();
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
            const auto& m = classes[q.lists[i]].members;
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
        const auto& m = classes[q.lists[from]].members;
        size_t& p = pos[from];
        do {
            Component* c = m[p++];
            if (wanted(c) && visit(context, c)) return;
        } while (p < m.size() && (!second || Before(m[p], second)));
    }
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform.parent_) out.push_back(o.get());
    return out;
}

// ---------------- per-class lists ----------------

void Scene::InsertInOrder(ComponentPtrs& list, Component* c) {
    // Components mostly join the newest object, which comes last.
    if (list.empty() || Before(list.back(), c)) {
        list.push_back(c);
        return;
    }
    list.insert(std::upper_bound(list.begin(), list.end(), c, &Before), c);
}

void Scene::Register(Component& c) {
    if (c.typeSlot_ >= book_->classes.size()) book_->classes.resize(c.typeSlot_ + 1);
    Book::ClassList& l = book_->classes[c.typeSlot_];
    if (!l.present) {
        l.present = true;
        book_->presentClasses.push_back(c.typeSlot_);
    }
    if (l.members.empty()) ++book_->classesStamp;
    // Room for a few members at once (one block of the pool's smallest size); a class with many
    // (the UI's) doubles from there.
    if (l.members.capacity() == 0) l.members.reserve(8);
    InsertInOrder(l.members, &c);
    if (!book_->firstsAsked.empty()) ForgetFirstsBefore(c);
    for (size_t h = 0; h < std::size(book_->hookLists); ++h) {
        if (!(c.hooks_ & (1u << h))) continue;
        ComponentPtrs& list = book_->hookLists[h];
        InsertInOrder(list, &c);
        // The hook's phase list gets room for the whole hook list, with some to spare, as
        // components join: a phase never grows it, also not the first phase of a hook that
        // begins long after its components came (a fixed step once the game is unpaused). Not
        // while that phase runs over it, though: the phase's next making gives it the room.
        if (book_->phases[h].capacity() < list.size() && !(book_->runningPhases & (1u << h)))
            book_->phases[h].reserve(list.size() * 2);
    }
}

namespace {
// Whether a class is of a looked-up class never changes, so the answers serve every scene after the
// one that first asked: [looked-up class][class], 0 not yet known, 1 is, 2 is not.
thread_local std::vector<std::vector<uint8_t>> tVerdicts;
}  // namespace

bool Scene::ClassIs(const Component& c, uint32_t slot, Matcher isA) const {
    if (slot >= tVerdicts.size()) tVerdicts.resize(slot + 1);
    std::vector<uint8_t>& row = tVerdicts[slot];
    // Room for every class known so far and some to come, so later answers rarely make the row grow.
    if (c.typeSlot_ >= row.size())
        row.resize(std::max<size_t>(c.typeSlot_ + 1, detail::TypeSlotCount() + 64), 0);
    uint8_t& v = row[c.typeSlot_];
    if (v == 0) v = isA(&c) ? 1 : 2;
    return v == 1;
}

namespace detail {
bool SceneClassIs(const Scene& scene, const Component& c, uint32_t slot, ClassTest test) {
    return scene.ClassIs(c, slot, test);
}
}  // namespace detail

const Scene::Query& Scene::QueryFor(uint32_t slot, Matcher isA) const {
    if (slot < book_->queries.size())
        if (const Query* known = book_->queries[slot].get(); known && known->stamp == book_->classesStamp)
            return *known;
    return RefreshQuery(slot, isA);
}

const Scene::Query& Scene::RefreshQuery(uint32_t slot, Matcher isA) const {
    if (slot >= book_->queries.size()) book_->queries.resize(slot + 1);
    if (!book_->queries[slot]) book_->queries[slot] = std::make_unique<Query>();
    Query& q = *book_->queries[slot];
    auto decide = [&](uint32_t cls) {
        const Book::ClassList& l = book_->classes[cls];
        if (l.members.empty()) return false;
        if (ClassIs(*l.members.front(), slot, isA)) q.lists.push_back(cls);
        return true;
    };
    if (!q.undecided.empty()) std::erase_if(q.undecided, decide);
    while (q.examined < book_->presentClasses.size()) {
        const uint32_t cls = book_->presentClasses[q.examined++];
        if (!decide(cls)) q.undecided.push_back(cls);
    }
    q.stamp = book_->classesStamp;
    return q;
}

void Scene::DropDestroyedFromLists() {
    static_assert(std::extent_v<decltype(Book::goneByHook)> == std::extent_v<decltype(Book::hookLists)>);
    Book& b = *book_;
    // A removed component is in its class's list and in the list of each hook it has, and its list
    // is in scene order as the removed ones are: a list drops them by address, from the first of
    // them on, and looks at none of the members it keeps.
    auto drop = [](ComponentPtrs& list, Component* const* gone, size_t n) {
        // Where the first goes, looked for by its address from the end, where the newest objects
        // are: every place after it is gone over anyway as the list closes up.
        const Component* head = gone[0];
        auto from = list.end();
        while (from != list.begin() && *(from - 1) != head) --from;
        if (from != list.begin()) --from;
        auto out = from;
        auto it = from;
        size_t k = 0;
        for (; it != list.end() && k < n; ++it) {
            if (*it == gone[k])
                ++k;
            else
                *out++ = *it;
        }
        out = std::copy(it, list.end(), out);
        list.erase(out, list.end());
        // Not all found where their order puts them: the list is gone over by the objects' marks.
        if (k < n) std::erase_if(list, [](const Component* c) { return c->object_->destroyRequested_; });
    };
    for (uint32_t cls : b.goneClasses) {
        Book::ClassList& l = b.classes[cls];
        drop(l.members, &b.goneByClass[l.goneAt], l.goneCount);
        l.goneCount = 0;
    }
    b.goneClasses.clear();
    b.goneByClass.clear();
    for (size_t h = 0; h < std::size(b.hookLists); ++h) {
        std::vector<Component*>& gone = b.goneByHook[h];
        if (gone.empty()) continue;
        drop(b.hookLists[h], gone.data(), gone.size());
        gone.clear();
    }
}

// ---------------- life cycle ----------------

void Scene::OnComponentAttached(Component& c) {
    if (building_ > 0 || !c.gameObject().activeInHierarchy()) {
        book_->pendingCreate.emplace_back(&c);
        return;
    }
    CreateNow(c);
}

// A component's created hook, then its activated hook if it is live, and its start queued.
void Scene::CreateNow(Component& c) {
    c.created_ = true;
    c.OnCreate();
    if (c.enabled_ && c.gameObject().activeInHierarchy() && !c.activeNotified_) {
        c.activeNotified_ = true;
        c.OnActivated();
    }
    QueueStart(c);
}

void Scene::QueueStart(Component& c) {
    book_->pendingStart.emplace_back(&c);
}

void Scene::EndBuild() {
    if (--building_ == 0) RunCreatedHooks();
}

namespace {

// Runs `hook` on every component in `queue`, also those queued while the hooks run. Each batch
// takes the spare list's room and gives it back, so queueing allocates nothing.
template <typename Hook>
[[gnu::noinline]] void DrainBatches(std::vector<Ref<Component>>& queue, std::vector<Ref<Component>>& spare,
                                    Hook&& hook) {
    while (!queue.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(spare);
        batch.swap(queue);
        struct GiveBack {
            std::vector<Ref<Component>>& batch;
            std::vector<Ref<Component>>& spare;
            ~GiveBack() {
                batch.clear();
                if (spare.capacity() < batch.capacity()) spare.swap(batch);
            }
        } giveBack{batch, spare};
        for (auto& ref : batch) {
            if (Component* c = ref.get()) hook(*c);
        }
    }
}

// The queues are empty in nearly every phase: that much is asked where the phase begins.
template <typename Hook>
inline void DrainQueue(std::vector<Ref<Component>>& queue, std::vector<Ref<Component>>& spare, Hook&& hook) {
    if (!queue.empty()) DrainBatches(queue, spare, std::forward<Hook>(hook));
}

}  // namespace

void Scene::RunCreatedHooks() {
    DrainQueue(book_->pendingCreate, book_->spareCreate, [this](Component& c) {
        if (c.created_) return;
        if (!c.gameObject().activeInHierarchy()) return;  // runs when first activated
        CreateNow(c);
    });
}

void Scene::StartPending() {
    DrainQueue(book_->pendingStart, book_->spareStart, [](Component& c) {
        if (c.started_ || !c.created_) return;
        if (!c.isActiveAndEnabled() || c.gameObject().IsDestroyed()) return;  // queued again on activation
        c.started_ = true;
        c.scene().LiveChanged(c.hooks_);
        c.OnStart();
    });
}

void Scene::OnActivationChanged(GameObject& root, bool nowActive) {
    // Every object below whose effective state follows the root's. The hooks below may change
    // activation again: each level of that gets lists of its own, kept for the next time.
    auto& pool = book_->activationLists;
    const size_t depth = book_->activationDepth;
    if (pool.size() < 2 * (depth + 1)) pool.resize(2 * (depth + 1));
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack;
    changed.swap(pool[2 * depth]);
    stack.swap(pool[2 * depth + 1]);
    changed.clear();
    stack.clear();
    // Room for the whole scene with some to spare, made when the scene has grown past it: a
    // panel shown or hidden for the first time later on allocates nothing.
    if (changed.capacity() <= objects().size()) {
        changed.reserve(2 * objects().size() + 1);
        stack.reserve(2 * objects().size() + 1);
    }
    stack.push_back(&root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o != &root && !o->activeSelf_) continue;  // stays inactive either way
        changed.push_back(o);
        for (GameObject* c : o->transform.children_) stack.push_back(c);
    }
    struct Level {
        Scene::Book& book;
        size_t depth;
        std::vector<GameObject*>& changed;
        std::vector<GameObject*>& stack;
        ~Level() {
            --book.activationDepth;
            // The pool may have grown (and moved) while the hooks ran.
            changed.clear();
            book.activationLists[2 * depth].swap(changed);
            book.activationLists[2 * depth + 1].swap(stack);
        }
    };
    ++book_->activationDepth;
    Level level{*book_, depth, changed, stack};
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

template <int Hook>
void Scene::RunHook() {
    constexpr int hook = Hook;
    // Drawing starts nothing: what was created since the last frame starts with the next one, drawn
    // or not, so a drawn game plays as a headless one does.
    if constexpr (Hook != 3) StartPending();
    // The components that take part, fixed when the phase begins: whatever is created, started,
    // enabled or activated while it runs joins the next phase. The list is made again only when
    // something it depends on has changed since it was last made (liveStamps_).
    std::vector<Book::PhaseEntry>& phase = book_->phases[hook];
    if (book_->phaseStamps[hook] != liveStamps_[hook]) {
        book_->phaseStamps[hook] = liveStamps_[hook];
        phase.clear();  // its room was made as the components joined (Register)
        const ComponentPtrs& members = book_->hookLists[hook];
        if (phase.capacity() < members.size()) phase.reserve(members.size() * 2);  // joined as it ran
        for (Component* c : members)
            if (c->started_ && c->enabled_ && !c->object_->destroyRequested_ &&
                c->object_->activeInHierarchy())
                phase.push_back({c, c->hookCalls_[hook]});
    }
    // An earlier hook of the phase may have disabled, deactivated or destroyed a later one; until
    // a hook changes anything of that kind (this hook's liveStamps_ stands), every one in the list
    // still takes part. The hook is called as the list holds it, not looked up in the component.
    const uint64_t begun = liveStamps_[hook];
    // The list stays where it is while the phase goes over it (see Register), also when a hook
    // throws out of the frame.
    struct Running {
        uint8_t& phases;
        const uint8_t before;
        ~Running() { phases = before; }
    } running{book_->runningPhases, book_->runningPhases};
    book_->runningPhases |= static_cast<uint8_t>(1u << Hook);
    for (const Book::PhaseEntry& e : phase) {
        Component* c = e.component;
        if (liveStamps_[hook] != begun && (!c->isActiveAndEnabled() || c->gameObject().IsDestroyed()))
            continue;
        e.call(*c);
    }
}

void Scene::RunFixedStep(float dt) {
    RunHook<0>();
    book_->physics.Step(dt);
}

void Scene::RunFrameHooks() {
    RunHook<1>();
}

void Scene::RunAfterFrameHooks() {
    RunHook<2>();
}

void Scene::PrepareToDraw() {
    RunHook<3>();
}

void Scene::RunLayoutHooks() {
    RunHook<4>();
}

void Scene::NotifyQuit() {
    std::vector<Component*> phase;
    for (auto& o : objects_) {
        if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (c->started() && c->enabled()) phase.push_back(c.get());
    }
    for (Component* c : phase)
        if (c->isActiveAndEnabled()) c->OnQuit();
}

void Scene::RegisterAnimator(Animator& a) {
    book_->animators.push_back(&a);
}

void Scene::ForgetAnimator(const Animator& a) {
    if (!book_) return;  // the scene's bookkeeping has gone before its objects
    auto& animators = book_->animators;
    for (size_t i = animators.size(); i-- > 0;)
        if (animators[i] == &a) {
            animators[i] = nullptr;
            book_->animatorsGone = true;
            return;
        }
}

void Scene::RunAnimators(float dt) {
    auto& animators = book_->animators;
    // The list as it stood when the pass began: animators made while it runs join at its end and
    // wait for the next pass. One that goes (with the end-of-frame flush) leaves an empty place,
    // dropped here once the pass is over.
    const size_t n = animators.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators[i];
        if (a && a->isActiveAndEnabled() && !a->gameObject().IsDestroyed()) a->Advance(dt);
    }
    if (book_->animatorsGone) {
        book_->animatorsGone = false;
        std::erase(animators, nullptr);
    }
}

// ---------------- routines ----------------

RoutineHandle Scene::StartRoutine(Component& owner, Routine routine) {
    if (!routine) return {};
    if (!owner.gameObject().activeInHierarchy()) {
        Log::Warning("Routine not started: \"" + owner.gameObject().name + "\" is inactive");
        return {};
    }
    // Entries of ended routines are used again: a routine's start makes no allocation of its own.
    std::unique_ptr<RoutineEntry> entry;
    if (!book_->spareRoutines.empty()) {
        entry = std::move(book_->spareRoutines.back());
        book_->spareRoutines.pop_back();
    } else {
        entry = std::make_unique<RoutineEntry>();
    }
    entry->id = NextId();
    entry->handle = routine.Release();
    entry->owner = Ref<Component>(&owner);
    entry->ownerAddress = &owner;
    entry->handle.promise().owner = &owner;
    RoutineEntry& e = *entry;
    book_->routines.push_back(std::move(entry));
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
        book_->routinesEnded = true;
        e.handle.destroy();
        e.handle = {};
    }
    if (error) std::rethrow_exception(error);
}

void Scene::StopRoutine(RoutineHandle h) {
    if (!h) return;
    for (auto& e : book_->routines) {
        if (e->id != h.id || e->finished) continue;
        e->finished = true;
        book_->routinesEnded = true;
        if (!e->running && e->handle) {
            e->handle.destroy();
            e->handle = {};
        }
    }
}

void Scene::StopRoutinesOf(const Component& owner) {
    for (auto& e : book_->routines) {
        if (e->ownerAddress != &owner || e->finished) continue;
        e->finished = true;
        book_->routinesEnded = true;
        if (!e->running && e->handle) {
            e->handle.destroy();
            e->handle = {};
        }
    }
}

bool Scene::IsRunning(RoutineHandle h) const {
    if (!h) return false;
    for (auto& e : book_->routines)
        if (e->id == h.id) return !e->finished;
    return false;
}

void Scene::SweepRoutines() {
    if (!book_->routinesEnded) return;  // nothing to sweep
    book_->routinesEnded = false;
    auto& routines = book_->routines;
    size_t out = 0;
    for (size_t i = 0; i < routines.size(); ++i) {
        std::unique_ptr<RoutineEntry>& e = routines[i];
        if (!e->finished || e->running) {
            if (e->finished) book_->routinesEnded = true;  // swept once it has stopped running
            if (out != i) routines[out] = std::move(e);
            ++out;
            continue;
        }
        if (e->handle) e->handle.destroy();
        e->handle = {};
        e->owner.Reset();
        e->ownerAddress = nullptr;
        e->running = e->finished = false;
        book_->spareRoutines.push_back(std::move(e));
    }
    routines.resize(out);
}

void Scene::RunRoutines() {
    const Time& t = engine_.time();
    const uint64_t frame = t.frameCount;
    for (size_t i = 0; i < book_->routines.size(); ++i) {
        RoutineEntry& e = *book_->routines[i];
        if (e.finished || e.running || !e.handle) continue;
        Component* owner = e.owner.get();
        if (!owner) {
            e.finished = true;
            book_->routinesEnded = true;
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
                ready = !IsRunning(RoutineHandle{w.child});
                break;
        }
        if (!ready || e.finished) continue;
        w.kind = WaitKind::None;
        w.condition = nullptr;
        w.child = 0;
        ResumeEntry(*book_->routines[i]);
    }
    // Delayed calls by name.
    for (size_t i = 0; i < book_->calls.size();) {
        Book::DelayedCall& c = book_->calls[i];
        Component* owner = c.owner.get();
        if (!owner) {
            book_->calls.erase(book_->calls.begin() + static_cast<long>(i));
            continue;
        }
        if (c.setFrame < frame && t.time + kTimeEpsilon >= c.target && !owner->gameObject().IsDestroyed()) {
            std::string op = std::move(c.op);
            book_->calls.erase(book_->calls.begin() + static_cast<long>(i));
            owner->CallOperation(op);
            continue;
        }
        ++i;
    }
    if (book_->routinesEnded) SweepRoutines();  // most frames end no routine
}

void Scene::ScheduleCall(Component& owner, std::string opName, float seconds) {
    book_->calls.push_back({Ref<Component>(&owner), std::move(opName), engine_.time().time + seconds,
                            engine_.time().frameCount});
}

void Scene::CancelCallsOf(const Component& owner) {
    std::erase_if(book_->calls, [&](const Book::DelayedCall& c) { return c.owner.Address() == &owner; });
}

// ---------------- destruction ----------------

void Scene::FlushDestroyed() {
    // Most frames destroy nothing and have no delayed destruction due: they look at no list.
    if (engine_.time().time + kTimeEpsilon >= book_->nextDelayedTarget) DestroyDelayedDue();
    if (book_->anyDestroyPending) RemoveDestroyed();
}

void Scene::DestroyDelayedDue() {
    Book& b = *book_;
    const double now = engine_.time().time;
    // The list is in the order of the targets: the due ones lead it. Those whose object has gone
    // already leave with them. Destroying asks for no delay, so the list stands while this runs
    // (and the order in which they are marked does not matter: the flush sorts them).
    auto& list = b.delayedDestroys;
    size_t due = 0;
    while (due < list.size() && now + kTimeEpsilon >= list[due].target) {
        if (GameObject* o = list[due].object.get()) Destroy(o);
        ++due;
    }
    list.erase(list.begin(), list.begin() + static_cast<long>(due));
    b.nextDelayedTarget = list.empty() ? std::numeric_limits<double>::infinity() : list.front().target;
}

void Scene::RemoveDestroyed() {
    book_->anyDestroyPending = false;
    // Children of a destroyed object go with it, even those attached after the request.
    std::vector<GameObject*> doomed;
    doomed.swap(book_->flushScratch);
    doomed.clear();
    for (GameObject* o : book_->destroyRequested) CollectSubtree(o, doomed);
    book_->destroyRequested.clear();
    // In scene order, which is the order of the objects' numbers.
    std::sort(doomed.begin(), doomed.end(),
              [](const GameObject* a, const GameObject* b) { return a->id() < b->id(); });
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    bool anyTagged = false;
    uint8_t goingHooks = 0;  // the hooks of the components going
    for (GameObject* o : doomed) {
        o->destroyRequested_ = true;
        anyTagged |= o->tagged_;
        goingHooks |= o->componentHooks_;
        FetchAhead(o->components_.begin(), o->components_.size() * sizeof(o->components_[0]));
    }
    LiveChanged(goingHooks);
    // The components whose routines are to be stopped, found in one pass over the routines: most
    // of those going have none. A hook below that makes anything (a routine or an object: both
    // take a number) may have started one for a component still to come, and from then on each is
    // asked for its own.
    std::vector<const Component*>& owners = book_->goingOwners;
    owners.clear();
    for (const auto& e : book_->routines)
        if (const Component* c = e->finished ? nullptr : e->owner.get(); c && c->object_->destroyRequested_)
            owners.push_back(c);
    const uint64_t madeBefore = lastId_;
    for (size_t j = 0; j < doomed.size(); ++j) {
        if (j + 2 < doomed.size())
            for (const auto& c : doomed[j + 2]->components_) FetchAhead(c.get(), kLine);
        for (auto& c : doomed[j]->components_) {
            if (lastId_ != madeBefore || std::find(owners.begin(), owners.end(), c.get()) != owners.end())
                StopRoutinesOf(*c);
            if (!book_->calls.empty()) CancelCallsOf(*c);
            if (c->activeNotified_) {
                c->activeNotified_ = false;
                c->OnDeactivated();
            }
        }
    }
    SweepRoutines();
    for (GameObject* o : doomed) {
        GameObject* p = o->transform.parent_;
        if (p && !p->destroyRequested_) {
            std::erase(p->transform.children_, o);
            p->TreeChanged();
        }
    }
    // Objects destroyed by the hooks above go too, as they are marked; the list of requests starts
    // afresh.
    const bool destroyedByHooks = !book_->destroyRequested.empty();
    book_->destroyRequested.clear();
    std::vector<std::unique_ptr<GameObject>> removed;
    removed.swap(book_->removedScratch);
    // The survivors close up in their order, from the first marked object on (objects are in the
    // order of their numbers).
    auto closeUpByMarks = [&](std::vector<std::unique_ptr<GameObject>>::iterator from) {
        auto out = from;
        for (auto j = from; j != objects_.end(); ++j) {
            if ((*j)->destroyRequested_) {
                anyTagged |= (*j)->tagged_;
                removed.push_back(std::move(*j));
            } else {
                if (out != j) *out = std::move(*j);
                ++out;
            }
        }
        objects_.erase(out, objects_.end());
    };
    if (destroyedByHooks || doomed.empty()) {
        closeUpByMarks(objects_.begin());
    } else {
        // Only the doomed go: each is told by its address, and the survivors between them are
        // moved up without being looked at. The first of them is mostly among the newest objects,
        // at the end: it is looked for there by its address, reading no object; further back, by
        // its number.
        constexpr long kNewest = 64;
        auto first = objects_.end();
        const auto newest = objects_.end() - std::min<long>(kNewest, std::ssize(objects_));
        while (first != newest && (first - 1)->get() != doomed.front()) --first;
        if (first != newest)
            --first;
        else
            first = std::lower_bound(
                objects_.begin(), newest, doomed.front()->id(),
                [](const std::unique_ptr<GameObject>& o, uint64_t id) { return o->id() < id; });
        auto out = first;
        auto j = first;
        size_t k = 0;
        for (; j != objects_.end() && k < doomed.size(); ++j) {
            if (j->get() == doomed[k]) {
                ++k;
                removed.push_back(std::move(*j));
            } else {
                if (out != j) *out = std::move(*j);
                ++out;
            }
        }
        out = std::move(j, objects_.end(), out);
        objects_.erase(out, objects_.end());
        // One was not where its number puts it (it is not of this scene): the marked ones after it,
        // which come after every one removed so far, are told by their marks.
        if (k < doomed.size()) closeUpByMarks(first);
    }
    if (anyTagged)
        for (TagList& l : book_->tags)
            std::erase_if(l.objects, [](const GameObject* o) { return o->destroyRequested_; });
    // The removed objects are in scene order, and so are their components: they are noted by hook
    // in that order, and by class in runs of one class each, in that order within the run.
    Book& b = *book_;
    for (auto& o : removed)
        for (auto& c : o->components_) {
            Component* gone = c.get();
            goingHooks |= gone->hooks_;
            if (b.classes[gone->typeSlot_].goneCount++ == 0) b.goneClasses.push_back(gone->typeSlot_);
            for (uint32_t h = 0, hooks = gone->hooks_; hooks; ++h, hooks >>= 1)
                if (hooks & 1u) b.goneByHook[h].push_back(gone);
        }
    size_t total = 0;
    for (uint32_t cls : b.goneClasses) {
        Book::ClassList& l = b.classes[cls];
        l.goneAt = total;
        total += l.goneCount;
        l.goneCount = 0;
    }
    b.goneByClass.resize(total);
    for (auto& o : removed)
        for (auto& c : o->components_) {
            Book::ClassList& l = b.classes[c->typeSlot_];
            b.goneByClass[l.goneAt + l.goneCount++] = c.get();
        }
    DropDestroyedFromLists();
    LiveChanged(goingHooks);  // the phase lists hold none of the removed components from here on
    // A remembered first answer that goes is looked for again; the others stand (the first of the
    // survivors is still first). Each removed component looks at the answers of the classes it is
    // of, so those that stand, far apart in memory, are not read.
    if (!b.firstsAsked.empty())
        for (auto& o : removed)
            for (auto& c : o->components_)
                for (uint32_t slot : AskedClassesOf(*c)) {
                    FirstAnswer& a = firsts_[slot];
                    for (int k = 0; k < 2; ++k)
                        if (a.known[k] && a.found[k] == c.get()) a.known[k] = false;
                }
    for (auto& o : removed) {
        o->transform.parent_ = nullptr;
        o->transform.children_.clear();
    }
    EndObjects(removed);  // components' destructors unregister from physics here
    doomed.clear();
    book_->flushScratch.swap(doomed);
    book_->removedScratch.swap(removed);
}

}  // namespace engine
