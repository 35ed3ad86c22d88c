// Shakes a button in place, the shop's "you cannot afford that". The caller runs the shake as one
// of its own routines.
#pragma once

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

class ButtonShaker : public engine::Component {
  public:
    // A shake of `duration` seconds that jolts the button up to `strength` units along x and y
    // every frame, then puts it back. It does not start by itself.
    engine::Routine ShakeButton(float duration, float strength);

    // Whether a shake of this button is under way.
    bool IsShaking() const { return runningShakes_ > 0; }

  private:
    // A shake that begins while another is running keeps the first one's resting place, so
    // overlapping shakes still leave the button where it was.
    int runningShakes_ = 0;
    engine::Vec3 restPosition_{};
};
