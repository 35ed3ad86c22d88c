// UI rectangles, widgets and the event system that turns the pointer into presses, clicks and
// slider drags. Layout is a plain walk down the object tree from the canvas: an element sits at its
// local position from its anchor in the parent's rectangle, scaled by everything above it.
#include "engine/ui.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>

#include "engine/engine.h"
#include "engine/scene.h"
#include "scene_book.h"
#include "ui_pass.h"

namespace engine {
namespace {

using Frame = ElementFrame;

Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

Frame CanvasFrame(const Canvas& c) {
    return {{0, 0}, {1, 1}, c.size(), {0.5f, 0.5f}};
}

// The child's frame within its parent's; rt is the child's rectangle (nullptr without one).
[[gnu::always_inline]] inline Frame ChildFrame(const Frame& parent, const GameObject& child,
                                               const RectTransform* rt) {
    const Vec3& lp3 = child.transform.localPosition;
    const Vec3& ls3 = child.transform.localScale;
    Vec2 offset = Mul({lp3.x, lp3.y}, parent.scale);
    Frame f;
    f.scale = Mul(parent.scale, {ls3.x, ls3.y});
    if (rt) {
        f.pivot = rt->pivot;
        if (rt->stretch) {
            // Filling the parent: with no offset the rectangle covers the parent's exactly, so the
            // pivot lands on the matching point of the parent's rectangle.
            f.size = parent.size;
            Vec2 shift = Mul(Mul(rt->pivot - parent.pivot, parent.size), parent.scale);
            f.pivotPos = parent.pivotPos + shift + offset;
            if (rt->insetTop != 0 || rt->insetBottom != 0) {
                // The rectangle between the insets: its foot rises by the bottom inset and its
                // height loses both; the pivot keeps its place within it.
                const float height = std::max(0.0f, parent.size.y - rt->insetTop - rt->insetBottom);
                const float foot = parent.pivotPos.y - parent.pivot.y * parent.size.y * parent.scale.y +
                                   rt->insetBottom * parent.scale.y;
                f.size.y = height;
                f.pivotPos.y = foot + rt->pivot.y * height * parent.scale.y + offset.y;
            }
        } else {
            f.size = rt->size;
            Vec2 fromPivot = Mul(Mul(rt->anchor - parent.pivot, parent.size), parent.scale);
            f.pivotPos = parent.pivotPos + fromPivot + offset;
        }
    } else {
        // A plain object between elements moves and scales what is below it but has no
        // rectangle of its own: it passes its parent's on.
        f.size = parent.size;
        f.pivot = parent.pivot;
        f.pivotPos = parent.pivotPos + offset;
    }
    return f;
}

[[gnu::always_inline]] inline RectTransform::CanvasRect ToRect(const Frame& f) {
    Vec2 extent = Mul(f.size, f.scale);
    Vec2 a = f.pivotPos - Mul(f.pivot, extent);
    Vec2 b = a + extent;
    RectTransform::CanvasRect r;
    r.min = {std::min(a.x, b.x), std::min(a.y, b.y)};
    r.max = {std::max(a.x, b.x), std::max(a.y, b.y)};
    r.pivotPos = f.pivotPos;
    r.scale = f.scale;
    return r;
}

// The frame of an object: from its nearest canvas (ancestor or self) down to it; without a
// canvas, from the top of its tree with the origin as the parent's pivot. Walks up, then lays out
// on the way back down, so no list of the chain is made.
Frame FrameOf(const GameObject& o) {
    if (auto* c = o.GetComponent<Canvas>()) return CanvasFrame(*c);
    const GameObject* parent = o.transform.parent();
    return ChildFrame(parent ? FrameOf(*parent) : Frame{}, o, o.GetComponent<RectTransform>());
}

// An object's canvas and rectangle (the first of each, as GetComponent finds them) in one pass over
// its components. Both classes have no subclasses, so their class numbers name them.
struct Element {
    const Canvas* canvas = nullptr;
    const RectTransform* rect = nullptr;
};
struct ElementClasses {
    static_assert(std::is_final_v<Canvas> && std::is_final_v<RectTransform>);
    uint32_t canvas = detail::TypeSlot<Canvas>();
    uint32_t rect = detail::TypeSlot<RectTransform>();
    Element Of(const GameObject& o) const {
        Element e;
        for (const auto& c : o.components()) {
            const uint32_t cls = SceneBookAccess::ClassOf(*c);
            if (cls == canvas && !e.canvas) e.canvas = static_cast<const Canvas*>(c.get());
            if (cls == rect && !e.rect) e.rect = static_cast<const RectTransform*>(c.get());
        }
        return e;
    }
};

// The size alone of FrameOf(o): a canvas and a rectangle that does not stretch have their own; a
// stretched rectangle takes its parent's (less its insets) and a plain object passes its parent's
// on, so the walk up stops at the first element with a size of its own.
Vec2 SizeOf(const GameObject& o, const ElementClasses& classes) {
    const Element e = classes.Of(o);
    if (e.canvas) return e.canvas->size();
    const RectTransform* rt = e.rect;
    if (rt && !rt->stretch) return rt->size;
    const GameObject* parent = o.transform.parent();
    Vec2 size = parent ? SizeOf(*parent, classes) : Frame{}.size;
    if (rt && (rt->insetTop != 0 || rt->insetBottom != 0))
        size.y = std::max(0.0f, size.y - rt->insetTop - rt->insetBottom);
    return size;
}

// What the hit test asks of a component's class, found once per class and scene.
constexpr uint8_t kKnown = 1, kGraphic = 2, kFadeGroup = 4, kCanvas = 8, kRect = 16;
// Out of line: it runs once per class, and kept apart it leaves the walk's loop lean.
[[gnu::noinline]] uint8_t LearnHitKind(uint8_t& kind, const Component& c) {
    return kind = kKnown | (dynamic_cast<const Graphic*>(&c) ? kGraphic : 0) |
                  (dynamic_cast<const FadeGroup*>(&c) ? kFadeGroup : 0) |
                  (dynamic_cast<const Canvas*>(&c) ? kCanvas : 0) |
                  (dynamic_cast<const RectTransform*>(&c) ? kRect : 0);
}

// Makes a canvas's hit list: the canvas's own object first, then what is below it in drawing
// order (parents before children, earlier siblings before later ones). An object stays in the list
// when it or something below it has a graphic that takes the pointer; subtrees of a canvas of
// their own are left to that canvas's list. A hidden child is not walked: it goes on the list's
// hidden objects, and the list holds while they all stay hidden (a listed object hidden since is
// passed over by the test).
struct HitListMaker {
    uint8_t* kinds;  // by class number, covering every number handed out
    HitList& list;

