// The settings panel's vibration toggle: on means the phone buzzes (a refused purchase, a new
// wave). The choice is a preference of the device, kept in the preferences file.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class VibrationSetting : public engine::Component {
  public:
    engine::Ref<engine::Toggle> vibrationToggle;

    void OnStart() override;
    void SetVibration(bool on);
};
