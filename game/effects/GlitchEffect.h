// Makes a UI element jitter: each frame, with a small chance, it jumps a random distance from its
// resting place for that one frame.
#pragma once

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

class GlitchEffect : public engine::Component {
  private:
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Vec2 originalPosition{};

  public:
    float glitchStrength = 10;  // largest offset on each axis, UI units
    float glitchSpeed = 0.1f;   // chance per frame of a jump

    void OnStart() override;
    void OnFrame() override;
};
