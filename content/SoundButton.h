// The speaker on the start screen: it shows whether the game's sound is on and turns it on or off,
// the same setting as the settings panel's mute toggle. A new game starts with the sound the
// speaker shows. On a first launch the game is silent until asked: the speaker then says "Tap
// for sound" and swells gently, gold, until the sound is on.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class SettingsManager;

namespace content {

class SoundButton : public engine::Component {
  public:
    engine::Ref<SettingsManager> settings;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> caption;

    void OnStart() override;
    void OnFrame() override;
    // The speaker's press: flips the mute toggle.
    void Flip();

  private:
    // The toggle moved (from here or from the settings panel).
    void Follow(bool muted);
    void Show();
    bool Inviting() const;

    engine::Vec3 restScale_{1, 1, 1};
    bool pulsing_ = false;
    engine::Color restColor_{};
};

}  // namespace content
