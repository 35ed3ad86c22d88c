// The device as SDL sees it: Android or not from the build target, and a short vibration through
// SDL's haptic support where the device has a rumble motor (a phone's vibrator); elsewhere
// vibrating does nothing.
#pragma once

#include <SDL.h>

#include "engine/services.h"

namespace app {

class SdlDevice : public engine::Device {
  public:
    SdlDevice();  // SDL's haptic subsystem is initialised here when it can be
    ~SdlDevice() override;
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    bool IsAndroid() const override;
    void Vibrate() override;
    bool CanVibrate() const { return haptic_ != nullptr; }

    static constexpr Uint32 kVibrateMs = 120;

  private:
    SDL_Haptic* haptic_ = nullptr;
};

}  // namespace app