    void Add(const GameObject& o, uint32_t parent, bool root) {
        const auto graphics = static_cast<uint32_t>(list.graphics.size());
        const auto fades = static_cast<uint32_t>(list.fades.size());
        const size_t watched = list.watched.size();
        HitList::Entry e{&o, nullptr, parent, 0, graphics, 0, fades, 0};
        for (const auto& c : o.components()) {
            uint8_t k = kinds[SceneBookAccess::ClassOf(*c)];
            if (!k) k = LearnHitKind(kinds[SceneBookAccess::ClassOf(*c)], *c);
            if (k == kKnown) continue;
            if ((k & kCanvas) && !root) {
                // A canvas of its own: what was taken of the object is given back.
                list.graphics.resize(graphics);
                list.fades.resize(fades);
                list.watched.resize(watched);
                return;
            }
            if (k & kFadeGroup) list.fades.push_back(static_cast<const FadeGroup*>(c.get()));
            if (k & kGraphic) {
                const auto* g = static_cast<const Graphic*>(c.get());
                (g->raycastTarget ? list.graphics : list.watched).push_back(g);
            }
            if ((k & kRect) && !e.rect) e.rect = static_cast<const RectTransform*>(c.get());
        }
        e.graphicsEnd = static_cast<uint32_t>(list.graphics.size());
        e.fadesEnd = static_cast<uint32_t>(list.fades.size());
        const auto index = static_cast<uint32_t>(list.entries.size());
        list.entries.push_back(e);
        for (const GameObject* child : o.transform.children()) {
            if (child->activeSelf())
                Add(*child, index, false);
            else
                list.hidden.push_back(child);
        }
        HitList::Entry& added = list.entries[index];
        added.end = static_cast<uint32_t>(list.entries.size());
        // Nothing here or below takes the pointer: no test needs the object's frame.
        if (!root && added.end == index + 1 && added.graphics == added.graphicsEnd) {
            list.fades.resize(added.fades);
            list.entries.pop_back();
        }
    }
};

const GameObject& TopOf(const GameObject& o) {
    const GameObject* top = &o;
    while (const GameObject* p = top->transform.parent()) top = p;
    return *top;
}

// The canvas's hit list, made again when its tree changed shape, an object left out as hidden is
// shown or a graphic that took no pointer now does.
HitList& HitListOf(SceneBookAccess::Book& book, const Canvas& canvas) {
    const GameObject& top = TopOf(canvas.gameObject());
    HitList* list = nullptr;
    for (auto& l : book.hitLists)
        if (l->canvas == &canvas) list = l.get();
    if (list && list->top == &top && list->topId == top.id() &&
        list->topRevision == SceneBookAccess::TreeRevision(top) &&
        std::none_of(list->hidden.begin(), list->hidden.end(),
                     [](const GameObject* o) { return o->activeSelf(); }) &&
        std::none_of(list->watched.begin(), list->watched.end(),
                     [](const Graphic* g) { return g->raycastTarget; }))
        return *list;
    if (!list) list = book.hitLists.emplace_back(std::make_unique<HitList>()).get();
    list->canvas = &canvas;
    list->top = &top;
    list->topId = top.id();
    list->topRevision = SceneBookAccess::TreeRevision(top);
    list->entries.clear();
    list->graphics.clear();
    list->fades.clear();
    list->watched.clear();
    list->hidden.clear();
    HitListMaker{book.hitKinds.data(), *list}.Add(canvas.gameObject(), 0, true);
    list->frames.resize(list->entries.size());
    return *list;
}

// The topmost target of the canvas under each point (in canvas units), or nullptr: the last one
// in drawing order whose rectangle holds it. Inactive objects, and those under an enabled fade
// group that lets the pointer through, are passed over with everything below them.
void TestList(HitList& list, const Canvas& canvas, const Vec2* points, size_t count,
              const GameObject** hits) {
    std::fill(hits, hits + count, nullptr);
    auto blocked = [&](const HitList::Entry& e) {
        for (uint32_t i = e.fades; i < e.fadesEnd; ++i)
            if (list.fades[i]->enabled() && !list.fades[i]->blocksRaycasts) return true;
        return false;
    };
    auto takes = [&](const HitList::Entry& e) {
        for (uint32_t i = e.graphics; i < e.graphicsEnd; ++i)
            if (list.graphics[i]->enabled() && list.graphics[i]->raycastTarget) return true;
        return false;
    };
    auto test = [&](const HitList::Entry& e, const Frame& f) {
        const RectTransform::CanvasRect r = ToRect(f);
        for (size_t i = 0; i < count; ++i)
            if (r.Contains(points[i])) hits[i] = e.object;
    };
    const std::vector<HitList::Entry>& entries = list.entries;
    Frame* frames = list.frames.data();
    if (blocked(entries[0])) return;
    frames[0] = CanvasFrame(canvas);
    if (takes(entries[0])) test(entries[0], frames[0]);
    for (uint32_t i = 1; i < entries.size();) {
        const HitList::Entry& e = entries[i];
        if (!e.object->activeSelf() || blocked(e)) {
            i = e.end;
            continue;
        }
        frames[i] = ChildFrame(frames[e.parent], *e.object, e.rect);
        if (takes(e)) test(e, frames[i]);
        ++i;
    }
}

// Calls fn for every enabled screen-space canvas on a shown object, in scene order, as
// ForEach<Canvas> visits them. Canvas has no subclasses, so its own class's list holds every one
// and the frame's passes read it without a query. The canvas's own flags are asked first: most
// canvases are the world-space ones of health bars. fn must not add canvases.
template <class Fn>
void ForEachScreenCanvas(const Scene& scene, Fn&& fn) {
    static_assert(std::is_final_v<Canvas>);
    const auto& classes = SceneBookAccess::Of(scene).classes;
    const uint32_t slot = detail::TypeSlot<Canvas>();
    if (slot >= classes.size()) return;
    for (Component* member : classes[slot].members) {
        auto* c = static_cast<Canvas*>(member);
        if (!c->worldSpace && c->enabled() && c->gameObject().activeInHierarchy()) fn(c);
    }
}

// The last enabled back action of a shown subtree in drawing order.
void BackWalk(const GameObject& o, BackAction*& top) {
    for (auto* a : o.GetComponents<BackAction>())
        if (a->enabled() && a->onBack) top = a;
    for (GameObject* child : o.transform.children()) {
        if (!child->activeSelf()) continue;
        if (child->GetComponent<Canvas>()) continue;
        BackWalk(*child, top);
    }
}

// The selectable that handles the pointer for a hit object: the nearest enabled one at or above
// it. A non-interactable one still swallows the pointer, as a greyed-out button does.
Selectable* HandlerOf(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->transform.parent())
        if (auto* s = o->FindComponent<Selectable>([](const Selectable& s) { return s.enabled(); })) return s;
    return nullptr;
}

bool CanUse(const Selectable& s) {
    return s.isActiveAndEnabled() && s.IsInteractable();
}

void DragSlider(Slider& slider, Vec2 pointer, Vec2 screen) {
    Vec2 local;
    if (!slider.GetComponent<RectTransform>()) return;
    if (!slider.GetComponent<RectTransform>()->ScreenPointToLocalPoint(pointer, screen, local)) return;
    Frame f = FrameOf(slider.gameObject());
    if (!(f.size.x > 0)) return;
    float t = (local.x + f.pivot.x * f.size.x) / f.size.x;
    slider.SetNormalizedValue(Clamp01(t));
}

}  // namespace

