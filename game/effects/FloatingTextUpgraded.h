// A text in the 3D world that rises and fades over its life, then goes (placed from a template).
#pragma once

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

class FloatingTextUpgraded : public engine::Component {
  public:
    float floatSpeed = 1;    // units per second upwards
    float fadeDuration = 1;  // the text's life and fade, seconds

    void OnStart() override;
    void OnFrame() override;

  private:
    engine::Ref<engine::WorldText> textMesh;
    engine::Color startColor{};
    float age_ = 0;  // real seconds since started
};
