// The settings panel: a mute toggle and a sound-effects volume slider over a fixed set of audio
// sources. Mute is kept in the record as isSoundOn (inverted) and re-applied after every load of
// the save file; the volume lasts only while the scene does.
#pragma once

#include <vector>

#include "engine/audio.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class PlayerData;

class SettingsManager : public engine::Component {
  public:
    engine::Ref<engine::GameObject> settingsPanel;
    engine::Ref<engine::Slider> sfxSlider;
    // On means muted.
    engine::Ref<engine::Toggle> muteToggle;
    std::vector<engine::Ref<engine::AudioSource>> sfxSources;

    void OnStart() override;

    // Mutes or unmutes every source and notes the choice in the record (saved at the next save).
    void ToggleMute(bool isMuted);
    void UpdateSFXVolume(float volume);
    // Opens the panel when closed, closes it when open.
    void OpenSettings();
    void CloseSettings();

  private:
    // Sets the toggle and the sources from the loaded record.
    void ApplySettingsUI();

    engine::Ref<PlayerData> playerData;
    bool isSettingsMenuOn = false;
    int muteListener_ = 0;  // our handler on the toggle, 0 while none is attached
};
