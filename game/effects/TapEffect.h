// A ring on the UI that grows and fades where the screen was tapped, then hides itself. The
// object is kept for reuse: activate it again before the next PlayEffect.
#pragma once

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

class TapEffect : public engine::Component {
  public:
    void OnCreate() override;

    float fadeDuration = 0.5f;  // seconds the ring grows and fades
    float scaleSize = 1.5f;     // final size as a multiple of the starting size

    // Places the ring at a screen point (pixels) inside a screen-space canvas rectangle and plays it.
    void PlayEffect(engine::Vec2 screenPosition, engine::RectTransform* parentCanvas);

  private:
    engine::Routine Animate();

    engine::Ref<engine::Image> effectImage;
};
