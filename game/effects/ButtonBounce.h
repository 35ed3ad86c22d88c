// Makes a button swell and then dip when it is clicked, and settle back to its resting size.
#pragma once

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

class ButtonBounce : public engine::Component {
  public:
    // Bounce Settings
    float bounceTime = 0.2f;       // seconds for the whole bounce
    float scaleUpFactor = 1.2f;    // size during the first half
    float scaleDownFactor = 0.9f;  // size during the second half

    void OnStart() override;
    void OnDeactivated() override;

    engine::Vec3 OriginalScale() const { return originalScale; }

  private:
    engine::Routine Bounce();

    engine::Vec3 originalScale{1, 1, 1};
};
