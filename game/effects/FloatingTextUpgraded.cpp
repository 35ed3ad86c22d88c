#include "game/effects/FloatingTextUpgraded.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene.h"

void FloatingTextUpgraded::OnStart() {
    textMesh = GetComponent<engine::WorldText>();
    if (engine::WorldText* label = textMesh.get()) startColor = label->color;
    scene().Destroy(&gameObject(), fadeDuration);
}

void FloatingTextUpgraded::OnFrame() {
    // Real time, as the other purchase feedback: the text fades while the game is paused too, and
    // goes at the end of its life even before the timed removal (scaled time) comes due.
    const float dt = engine().time().unscaledDeltaTime;
    age_ += dt;
    if (age_ >= fadeDuration) {
        scene().Destroy(&gameObject());
        return;
    }
    transform().Translate(transform().up() * (floatSpeed * dt));
    if (engine::WorldText* label = textMesh.get()) {
        engine::Color c = startColor;
        c.a = startColor.a * std::max(0.0f, 1.0f - age_ / fadeDuration);
        label->color = c;
    }
}
