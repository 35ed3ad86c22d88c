/*
 * Turns a slider value or a direct request into one visible background. Slider changes pass
 * through UpdateSceneID, which rounds and range-checks them before ActivateScenePrefab swaps the
 * sets; a direct call to ActivateScenePrefab leaves SceneID as it was. OnStart ends on the
 * slider's path, so its starting value is shown without a change.
 */
#include "game/frontend/BackgroundManager.h"

#include "engine/math.h"

void BackgroundManager::OnStart() {
    engine::Slider* slider = sceneSlider.get();
    if (!slider) return;
    // Set 1 is the lowest there is. Our handler is not attached yet, so raising the value selects
    // nothing by itself; the call below does.
    if (slider->value() < 1) slider->SetValue(1);
    slider->onValueChanged.AddListener([self = engine::Ref<BackgroundManager>(this)](float v) {
        if (self) self->UpdateSceneID(v);
    });
    UpdateSceneID(slider->value());
}

void BackgroundManager::UpdateSceneID(float value) {
    // Halves go to the even number: 2.5 gives 2 and 3.5 gives 4. A result such as 0 or 6 is still
    // stored, but the background already showing stays.
    SceneID = engine::RoundHalfEven(value);
    if (SceneID >= 1 && SceneID <= 5) ActivateScenePrefab(SceneID);
}

void BackgroundManager::ActivateScenePrefab(int sceneID) {
    // Hiding comes first, or the chosen set would be switched off again.
    DeactivateAllScenes();
    currentScenePrefab = GetScenePrefabByID(sceneID);
    if (engine::GameObject* set = currentScenePrefab.get()) set->SetActive(true);
}

void BackgroundManager::DeactivateAllScenes() {
    for (const auto* set : {&scene1, &scene2, &scene3, &scene4, &scene5})
        if (engine::GameObject* o = set->get()) o->SetActive(false);
}

engine::GameObject* BackgroundManager::GetScenePrefabByID(int id) const {
    switch (id) {
        case 1:
            return scene1.get();
        case 2:
            return scene2.get();
        case 3:
            return scene3.get();
        case 4:
            return scene4.get();
        case 5:
            return scene5.get();
        default:
            return nullptr;
    }
}
