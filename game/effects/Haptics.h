// The phone's short buzz, and the player's choice to have it or not. The choice belongs to the
// device, not to the game's progress: it is a stored preference, not part of the save file.
#pragma once

#include <string_view>

namespace engine {
class Engine;
}

namespace haptics {

// The preference that holds the choice: 1 (the default) buzzes, 0 keeps the phone still.
inline constexpr std::string_view kVibrationKey = "Vibration";

bool Enabled(engine::Engine& engine);
// Stores the choice; a failure to keep it is logged, and the choice holds for this run.
void SetEnabled(engine::Engine& engine, bool on);
// One short vibration, on Android only, unless the player turned it off.
void Buzz(engine::Engine& engine);

}  // namespace haptics
