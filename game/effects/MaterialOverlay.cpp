/*
 * Shows and hides one extra material of a mesh by editing a copy of the renderer's material list
 * and writing the whole list back. OnStart fills that copy and hides the overlay, and
 * BlinkMaterial does nothing while the copy is too short to hold it. Blink then shows, waits,
 * hides and rests, with isBlinking set throughout.
 */
#include "game/effects/MaterialOverlay.h"

#include <cstddef>

#include "engine/log.h"

namespace {
constexpr int kCullOff = 0;
constexpr int kCullBack = 2;
constexpr float kShownSeconds = 0.2f;
constexpr float kRestSeconds = 0.1f;
}  // namespace

void MaterialOverlay::OnStart() {
    meshRenderer = GetComponent<engine::MeshRenderer>();
    engine::MeshRenderer* renderer = meshRenderer.get();
    // Negatives are ruled out before the cast, which would turn -1 into a huge size. An index of 1
    // needs at least two materials.
    if (renderer && secondMaterialIndex >= 0 &&
        static_cast<std::size_t>(secondMaterialIndex) < renderer->materials.size()) {
        materials = renderer->materials;
        SetMaterialVisible(secondMaterialIndex, false);
    } else {
        engine::Log::Error("MeshRenderer doesn't have enough materials!");
    }
}

bool MaterialOverlay::HasOverlay() const {
    return secondMaterialIndex >= 0 && static_cast<std::size_t>(secondMaterialIndex) < materials.size();
}

void MaterialOverlay::SetMaterialVisible(int materialIndex, bool visible) {
    engine::MeshRenderer* renderer = meshRenderer.get();
    if (!renderer || materialIndex < 0) return;
    // The renderer's materials are the live ones: pick up whatever else changed them (a flash on
    // the base material) before writing them back.
    materials = renderer->materials;
    if (static_cast<std::size_t>(materialIndex) >= materials.size()) return;
    engine::Material& overlay = materials[static_cast<std::size_t>(materialIndex)];
    engine::Color color = overlay.GetColor("_Color");
    // The material keeps its slot when hidden, so the indices of the others do not shift.
    color.a = visible ? 1.0f : 0.0f;
    overlay.SetColor("_Color", color);
    overlay.SetColor("_EmissionColor", engine::Color{0, 0, 0, 1});
    overlay.SetInt("_Cull", visible ? kCullOff : kCullBack);
    ApplyMaterials();
}

void MaterialOverlay::ApplyMaterials() {
    if (engine::MeshRenderer* renderer = meshRenderer.get()) renderer->materials = materials;
}

void MaterialOverlay::BlinkMaterial() {
    // Calls during a blink or its rest are dropped, not queued, so blinks start at least 0.2 + 0.1
    // = 0.3 seconds apart.
    if (isBlinking || !HasOverlay()) return;
    StartRoutine(Blink());
}

engine::Routine MaterialOverlay::Blink() {
    isBlinking = true;
    SetMaterialVisible(secondMaterialIndex, true);
    ApplyMaterials();
    co_await engine::Seconds(kShownSeconds);
    SetMaterialVisible(secondMaterialIndex, false);
    ApplyMaterials();
    co_await engine::Seconds(kRestSeconds);
    isBlinking = false;
}
