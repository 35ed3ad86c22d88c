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
    const float dt = engine().DeltaTime();
    age_ += dt;
    transform().Translate(transform().up() * (floatSpeed * dt));
    if (engine::WorldText* label = textMesh.get()) {
        engine::Color c = startColor;
        c.a = startColor.a * std::max(0.0f, 1.0f - age_ / fadeDuration);
        label->color = c;
    }
}