// ---------------------------------------------------------------- RectTransform

Vec2 RectTransform::EffectiveSize() const {
    static const ElementClasses classes;
    return SizeOf(gameObject(), classes);
}

RectTransform::CanvasRect RectTransform::RectInCanvas() const {
    return ToRect(FrameOf(gameObject()));
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screenPoint, Vec2& localPoint) const {
    return ScreenPointToLocalPoint(screenPoint, engine().screenSize, localPoint);
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screenPoint, Vec2 screenSize, Vec2& localPoint) const {
    Canvas* c = canvas();
    if (!c || c->worldSpace) return false;
    Frame f = FrameOf(gameObject());
    if (f.scale.x == 0 || f.scale.y == 0) return false;
    Vec2 p = c->ScreenToCanvas(screenPoint, screenSize) - f.pivotPos;
    localPoint = {p.x / f.scale.x, p.y / f.scale.y};
    return true;
}

Canvas* RectTransform::canvas() const {
    // Canvas has no subclasses: its components are those with its class number.
    static_assert(std::is_final_v<Canvas>);
    const uint32_t canvasClass = detail::TypeSlot<Canvas>();
    for (GameObject* p = &gameObject(); p; p = p->transform.parent())
        for (const auto& c : p->components())
            if (SceneBookAccess::ClassOf(*c) == canvasClass) return static_cast<Canvas*>(c.get());
    return nullptr;
}

