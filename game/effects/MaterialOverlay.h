// Blinks a mesh's second material on for a moment (a hit highlight over the model). Requests
// during a blink and its short rest after are ignored.
#pragma once

#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/routine.h"

class MaterialOverlay : public engine::Component {
  private:
    engine::Ref<engine::MeshRenderer> meshRenderer;
    std::vector<engine::Material> materials;
    int secondMaterialIndex = 1;  // the blinking overlay
    bool isBlinking = false;

  public:
    void BlinkMaterial();
    void OnStart() override;

  private:
    bool HasOverlay() const;
    void SetMaterialVisible(int materialIndex, bool visible);
    void ApplyMaterials();
    engine::Routine Blink();
};
