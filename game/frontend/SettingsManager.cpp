#include "game/frontend/SettingsManager.h"

#include "game/profile/PlayerData.h"

void SettingsManager::OnStart() {
    playerData = PlayerData::Instance();
    if (engine::GameObject* panel = settingsPanel.get()) panel->SetActive(false);

    auto self = engine::Ref<SettingsManager>(this);
    if (engine::Slider* slider = sfxSlider.get())
        slider->onValueChanged.AddListener([self](float v) {
            if (self) self->UpdateSFXVolume(v);
        });
    // The toggle gets its handler only once a save has been loaded: until then it shows what the
    // scene authored and must not overwrite the record's choice.
    if (PlayerData* store = playerData.get())
        store->SubscribeSettingsLoaded([self] {
            if (self) self->ApplySettingsUI();
        });
}

void SettingsManager::ApplySettingsUI() {
    PlayerData* store = playerData.get();
    if (!store) return;
    const bool muted = !store->playerStats.isSoundOn;

    engine::Toggle* toggle = muteToggle.get();
    if (!toggle) {
        ToggleMute(muted);
        return;
    }
    // Detached while the toggle is set from the record, so setting it does not write back; then
    // attached once, however many loads come.
    if (muteListener_) toggle->onValueChanged.RemoveListener(muteListener_);
    toggle->SetIsOn(muted);
    muteListener_ = toggle->onValueChanged.AddListener([self = engine::Ref<SettingsManager>(this)](bool on) {
        if (self) self->ToggleMute(on);
    });
    ToggleMute(toggle->isOn());
}

void SettingsManager::ToggleMute(bool isMuted) {
    for (const auto& source : sfxSources)
        if (engine::AudioSource* s = source.get()) s->mute = isMuted;
    if (PlayerData* store = playerData.get()) store->playerStats.isSoundOn = !isMuted;
}

void SettingsManager::UpdateSFXVolume(float volume) {
    for (const auto& source : sfxSources)
        if (engine::AudioSource* s = source.get()) s->volume = volume;
}

void SettingsManager::OpenSettings() {
    if (engine::GameObject* panel = settingsPanel.get()) panel->SetActive(!isSettingsMenuOn);
    isSettingsMenuOn = !isSettingsMenuOn;
}

void SettingsManager::CloseSettings() {
    if (engine::GameObject* panel = settingsPanel.get()) panel->SetActive(false);
    isSettingsMenuOn = false;
}
