// The objective screen: one row per objective whose reward is still unclaimed, built when the
// screen starts and refreshed every frame so a claim button appears as soon as a goal is met.
#pragma once

#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/ui.h"

class ObjectiveManager;
class ObjectiveUI;

class ObjectiveListUI : public engine::Component {
  public:
    // One row; its root carries an ObjectiveUI.
    engine::Template objectiveUIPrefab;
    engine::Ref<engine::RectTransform> objectiveListContainer;
    engine::Ref<ObjectiveManager> objectiveManager;

    void OnStart() override;
    void OnFrame() override;

    // Throws away everything under the container and builds the rows afresh.
    void PopulateObjectives();

  private:
    std::vector<engine::Ref<ObjectiveUI>> activeUIs;

  private:
    std::vector<engine::Ref<ObjectiveUI>> rowsThisFrame_;
};
