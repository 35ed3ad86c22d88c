#include "content/SafeArea.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/ui.h"

namespace content {

namespace {

// Whether the object of id `ancestor` is `object` or stands above it. Known by id, never by
// address: an object made after another went may take its memory, never its id.
bool IsAtOrAbove(uint64_t ancestor, const engine::GameObject* object) {
    for (const engine::GameObject* p = object; p; p = p->transform.parent())
        if (p->id() == ancestor) return true;
    return false;
}

}  // namespace

engine::Canvas* SafeAreaLayer::FindCanvas() {
    if (!rect_) rect_ = GetComponent<engine::RectTransform>();
    if (!rect_) return nullptr;
    if (canvas_ && IsAtOrAbove(canvasObject_, &gameObject())) return canvas_;
    canvas_ = rect_->canvas();
    canvasObject_ = canvas_ ? canvas_->gameObject().id() : 0;
    return canvas_;
}

void SafeAreaLayer::Apply() {
    // The canvas found before while it still stands above the layer, else looked for again.
    engine::Canvas* canvas = canvas_ && IsAtOrAbove(canvasObject_, &gameObject()) ? canvas_ : FindCanvas();
    if (!canvas) return;
    const engine::RectTransform* rt = rect_;
    const engine::Engine& e = engine();
    const engine::Vec2 screen = e.screenSize;
    const engine::Engine::Insets safe = e.safeArea;
    // Compared where they stand, field by field: most layout changes leave the layer as it was.
    if (last_ && last_->screen == screen && last_->safeTop == safe.top && last_->safeBottom == safe.bottom &&
        last_->canvas == canvas && last_->reference == canvas->referenceResolution &&
        last_->maxAspect == canvas->maxAspect && last_->insetTop == rt->insetTop &&
        last_->insetBottom == rt->insetBottom)
        return;
    Layout(*canvas, screen, safe.top, safe.bottom);
}

void SafeAreaLayer::Layout(const engine::Canvas& canvas, engine::Vec2 screen, float safeTop,
                           float safeBottom) {
    engine::RectTransform* rt = rect_;
    const float scale = canvas.ScaleFactor(screen);
    if (!(scale > 0)) return;
    const engine::Vec2 half = canvas.SizeFor(screen) * 0.5f;
    // Pixels are counted up from the screen's foot: the bars are what lies beyond the canvas.
    const float topBar = screen.y - canvas.CanvasToScreen({0, half.y}, screen).y;
    const float footBar = canvas.CanvasToScreen({0, -half.y}, screen).y;
    rt->insetTop = std::max(0.0f, safeTop - topBar) / scale;
    rt->insetBottom = std::max(0.0f, safeBottom - footBar) / scale;
    last_ = Basis{screen,           safeTop,      safeBottom,     &canvas, canvas.referenceResolution,
                  canvas.maxAspect, rt->insetTop, rt->insetBottom};
}

bool SafeAreaBleed::Find() {
    // A part not there yet is looked for again at every frame, as it may still be added.
    if (!rect_) rect_ = GetComponent<engine::RectTransform>();
    if (!image_) image_ = GetComponent<engine::Image>();
    engine::GameObject* bar = gameObject().transform.parent();
    if (!rect_ || !bar) return false;
    if (bar->id() == bar_ && layer_ && IsAtOrAbove(layerObject_, bar)) {
        if (!barRect_) barRect_ = bar->GetComponent<engine::RectTransform>();
        if (!barImage_) barImage_ = bar->GetComponent<engine::Image>();
        return barRect_ != nullptr;
    }
    bar_ = bar->id();
    barRect_ = bar->GetComponent<engine::RectTransform>();
    barImage_ = bar->GetComponent<engine::Image>();
    layer_ = nullptr;
    layerObject_ = 0;
    for (engine::GameObject* p = bar; p && !layer_; p = p->transform.parent())
        if (p->GetComponent<SafeAreaLayer>()) {
            layer_ = p->GetComponent<engine::RectTransform>();
            layerObject_ = p->id();
        }
    return layer_ && barRect_;
}

void SafeAreaBleed::Apply() {
    if (!Find()) return;
    engine::RectTransform* rt = rect_;
    const float band = top ? layer_->insetTop : layer_->insetBottom;
    rt->anchor = {0.5f, top ? 1.0f : 0.0f};
    rt->pivot = {0.5f, top ? 0.0f : 1.0f};
    rt->size = {barRect_->size.x, band};
    rt->SetAnchoredPosition({0, 0});
    if (image_ && barImage_) image_->color = barImage_->color;
}

void BleedIntoBand(engine::GameObject& bar, bool top) {
    engine::GameObject& o = bar.AddChild(top ? "TopBand" : "FootBand");
    o.AddComponent<engine::RectTransform>().size = {0, 0};
    auto& image = o.AddComponent<engine::Image>();
    image.raycastTarget = false;
    o.AddComponent<SafeAreaBleed>().top = top;
}

}  // namespace content
