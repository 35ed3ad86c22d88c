// Tints a screen image red for a moment each time an enemy's hit lands on the player. Hits during
// a flash neither restart nor lengthen it.
#pragma once

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

class DamageFlash : public engine::Component {
  public:
    engine::Ref<engine::Image> damageImage;
    engine::Color flashColor{1, 0, 0, 0.5f};
    float flashDuration = 0.2f;

  private:
    engine::Color originalColor{};
    bool isFlashing = false;

  public:
    void Flash();
    void OnStart() override;

  private:
    engine::Routine FlashRoutine();
};
