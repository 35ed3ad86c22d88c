/*
 * Keeps two on/off choices in the preferences and ties a settings toggle to each. Reads and writes
 * go through the shared Get and Set helpers, so both choices are stored in the same form. OnStart
 * fills each toggle before adding its handler, and a missing toggle is skipped without affecting
 * the other.
 */
#include "game/frontend/ComfortSettings.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"

namespace comfort {
namespace {

// A key with no stored value reads as 0, so off; any number other than 0 counts as on.
bool Get(engine::Engine& engine, std::string_view key) {
    return engine.preferences().GetInt(key, 0) != 0;
}

// The text in what names the setting in the warning. Callers get no result, so a failed write
// shows only in the log.
void Set(engine::Engine& engine, std::string_view key, bool on, const char* what) {
    std::string why;
    if (!engine.preferences().SetInt(key, on ? 1 : 0, &why))
        engine::Log::Warning(std::string("The ") + what + " setting could not be kept: " + why);
}

}  // namespace

bool ReduceFlashing(engine::Engine& engine) {
    return Get(engine, kReduceFlashingKey);
}
bool ColourBlindBars(engine::Engine& engine) {
    return Get(engine, kColourBlindBarsKey);
}
void SetReduceFlashing(engine::Engine& engine, bool on) {
    Set(engine, kReduceFlashingKey, on, "reduce flashing");
}
void SetColourBlindBars(engine::Engine& engine, bool on) {
    Set(engine, kColourBlindBarsKey, on, "colour-blind bars");
}

}  // namespace comfort

void ComfortSettings::OnStart() {
    engine::Ref<ComfortSettings> self(this);
    // Each toggle shows the stored choice without storing it again, then stores every change.
    if (engine::Toggle* t = reduceFlashingToggle.get()) {
        t->SetIsOnWithoutNotify(comfort::ReduceFlashing(engine()));
        t->onValueChanged.AddListener([self](bool on) {
            if (self) comfort::SetReduceFlashing(self->engine(), on);
        });
    }
    if (engine::Toggle* t = colourBlindBarsToggle.get()) {
        t->SetIsOnWithoutNotify(comfort::ColourBlindBars(engine()));
        t->onValueChanged.AddListener([self](bool on) {
            if (self) comfort::SetColourBlindBars(self->engine(), on);
        });
    }
}