// ---------------------------------------------------------------- Canvas

Vec2 Canvas::SizeFor(Vec2 screen) const {
    Vec2 ref = referenceResolution;
    if (!(ref.x > 0) || !(ref.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return ref;
    float shape = screen.y / screen.x;
    if (!std::isfinite(shape) || shape <= ref.y / ref.x) return ref;
    float tallest = std::max(maxAspect, ref.y / ref.x);
    return {ref.x, ref.x * std::min(shape, tallest)};
}

float Canvas::ScaleFactor(Vec2 screen) const {
    Vec2 size = SizeFor(screen);
    float s = std::min(screen.x / size.x, screen.y / size.y);
    // A minimised window or an unset layout gives no usable fit; keep the mapping finite.
    if (!(s > 0) || !std::isfinite(s)) return 1;
    return s;
}

Vec2 Canvas::ScreenToCanvas(Vec2 screenPoint, Vec2 screen) const {
    float s = ScaleFactor(screen);
    Vec2 centred = screenPoint - screen * 0.5f;
    return {centred.x / s, centred.y / s};
}

Vec2 Canvas::CanvasToScreen(Vec2 canvasPoint, Vec2 screen) const {
    return canvasPoint * ScaleFactor(screen) + screen * 0.5f;
}

// ---------------------------------------------------------------- widgets

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (const GameObject* o = &gameObject(); o; o = o->transform.parent())
        if (o->FindComponent<FadeGroup>([](const FadeGroup& g) { return g.enabled() && !g.interactable; }))
            return false;
    return true;
}

void Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

float Slider::Constrain(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Clamp(v, lo, hi);
    if (wholeNumbers) v = static_cast<float>(RoundHalfEven(v));
    return v;
}

void Slider::SetValue(float v) {
    if (std::isnan(v)) return;  // a broken drag or formula must not poison the stored value
    float c = Constrain(v);
    if (c == value_) return;
    value_ = c;
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    if (std::isnan(v)) return;
    value_ = Constrain(v);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(isOn_);
}

namespace ui {

float EffectiveAlpha(const GameObject& o) {
    float a = 1;
    for (const GameObject* p = &o; p; p = p->transform.parent())
        p->FindComponent<FadeGroup>([&](const FadeGroup& g) {
            if (g.enabled()) a *= g.alpha;
            return false;
        });
    return a;
}

void ScreenCanvases(const Scene& scene, std::vector<Canvas*>& out) {
    out.clear();
    ForEachScreenCanvas(scene, [&](Canvas* c) { out.push_back(c); });
    // By sorting order, creation order among equals (an insertion sort: a scene has a few).
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j)
            std::swap(out[j], out[j - 1]);
}

std::vector<Canvas*> ScreenCanvases(const Scene& scene) {
    std::vector<Canvas*> out;
    ScreenCanvases(scene, out);
    return out;
}

BackAction* TopmostBackAction(const Scene& scene) {
    BackAction* top = nullptr;
    std::vector<Canvas*>& canvases = SceneBookAccess::Of(scene).canvases;
    ScreenCanvases(scene, canvases);
    for (Canvas* c : canvases) BackWalk(c->gameObject(), top);
    return top;
}

bool FitCanvases(const Scene& scene, Vec2 screenSize) {
    // Each canvas fits on its own, so the drawing order does not matter here (and no list is made).
    bool changed = false;
    ForEachScreenCanvas(scene, [&](Canvas* c) { changed |= c->FitTo(screenSize); });
    return changed;
}

void HitTest(const Scene& scene, std::span<const Vec2> screenPoints, Vec2 screenSize,
             std::span<GameObject*> hits) {
    constexpr size_t kMaxPoints = 4;
    const size_t n = std::min(screenPoints.size(), hits.size());
    if (n == 0) return;
    auto& book = SceneBookAccess::Of(scene);
    // Every class number handed out so far, so the lists are made without growing the table.
    if (book.hitKinds.size() < detail::TypeSlotCount()) book.hitKinds.resize(detail::TypeSlotCount() + 64, 0);
    std::vector<Canvas*>& canvases = book.canvases;
    ScreenCanvases(scene, canvases);
    for (Canvas* c : canvases) c->FitTo(screenSize);
    for (size_t from = 0; from < n; from += kMaxPoints) {
        const size_t count = std::min(n - from, kMaxPoints);
        const GameObject* top[kMaxPoints] = {};
        size_t open = count;
        // Later canvases draw over earlier ones: a point hit on one is not looked for below it.
        for (size_t k = canvases.size(); k-- > 0 && open > 0;) {
            const Canvas* c = canvases[k];
            Vec2 points[kMaxPoints];
            for (size_t i = 0; i < count; ++i)
                points[i] = c->ScreenToCanvas(screenPoints[from + i], screenSize);
            const GameObject* found[kMaxPoints];
            TestList(HitListOf(book, *c), *c, points, count, found);
            for (size_t i = 0; i < count; ++i)
                if (!top[i] && found[i]) {
                    top[i] = found[i];
                    --open;
                }
        }
        for (size_t i = 0; i < count; ++i) hits[from + i] = const_cast<GameObject*>(top[i]);
    }
    // Lists of canvases no longer shown go once they outnumber the shown ones by a few.
    if (book.hitLists.size() > canvases.size() + 4)
        std::erase_if(book.hitLists, [&](const std::unique_ptr<HitList>& l) {
            return std::find(canvases.begin(), canvases.end(), l->canvas) == canvases.end();
        });
}

GameObject* HitTest(const Scene& scene, Vec2 screenPoint, Vec2 screenSize) {
    GameObject* hit = nullptr;
    HitTest(scene, {&screenPoint, 1}, screenSize, {&hit, 1});
    return hit;
}

RectTransform::CanvasRect ToggleBox(const RectTransform::CanvasRect& row) {
    RectTransform::CanvasRect box = row;
    const float h = row.max.y - row.min.y;
    const float side = h * 0.86f;
    box.min = {row.min.x + h * 0.07f, row.min.y + (h - side) * 0.5f};
    box.max = {box.min.x + side, box.min.y + side};
    return box;
}

RectTransform::CanvasRect VisibleRect(const GameObject& control) {
    const auto* rt = control.GetComponent<RectTransform>();
    if (!rt) return {};
    RectTransform::CanvasRect r = rt->RectInCanvas();
    if (auto* t = control.GetComponent<Toggle>(); t && t->enabled()) return ToggleBox(r);
    return r;
}

void ProcessPointer(Engine& engine, Scene& scene) {
    const FrameInput& in = engine.input();
    if (in.backPressed)
        if (BackAction* back = TopmostBackAction(scene)) {
            auto act = back->onBack;  // the action may close (and destroy) its own panel
            act();
        }
    Vec2 screen = engine.screenSize;
    bool active = in.pointerDown || in.pointerHeld || in.pointerUp;
    // Taken before any click runs, so a button that hides its own panel still keeps this frame's
    // tap away from combat.
    GameObject* hit = active ? HitTest(scene, in.pointerPosition, screen) : nullptr;
    engine.pointerOverUI = hit != nullptr;

    // The press lives in the widget's own flag, and the scene remembers which widget holds it, so
    // a scene switch or a destroyed widget leaves nothing stale behind and no widget is searched.
    Ref<Selectable>& held = SceneBookAccess::Of(scene).pressed;
    if (!active && !held.Address()) return;  // no pointer and no press: the common frame
    Selectable* pressed = held.get();
    if (pressed && !pressed->pressed) pressed = nullptr;

    if (!active) {
        if (pressed) pressed->pressed = false;  // the release was never reported
        if (held.Address()) held.Reset();
        return;
    }

    if (in.pointerDown) {
        if (pressed) pressed->pressed = false;
        pressed = nullptr;
        if (Selectable* h = HandlerOf(hit); h && CanUse(*h)) {
            h->pressed = true;
            pressed = h;
        }
    }
    if (held.Address() != pressed || (pressed && !held)) held = Ref<Selectable>(pressed);
    Selectable* target = pressed;
    if (!target) return;

    if (auto* slider = dynamic_cast<Slider*>(target); slider && CanUse(*slider))
        DragSlider(*slider, in.pointerPosition, screen);

    if (in.pointerUp) {
        target->pressed = false;
        held.Reset();
        if (HandlerOf(hit) != target) return;  // released elsewhere: no click
        if (auto* b = dynamic_cast<Button*>(target))
            b->Click();
        else if (auto* t = dynamic_cast<Toggle*>(target))
            t->Click();
    }
}

}  // namespace ui
}  // namespace engine
