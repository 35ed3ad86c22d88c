// UI rectangles, widgets and the event system that turns the pointer into presses, clicks and
// slider drags. Layout is a plain walk down the object tree from the canvas: an element sits at its
// local position from its anchor in the parent's rectangle, scaled by everything above it.
#include "engine/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/scene.h"
#include "scene_book.h"
#include "ui_pass.h"

namespace engine {
namespace {

// An element's placement in canvas units: where its pivot is, how much everything above it
// scales it, and its rectangle in its own units.
struct Frame {
    Vec2 pivotPos{0, 0};
    Vec2 scale{1, 1};
    Vec2 size{0, 0};
    Vec2 pivot{0.5f, 0.5f};
};

Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

Frame CanvasFrame(const Canvas& c) {
    return {{0, 0}, {1, 1}, c.size(), {0.5f, 0.5f}};
}

Frame ChildFrame(const Frame& parent, const GameObject& child) {
    const Vec3& lp3 = child.transform.localPosition;
    const Vec3& ls3 = child.transform.localScale;
    Vec2 offset = Mul({lp3.x, lp3.y}, parent.scale);
    Frame f;
    f.scale = Mul(parent.scale, {ls3.x, ls3.y});
    if (auto* rt = child.GetComponent<RectTransform>()) {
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

RectTransform::CanvasRect ToRect(const Frame& f) {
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
    return ChildFrame(parent ? FrameOf(*parent) : Frame{}, o);
}

// What the hit test asks of a component's class, found once per class and scene.
constexpr uint8_t kKnown = 1, kGraphic = 2, kFadeGroup = 4;
uint8_t HitKind(SceneBookAccess::Book& book, const Component& c) {
    const uint32_t cls = SceneBookAccess::ClassOf(c);
    auto& kinds = book.hitKinds;
    if (cls >= kinds.size()) kinds.resize(cls + 64, 0);
    uint8_t& k = kinds[cls];
    if (!k)
        k = kKnown | (dynamic_cast<const Graphic*>(&c) ? kGraphic : 0) |
            (dynamic_cast<const FadeGroup*>(&c) ? kFadeGroup : 0);
    return k;
}

// Depth first in drawing order; the last hit is the one drawn on top. Subtrees that are inactive,
// do not take the pointer, or belong to a canvas of their own are skipped.
void HitWalk(const GameObject& o, const Frame& f, Vec2 p, const GameObject*& top,
             SceneBookAccess::Book& book) {
    // One pass over the components: a fade group that lets the pointer through, a target.
    bool target = false;
    for (const auto& c : o.components()) {
        const uint8_t k = HitKind(book, *c);
        if (k & kFadeGroup) {
            const auto& g = static_cast<const FadeGroup&>(*c);
            if (g.enabled() && !g.blocksRaycasts) return;
        }
        if (k & kGraphic) {
            const auto& g = static_cast<const Graphic&>(*c);
            target |= g.enabled() && g.raycastTarget;
        }
    }
    if (target && ToRect(f).Contains(p)) top = &o;
    for (GameObject* child : o.transform.children()) {
        if (!child->activeSelf()) continue;
        if (child->GetComponent<Canvas>()) continue;
        HitWalk(*child, ChildFrame(f, *child), p, top, book);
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
    return FrameOf(gameObject()).size;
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
    for (GameObject* p = &gameObject(); p; p = p->transform.parent())
        if (auto* c = p->GetComponent<Canvas>()) return c;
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
    scene.ForEach<Canvas>([&](Canvas* c) {
        if (c->enabled() && !c->worldSpace) out.push_back(c);
    });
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

void FitCanvases(const Scene& scene, Vec2 screenSize) {
    // Each canvas fits on its own, so the drawing order does not matter here (and no list is made).
    scene.ForEach<Canvas>([&](Canvas* c) {
        if (c->enabled() && !c->worldSpace) c->FitTo(screenSize);
    });
}

GameObject* HitTest(const Scene& scene, Vec2 screenPoint, Vec2 screenSize) {
    const GameObject* top = nullptr;
    std::vector<Canvas*>& canvases = SceneBookAccess::Of(scene).canvases;
    ScreenCanvases(scene, canvases);
    for (Canvas* c : canvases) {
        c->FitTo(screenSize);
        const GameObject* hit = nullptr;
        HitWalk(c->gameObject(), CanvasFrame(*c), c->ScreenToCanvas(screenPoint, screenSize), hit,
                SceneBookAccess::Of(scene));
        if (hit) top = hit;  // later canvases draw over earlier ones
    }
    return const_cast<GameObject*>(top);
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
