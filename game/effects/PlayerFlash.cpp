/*
 * Swaps the main colour of the renderer's material for flashDuration seconds, then puts back the
 * colour that OnStart read once.
 */
#include "game/effects/PlayerFlash.h"

void PlayerFlash::OnStart() {
    if (engine::Material* material = OwnMaterial()) originalColor = material->color();
}

engine::Material* PlayerFlash::OwnMaterial() {
    engine::MeshRenderer* renderer = playerRenderer.get();
    originalMaterial = renderer ? &renderer->material() : nullptr;
    return originalMaterial;
}

void PlayerFlash::Flash() {
    // Without this stop, an earlier routine still waiting would restore the colour partway through
    // the new flash.
    StopAllRoutines();
    StartRoutine(FlashRoutine());
}

engine::Routine PlayerFlash::FlashRoutine() {
    if (engine::Material* material = OwnMaterial()) material->SetMainColor(flashColor);
    co_await engine::Seconds(flashDuration);
    if (engine::Material* material = OwnMaterial()) material->SetMainColor(originalColor);
}
