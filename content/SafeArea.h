// Keeps a canvas layer clear of the screen's unsafe bands (a phone's status bar and camera
// cut-out along the top, its gesture bar along the bottom): the layer ends where the safe area
// does, so what hangs from its top edge (the HUD, the pause and speaker buttons) and what stands
// on its bottom edge (the menu bar) stay where a finger and an eye reach them. Where the canvas
// shows with bars, the bars count towards the band.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace content {

class SafeAreaLayer final : public engine::Component {
  public:
    // Laid out when it starts or is shown again and in the frames the screen's layout changes:
    // nothing else moves the bands.
    void OnStart() override { Apply(); }
    void OnActivated() override { Apply(); }
    void OnLayout() override { Apply(); }

  private:
    void Apply();
    void Layout(const engine::Canvas& canvas, engine::Vec2 screen, float safeTop, float safeBottom);
    // The layer's rectangle and the canvas it lies on, looked up when the layer starts. The canvas
    // is the first one up the tree; it is taken as found again while its object (known by id) is
    // still above the layer (a layer moved elsewhere looks again). Layers are made on their
    // canvas, so a canvas added between them later is not looked for.
    engine::RectTransform* rect_ = nullptr;
    uint64_t canvasObject_ = 0;
    engine::Canvas* canvas_ = nullptr;
    engine::Canvas* FindCanvas();
    // What the last layout was worked out from, and what it gave: the layer is only laid out again
    // when one of them changed.
    struct Basis {
        engine::Vec2 screen;
        float safeTop, safeBottom;
        const engine::Canvas* canvas;
        engine::Vec2 reference;
        float maxAspect;
        float insetTop, insetBottom;
    };
    std::optional<Basis> last_;
};

// Carries a bar's background on into the band beyond the screen edge it stands on, so the HUD
// and the menu bar still reach the screen's edges while their contents keep clear. The band takes
// no taps and only shapes the picture: it follows its bar and layer when a frame is drawn.
class SafeAreaBleed final : public engine::Component {
  public:
    bool top = true;
    void OnStart() override { Apply(); }
    void OnBeforeDraw() override { Apply(); }

  private:
    void Apply();
    // The bar's rectangle and image and the layer's rectangle, looked up again only when the
    // band's parent (the bar) changed or the layer's object is no longer above it; both objects
    // are known by id.
    engine::RectTransform* rect_ = nullptr;
    engine::Image* image_ = nullptr;
    uint64_t bar_ = 0;
    engine::RectTransform* barRect_ = nullptr;
    engine::Image* barImage_ = nullptr;
    uint64_t layerObject_ = 0;
    const engine::RectTransform* layer_ = nullptr;
    bool Find();
};
// Gives `bar` (a panel with an image, on a safe-area layer) its bleed into the top or bottom band.
void BleedIntoBand(engine::GameObject& bar, bool top);

}  // namespace content
