// How the comfort and access settings change what the screen shows. Each component follows its
// setting from frame to frame, so a choice made in the settings panel shows at once: it looks
// again whenever the preferences' revision moved, and leaves its targets alone while it stands.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "engine/object.h"

namespace content {

// On the damage flash's object: with "Reduce flashing" the red flash of a hit is faint and slow
// (at most about two a second), and the death screen's shaking title (a GlitchEffect on the same
// object, if any) stands still.
class FlashComfort : public engine::Component {
  public:
    // The flash a player who asked for less flashing sees.
    static constexpr float kReducedAlpha = 0.16f;
    static constexpr float kReducedSeconds = 0.45f;
    void OnStart() override;
    void OnFrame() override;

  private:
    void Apply();
    std::uint64_t appliedAt_ = 0;  // the preferences' revision last applied (0: none yet)
    engine::Color authoredColor_{};
    float authoredSeconds_ = 0;
    float authoredGlitch_ = 0;
};

// On a bar that shows a value (an enemy's health, a goal's progress): with "Colour-blind friendly
// bars" the fill is bright and the track dark, with a light outline, so the bar reads by lightness
// and shape rather than by green against red.
class BarStyle : public engine::Component {
  public:
    static constexpr engine::Color kFill{1.0f, 0.86f, 0.25f, 1};
    static constexpr engine::Color kTrack{0.1f, 0.1f, 0.13f, 1};
    static constexpr engine::Color kOutline{0.97f, 0.97f, 1.0f, 1};
    void OnStart() override;
    void OnFrame() override;

  private:
    void Apply();
    std::uint64_t appliedAt_ = 0;  // the preferences' revision last applied (0: none yet)
    engine::Color authoredTrack_{};
};

}  // namespace content
