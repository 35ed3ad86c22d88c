// One row of the objective screen: the goal, a progress bar and text, the reward, and a claim
// button that is shown only while the goal is met and the reward not yet taken.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class Objective;
class ObjectiveManager;

class ObjectiveUI : public engine::Component {
  public:
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::Text> rewardText;
    engine::Ref<engine::Button> claimButton;

    // Binds this row to objectives[index] of the manager and fills it.
    void Setup(const Objective& objective, int index, ObjectiveManager* objectiveManager);
    // Fills the row again from the current statistics; a row whose reward has been claimed
    // meanwhile (a save loaded after the rows were built) removes itself.
    void Refresh();

  private:
    void Fill(const Objective& objective);
    void ClaimReward();

    int objectiveIndex = 0;
    engine::Ref<ObjectiveManager> manager;
};
