#include "game/objectives/ObjectiveUI.h"

#include <charconv>
#include <string>
#include <string_view>

#include "engine/scene.h"
#include "game/objectives/Objective.h"
#include "game/objectives/ObjectiveManager.h"
#include "game/profile/PlayerData.h"

namespace {

void ShowObject(const engine::Ref<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.get()) b->gameObject().SetActive(shown);
}

}  // namespace

void ObjectiveUI::Setup(const Objective& objective, int index, ObjectiveManager* objectiveManager) {
    objectiveIndex = index;
    manager = objectiveManager;
    Fill(objective);

    ObjectiveManager* owner = manager.get();
    const PlayerData* store = owner ? owner->playerData.get() : nullptr;
    ShowObject(claimButton, objective.IsComplete(store) && owner && !owner->IsClaimed(index));

    if (engine::Button* b = claimButton.get()) {
        // A recycled row must not keep the claim of the objective it showed before.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self = engine::Ref<ObjectiveUI>(this)] {
            if (self) self->ClaimReward();
        });
    }
}

void ObjectiveUI::Fill(const Objective& objective) {
    const ObjectiveManager* owner = manager.get();
    const PlayerData* store = owner ? owner->playerData.get() : nullptr;
    // The goal and its reward stay as they were at the last fill: the labels are written only when
    // they read otherwise, and the reward is formed in place.
    if (engine::Text* t = descriptionText.get(); t && t->text != objective.description)
        t->text = objective.description;
    if (engine::Text* t = rewardText.get()) {
        // "+", at most 11 characters of the number, " XP".
        char buffer[16] = "+";
        char* p = std::to_chars(buffer + 1, buffer + 12, objective.xpReward).ptr;
        for (const char c : {' ', 'X', 'P'}) *p++ = c;
        const std::string_view reward(buffer, static_cast<std::size_t>(p - buffer));
        if (t->text != reward) t->text.assign(reward);
    }
    if (engine::Slider* s = progressSlider.get()) {
        s->maxValue = 1;
        s->SetValue(objective.GetProgress(store));
    }
    if (engine::Text* t = progressText.get()) t->text = objective.GetProgressText(store);
}

void ObjectiveUI::Refresh() {
    ObjectiveManager* owner = manager.get();
    // The list may have been shortened under a live row; such a row has nothing left to show.
    if (!owner || objectiveIndex < 0 || static_cast<std::size_t>(objectiveIndex) >= owner->objectives.size())
        return;
    const Objective& objective = owner->objectives[objectiveIndex];
    Fill(objective);

    if (owner->IsClaimed(objectiveIndex)) {
        scene().Destroy(&gameObject());
        return;
    }
    ShowObject(claimButton, objective.IsComplete(owner->playerData.get()));
}

void ObjectiveUI::ClaimReward() {
    // The row lingers until the end of the frame; a second press before then must not pay twice.
    if (gameObject().IsDestroyed()) return;
    if (ObjectiveManager* owner = manager.get()) owner->ClaimReward(objectiveIndex);
    scene().Destroy(&gameObject());
}
