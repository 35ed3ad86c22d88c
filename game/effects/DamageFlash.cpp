/*
 * Swaps the image's colour for flashColor, then after flashDuration seconds puts back the colour
 * OnStart read, while isFlashing turns away further calls.
 */
#include "game/effects/DamageFlash.h"

#include "engine/log.h"

void DamageFlash::OnStart() {
    engine::Image* image = damageImage.get();
    if (!image) {
        engine::Log::Error("Damage Image not assigned!");
        return;
    }
    originalColor = image->color;
}

void DamageFlash::Flash() {
    if (!damageImage || isFlashing) return;
    StartRoutine(FlashRoutine());
}

engine::Routine DamageFlash::FlashRoutine() {
    isFlashing = true;
    if (engine::Image* image = damageImage.get()) image->color = flashColor;
    co_await engine::Seconds(flashDuration);
    // Looked up again, as the image may have gone during the wait.
    if (engine::Image* image = damageImage.get()) image->color = originalColor;
    isFlashing = false;
}
