// Flashes the player model white for a moment. A new flash during one starts the full length
// over; the model always returns to the colour it had before any flash.
#pragma once

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/routine.h"

class PlayerFlash : public engine::Component {
  public:
    engine::Ref<engine::MeshRenderer> playerRenderer;
    engine::Color flashColor = engine::Color::White();
    float flashDuration = 0.2f;

  private:
    // The renderer's own first material; looked up again before each use, since the renderer owns
    // its materials.
    engine::Material* originalMaterial = nullptr;
    engine::Color originalColor{};

  public:
    void Flash();
    void OnStart() override;

  private:
    engine::Material* OwnMaterial();
    engine::Routine FlashRoutine();
};
