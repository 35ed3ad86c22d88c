/*
 * Keeps the vibration choice in the engine's preferences and reads it again for each buzz, so a
 * change applies from the next one.
 */
#include "game/effects/Haptics.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"

namespace haptics {

bool Enabled(engine::Engine& engine) {
    // Any stored value other than 0 counts as on.
    return engine.preferences().GetInt(kVibrationKey, 1) != 0;
}

void SetEnabled(engine::Engine& engine, bool on) {
    std::string why;
    if (!engine.preferences().SetInt(kVibrationKey, on ? 1 : 0, &why))
        engine::Log::Warning("The vibration setting could not be kept: " + why);
}

void Buzz(engine::Engine& engine) {
    if (engine.device().IsAndroid() && Enabled(engine)) engine.device().Vibrate();
}

}  // namespace haptics
