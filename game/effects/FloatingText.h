// A UI text that rises and fades away, then removes its own object (placed from a template).
#pragma once

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class FloatingText : public engine::Component {
  public:
    float moveSpeed = 30;    // units per second upwards
    float fadeDuration = 1;  // seconds from opaque to gone

    void OnCreate() override;
    void OnFrame() override;

  private:
    engine::Ref<engine::Text> text;
};
