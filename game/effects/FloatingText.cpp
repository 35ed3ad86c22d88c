#include "game/effects/FloatingText.h"

#include "engine/engine.h"
#include "engine/scene.h"

void FloatingText::OnCreate() {
    text = GetComponent<engine::Text>();
}

void FloatingText::OnFrame() {
    if (gameObject().IsDestroyed()) return;
    // Real time: a text raised by a purchase in the pause menu rises and goes all the same.
    const float dt = engine().time().unscaledDeltaTime;
    transform().Translate(transform().up() * (moveSpeed * dt));
    engine::Text* label = text.get();
    // Without a text there is nothing to fade: the object has no reason to stay.
    if (!label) {
        scene().Destroy(&gameObject());
        return;
    }
    // Fades from whatever alpha the text has now, so a half-transparent text goes in half the time.
    label->color.a -= dt / fadeDuration;
    if (label->color.a <= 0) scene().Destroy(&gameObject());
}
