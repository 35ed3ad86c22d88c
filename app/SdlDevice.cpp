#include "app/SdlDevice.h"

namespace app {

SdlDevice::SdlDevice() {
    if (SDL_WasInit(SDL_INIT_HAPTIC) == 0 && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    // On a phone the first haptic device is the vibrator; a desktop usually has none.
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            haptic_ = h;
            return;
        }
        SDL_HapticClose(h);
    }
}

SdlDevice::~SdlDevice() {
    if (haptic_) SDL_HapticClose(haptic_);
}

bool SdlDevice::IsAndroid() const {
#if defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

void SdlDevice::Vibrate() {
    if (haptic_) SDL_HapticRumblePlay(haptic_, 0.75f, kVibrateMs);
}

}  // namespace app
