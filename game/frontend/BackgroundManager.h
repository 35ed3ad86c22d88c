// Shows one of up to five background sets at a time: picked by the player's slider (its value is
// the set's number) or by a gate spawner for its own scene. The choice is not saved.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class BackgroundManager : public engine::Component {
  public:
    // Background sets 1 to 5 and the slider, authored with the scene; any may be left empty.
    engine::Ref<engine::GameObject> scene1;
    engine::Ref<engine::GameObject> scene2;
    engine::Ref<engine::GameObject> scene3;
    engine::Ref<engine::GameObject> scene4;
    engine::Ref<engine::GameObject> scene5;
    engine::Ref<engine::Slider> sceneSlider;

    // The set number last taken from the slider, even one outside 1 to 5.
    int SceneID = 1;

    void OnStart() override;

    // The slider's handler: the value rounded half to even is the set number.
    void UpdateSceneID(float value);
    // Shows set sceneID and hides the others; a number outside 1 to 5, or an empty set, leaves
    // every background hidden.
    void ActivateScenePrefab(int sceneID);

  private:
    void DeactivateAllScenes();
    engine::GameObject* GetScenePrefabByID(int id) const;

    engine::Ref<engine::GameObject> currentScenePrefab;
};
