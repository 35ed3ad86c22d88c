#include "content/SafeArea.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/ui.h"

namespace content {

void SafeAreaLayer::Apply() {
    auto* rt = GetComponent<engine::RectTransform>();
    engine::Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!canvas) return;
    const engine::Vec2 screen = engine().screenSize;
    const engine::Engine::Insets& safe = engine().safeArea;
    Basis basis{
        screen,       safe.top,       safe.bottom, canvas, canvas->referenceResolution, canvas->maxAspect,
        rt->insetTop, rt->insetBottom};
    if (last_ && *last_ == basis) return;
    const float scale = canvas->ScaleFactor(screen);
    if (!(scale > 0)) return;
    const engine::Vec2 half = canvas->SizeFor(screen) * 0.5f;
    // Pixels are counted up from the screen's foot: the bars are what lies beyond the canvas.
    const float topBar = screen.y - canvas->CanvasToScreen({0, half.y}, screen).y;
    const float footBar = canvas->CanvasToScreen({0, -half.y}, screen).y;
    rt->insetTop = std::max(0.0f, safe.top - topBar) / scale;
    rt->insetBottom = std::max(0.0f, safe.bottom - footBar) / scale;
    basis.insetTop = rt->insetTop;
    basis.insetBottom = rt->insetBottom;
    last_ = basis;
}

void SafeAreaBleed::Apply() {
    auto* rt = GetComponent<engine::RectTransform>();
    engine::GameObject* bar = gameObject().transform.parent();
    if (!rt || !bar) return;
    const engine::RectTransform* layer = nullptr;
    for (engine::GameObject* p = bar; p && !layer; p = p->transform.parent())
        if (p->GetComponent<SafeAreaLayer>()) layer = p->GetComponent<engine::RectTransform>();
    auto* barRect = bar->GetComponent<engine::RectTransform>();
    if (!layer || !barRect) return;
    const float band = top ? layer->insetTop : layer->insetBottom;
    rt->anchor = {0.5f, top ? 1.0f : 0.0f};
    rt->pivot = {0.5f, top ? 0.0f : 1.0f};
    rt->size = {barRect->size.x, band};
    rt->SetAnchoredPosition({0, 0});
    auto* image = GetComponent<engine::Image>();
    if (auto* barImage = bar->GetComponent<engine::Image>(); image && barImage)
        image->color = barImage->color;
}

void BleedIntoBand(engine::GameObject& bar, bool top) {
    engine::GameObject& o = bar.AddChild(top ? "TopBand" : "FootBand");
    o.AddComponent<engine::RectTransform>().size = {0, 0};
    auto& image = o.AddComponent<engine::Image>();
    image.raycastTarget = false;
    o.AddComponent<SafeAreaBleed>().top = top;
}

}  // namespace content
