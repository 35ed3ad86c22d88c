// The objective screen: one row per objective whose reward is still unclaimed, built when the
// screen starts and refreshed in the first frame after the record changed, so a claim button
// appears as soon as a goal is met.
#pragma once

#include <cstdint>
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
    // The manager and its progress stamp the rows were last filled from; 0 until they are.
    const ObjectiveManager* shownFor_ = nullptr;
    std::uint64_t shownStamp_ = 0;
};
