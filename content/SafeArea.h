// Keeps a canvas layer clear of the screen's unsafe bands (a phone's status bar and camera
// cut-out along the top, its gesture bar along the bottom): the layer ends where the safe area
// does, so what hangs from its top edge (the HUD, the pause and speaker buttons) and what stands
// on its bottom edge (the menu bar) stay where a finger and an eye reach them. Where the canvas
// shows with bars, the bars count towards the band.
#pragma once

#include <optional>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace content {

class SafeAreaLayer final : public engine::Component {
  public:
    void OnStart() override { Apply(); }
    void OnFrame() override { Apply(); }

  private:
    void Apply();
    // What the last layout was worked out from, and what it gave: every frame the layer is only
    // laid out again when one of them changed.
    struct Basis {
        engine::Vec2 screen;
        float safeTop, safeBottom;
        const engine::Canvas* canvas;
        engine::Vec2 reference;
        float maxAspect;
        float insetTop, insetBottom;
        bool operator==(const Basis&) const = default;
    };
    std::optional<Basis> last_;
};

// Carries a bar's background on into the band beyond the screen edge it stands on, so the HUD
// and the menu bar still reach the screen's edges while their contents keep clear.
class SafeAreaBleed final : public engine::Component {
  public:
    bool top = true;
    void OnStart() override { Apply(); }
    void OnFrame() override { Apply(); }

  private:
    void Apply();
};
// Gives `bar` (a panel with an image, on a safe-area layer) its bleed into the top or bottom band.
void BleedIntoBand(engine::GameObject& bar, bool top);

}  // namespace content
