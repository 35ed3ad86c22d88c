// The settings panel's comfort and access choices: "Reduce flashing" (the red hit flash soft and
// slow, the death screen's title still) and "Colour-blind friendly bars" (health and progress
// bars told apart by light and outline, not by green on red). Like vibration, they belong to the
// device and are kept in the preferences file, never in the save.
#pragma once

#include <string_view>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace engine {
class Engine;
}

namespace comfort {

// The preferences that hold the choices: 1 on, 0 (the default) off.
inline constexpr std::string_view kReduceFlashingKey = "ReduceFlashing";
inline constexpr std::string_view kColourBlindBarsKey = "ColourBlindBars";

bool ReduceFlashing(engine::Engine& engine);
bool ColourBlindBars(engine::Engine& engine);
// Store the choice; a failure to keep it is logged, and the choice holds for this run.
void SetReduceFlashing(engine::Engine& engine, bool on);
void SetColourBlindBars(engine::Engine& engine, bool on);

}  // namespace comfort

// The two toggles of the settings panel, showing and storing the choices.
class ComfortSettings : public engine::Component {
  public:
    engine::Ref<engine::Toggle> reduceFlashingToggle;
    engine::Ref<engine::Toggle> colourBlindBarsToggle;

    void OnStart() override;
};
