// Keeps a canvas layer clear of the screen's unsafe bands (a phone's status bar and camera
// cut-out along the top, its gesture bar along the bottom): the layer ends where the safe area
// does, so what hangs from its top edge (the HUD, the pause and speaker buttons) and what stands
// on its bottom edge (the menu bar) stay where a finger and an eye reach them. Where the canvas
// shows with bars, the bars count towards the band.
#pragma once

#include "engine/object.h"

namespace content {

class SafeAreaLayer : public engine::Component {
  public:
    void OnStart() override { Apply(); }
    void OnFrame() override { Apply(); }

  private:
    void Apply();
};

// Carries a bar's background on into the band beyond the screen edge it stands on, so the HUD
// and the menu bar still reach the screen's edges while their contents keep clear.
class SafeAreaBleed : public engine::Component {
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
