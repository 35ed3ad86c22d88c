/*
 * Stacks the active children downwards from the top of its own rectangle.
 */
#include "content/StackLayout.h"

#include "engine/ui.h"

namespace content {

void StackLayout::Arrange() {
    auto* own = GetComponent<engine::RectTransform>();
    if (!own) return;
    // With a height of 400, y starts at 200 - 10 = 190; a 100-tall row centres at 140, the next
    // starts at 74.
    float y = own->EffectiveSize().y * 0.5f - topPadding;
    for (engine::GameObject* child : transform().children()) {
        if (!child->activeSelf() || child->IsDestroyed()) continue;
        auto* rt = child->GetComponent<engine::RectTransform>();
        if (!rt) continue;
        float h = rt->EffectiveSize().y * child->transform.localScale.y;
        rt->SetAnchoredPosition({0, y - h * 0.5f});
        y -= h + spacing;
    }
}

}  // namespace content
