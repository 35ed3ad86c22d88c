/*
 * Rolls once per frame whether the element sits at, or off, the anchored position that OnStart
 * read.
 */
#include "game/effects/GlitchEffect.h"

#include "engine/engine.h"

void GlitchEffect::OnStart() {
    rectTransform = GetComponent<engine::RectTransform>();
    if (engine::RectTransform* rect = rectTransform.get()) originalPosition = rect->anchoredPosition();
}

void GlitchEffect::OnFrame() {
    engine::RectTransform* rect = rectTransform.get();
    if (!rect) return;
    engine::Random& random = engine().random();
    // At 0.1 about one frame in ten jumps, so a higher frame rate gives more jumps per second.
    if (random.Range(0.0f, 1.0f) < glitchSpeed) {
        const float dx = random.Range(-glitchStrength, glitchStrength);
        const float dy = random.Range(-glitchStrength, glitchStrength);
        // Offsets start from the resting position, not the current one, so jumps do not add up.
        rect->SetAnchoredPosition(originalPosition + engine::Vec2{dx, dy});
    } else {
        rect->SetAnchoredPosition(originalPosition);
    }
}
