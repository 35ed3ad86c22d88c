#include "content/SoundButton.h"

#include <cmath>

#include "content/UiKit.h"
#include "engine/engine.h"
#include "game/frontend/SettingsManager.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerSaveFile.h"

namespace content {

namespace {
bool SaveFileExists(engine::Engine& e) {
    return e.storage().Exists(PlayerSaveFile::Path(e.storage()));
}
}  // namespace

void SoundButton::OnStart() {
    restScale_ = transform().localScale;
    if (auto* image = GetComponent<engine::Image>()) restColor_ = image->color;
    SettingsManager* sm = settings.get();
    engine::Toggle* toggle = sm ? sm->muteToggle.get() : nullptr;
    if (!toggle) return;
    toggle->onValueChanged.AddListener([self = engine::Ref<SoundButton>(this)](bool muted) {
        if (self) self->Follow(muted);
    });
    // With a save file the settings panel takes the choice from it once it is read. Without one,
    // the choice a new game starts with is the fresh record's: shown (and heard) as it is.
    if (!SaveFileExists(engine()))
        if (PlayerData* store = PlayerData::Instance()) {
            const bool muted = !store->playerStats.isSoundOn;
            toggle->SetIsOnWithoutNotify(muted);
            sm->ToggleMute(muted);
        }
    Show();
}

void SoundButton::OnFrame() {
    Show();
    const bool invite = Inviting();
    auto* image = GetComponent<engine::Image>();
    if (invite) {
        // A slow swell of up to 6 %, never below its own size, in real time (it is a menu).
        const double t = engine().time().unscaledTime;
        const float swell = 0.03f * (1 - static_cast<float>(std::cos(t * 2 * 3.14159265 / 1.4)));
        transform().localScale = restScale_ * (1 + swell);
        if (image) image->color = ui::palette::ButtonGold;
    } else if (pulsing_) {
        transform().localScale = restScale_;
        if (image) image->color = restColor_;
    }
    pulsing_ = invite;
}

bool SoundButton::Inviting() const {
    SettingsManager* sm = settings.get();
    engine::Toggle* toggle = sm ? sm->muteToggle.get() : nullptr;
    return toggle && toggle->isOn() && !SaveFileExists(engine());
}

void SoundButton::Flip() {
    SettingsManager* sm = settings.get();
    if (engine::Toggle* toggle = sm ? sm->muteToggle.get() : nullptr) toggle->SetIsOn(!toggle->isOn());
}

void SoundButton::Follow(bool muted) {
    SettingsManager* sm = settings.get();
    if (!sm) return;
    PlayerData* store = PlayerData::Instance();
    // The settings panel setting its toggle from a freshly read save changes nothing the record
    // does not already say; a player's press does.
    const bool chosen = store && store->playerStats.isSoundOn == muted;
    // The settings panel does this itself once a save is read; before that (or with no save at
    // all) its toggle would change nothing, and here it must.
    sm->ToggleMute(muted);
    // The saved game keeps the choice for Continue; a new game takes it from the record, which
    // its reset leaves alone.
    if (chosen && SaveFileExists(engine())) store->SaveToJson();
    Show();
}

void SoundButton::Show() {
    SettingsManager* sm = settings.get();
    engine::Toggle* toggle = sm ? sm->muteToggle.get() : nullptr;
    const bool muted = toggle && toggle->isOn();
    if (engine::Image* i = icon.get()) i->sprite = muted ? "sound-off" : "sound-on";
    if (engine::Text* t = caption.get())
        t->text = !muted ? "Sound on" : Inviting() ? "Tap for sound" : "Sound off";
}

}  // namespace content
