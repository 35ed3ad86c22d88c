// How the run screen's panels stand towards each other and towards the fight: the panel opened
// last is drawn on top and takes the back key first; a screen that comes up under a tapping finger
// answers only once the player has had a moment to see it; the gate offer waits beside whatever
// panel is open; and the health text warns when health runs low behind a panel.
#pragma once

#include "engine/audio.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace content {

// A panel the player opens. Each time it is shown it moves in front of the other panels of its
// layer, so it is drawn over them and the back key reaches it first.
class PlayerPanel : public engine::Component {
  public:
    ~PlayerPanel() override;
    void OnCreate() override;
    void OnActivated() override { transform().SetAsLastSibling(); }
};

// Whether any panel the player opened is shown. The panels made on this thread are kept in a list
// of their own from their created hook on, so asking looks at a few panels, takes no room, and
// agrees with a look-up of the scene's shown panels (a component of an object that is shown has
// had its created hook, outside a build).
bool AnyPlayerPanelOpen(const engine::Scene& scene);

// Holds a button that appears under a finger that may still be tapping at the fight: it takes no
// press until it has been shown for `seconds` of real time (the game may stand still meanwhile),
// and fills in from faint to full as the moment passes.
class InputGuard : public engine::Component {
  public:
    static constexpr float kSeconds = 0.6f;
    float seconds = kSeconds;

    bool Ready() const { return shownFor_ >= seconds; }
    void OnCreate() override;
    void OnActivated() override;
    void OnFrame() override;

  private:
    void Apply();
    float shownFor_ = 0;
    engine::Ref<engine::FadeGroup> group_;
};

// True when `o` carries no guard, or its guard is ready: for back keys that must wait as the
// screen's buttons do.
bool GuardReady(const engine::GameObject* o);

// Keeps the gate offer at its place above the bottom bar unless an open panel stands there; then it
// moves to the nearest free place above, so it is never hidden by the panel and never covers it.
class OfferBesidePanels : public engine::Component {
  public:
    float topMargin = 0;  // kept clear under the screen's top edge (the HUD)
    float gap = 0;
    void OnStart() override;
    void OnAfterFrame() override { Place(); }
    void Place();

  private:
    engine::Vec2 home_{0, 0};
    bool homeKnown_ = false;
};

// On the HUD's health text: while a panel is open and health is low, the text pulses red and the
// hurt sound plays once as health crosses into the low band, so a fight going badly behind a panel
// is noticed.
class LowHealthWarning : public engine::Component {
  public:
    static constexpr float kLowFraction = 0.3f;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::AudioSource> cue;

    bool Warning() const { return warning_; }
    void OnStart() override;
    void OnFrame() override;

  private:
    bool warning_ = false;
    float baseSize_ = 0;
    engine::Color baseColor_{};
};

}  // namespace content
