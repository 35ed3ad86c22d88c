#include "game/effects/ButtonBounce.h"

#include "engine/ui.h"

void ButtonBounce::OnStart() {
    originalScale = transform().localScale;
    if (auto* button = GetComponent<engine::Button>()) {
        engine::Ref<ButtonBounce> self(this);
        button->onClick.AddListener([self] {
            // A click that hides its own button (a menu closing) has nothing left to bounce.
            ButtonBounce* bounce = self.get();
            if (bounce && bounce->gameObject().activeInHierarchy()) bounce->StartRoutine(bounce->Bounce());
        });
    }
}

engine::Routine ButtonBounce::Bounce() {
    // Every step scales from the resting size, so bounces started during a bounce all end at rest.
    // Real time: a button pressed in the pause menu or on the death screen settles all the same.
    transform().localScale = originalScale * scaleUpFactor;
    co_await engine::RealSeconds(bounceTime * 0.5f);
    transform().localScale = originalScale * scaleDownFactor;
    co_await engine::RealSeconds(bounceTime * 0.5f);
    transform().localScale = originalScale;
}

void ButtonBounce::OnDeactivated() {
    // A panel hidden mid-bounce ends the bounce; the button must come back at its resting size.
    if (started()) transform().localScale = originalScale;
}
