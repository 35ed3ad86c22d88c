/*
 * Links a toggle to the stored vibration choice: OnStart shows the choice, then adds a handler
 * that passes each later change through SetVibration to haptics.
 */
#include "game/frontend/VibrationSetting.h"

#include "engine/engine.h"
#include "game/effects/Haptics.h"

void VibrationSetting::OnStart() {
    engine::Toggle* toggle = vibrationToggle.get();
    if (!toggle) return;
    // Shows the stored choice without storing it again.
    toggle->SetIsOnWithoutNotify(haptics::Enabled(engine()));
    toggle->onValueChanged.AddListener([self = engine::Ref<VibrationSetting>(this)](bool on) {
        if (self) self->SetVibration(on);
    });
}

void VibrationSetting::SetVibration(bool on) {
    haptics::SetEnabled(engine(), on);
}
