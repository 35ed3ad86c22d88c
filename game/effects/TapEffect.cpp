/*
 * Places the tap ring, resets what the last play left behind, and starts a per-frame routine that
 * grows and fades it, then deactivates its object.
 */
#include "game/effects/TapEffect.h"

#include "engine/engine.h"

void TapEffect::OnCreate() {
    effectImage = GetComponent<engine::Image>();
}

void TapEffect::PlayEffect(engine::Vec2 screenPosition, engine::RectTransform* parentCanvas) {
    engine::Vec2 local{};
    if (parentCanvas && parentCanvas->ScreenPointToLocalPoint(screenPosition, local))
        transform().localPosition = {local.x, local.y, 0};
    // Animate takes its start size from here; left at the last play's end, a scale of 1.5 would
    // grow to 2.25.
    transform().localScale = {1, 1, 1};
    if (auto* group = GetComponent<engine::FadeGroup>()) group->alpha = 1;
    StartRoutine(Animate());
}

engine::Routine TapEffect::Animate() {
    float elapsed = 0;
    engine::Image* image = effectImage.get();
    const engine::Color startColor = image ? image->color : engine::Color::White();
    const engine::Vec3 startScale = transform().localScale;
    const engine::Vec3 endScale = startScale * scaleSize;
    // A fadeDuration of 0 or less skips the loop, so nothing divides by zero and the ring hides
    // without animating.
    while (elapsed < fadeDuration) {
        elapsed += engine().time().unscaledDeltaTime;  // UI feedback runs on real time
        const float t = elapsed / fadeDuration;
        transform().localScale = startScale + (endScale - startScale) * engine::Clamp01(t);
        // The ring starts opaque whatever its authored alpha; the last step may dip below 0.
        if (engine::Image* ring = effectImage.get())
            ring->color = {startColor.r, startColor.g, startColor.b, 1 - t};
        co_await engine::NextFrame();
    }
    gameObject().SetActive(false);
}
