#include "game/objectives/ObjectiveListUI.h"

#include "game/objectives/ObjectiveManager.h"
#include "game/objectives/ObjectiveUI.h"

void ObjectiveListUI::OnStart() {
    PopulateObjectives();
}

void ObjectiveListUI::PopulateObjectives() {
    engine::RectTransform* container = objectiveListContainer.get();
    if (container) {
        // Copy first: destroying edits the child list only at the frame's end, but the rows made
        // below join it at once and must survive.
        const engine::ChildList& children = container->transform().children();
        const std::vector<engine::GameObject*> old(children.begin(), children.end());
        for (engine::GameObject* child : old) scene().Destroy(child);
    }
    activeUIs.clear();
    shownStamp_ = 0;  // the next frame refreshes the new rows

    ObjectiveManager* owner = objectiveManager.get();
    if (!container || !owner || !objectiveUIPrefab) return;
    for (int i = 0; i < static_cast<int>(owner->objectives.size()); ++i) {
        if (owner->IsClaimed(i)) continue;
        engine::GameObject* row = scene().Instantiate(objectiveUIPrefab, &container->gameObject());
        ObjectiveUI* ui = row ? row->GetComponent<ObjectiveUI>() : nullptr;
        if (!ui) continue;
        ui->Setup(owner->objectives[i], i, owner);
        activeUIs.push_back(ui);
    }
}

void ObjectiveListUI::OnFrame() {
    // Nothing a row shows can have changed while the record, its claims and the list stay as
    // they were: the rows are left as they stand.
    ObjectiveManager* owner = objectiveManager.get();
    const std::uint64_t stamp = owner ? owner->ProgressStamp() : 0;
    if (owner && owner == shownFor_ && stamp == shownStamp_) return;
    shownFor_ = owner;
    shownStamp_ = stamp;
    // A claimed row is gone (or going): its Ref is dead or its object marked for destruction.
    // A copy, as a refresh may rebuild the list; kept between frames so the copy allocates nothing.
    rowsThisFrame_ = activeUIs;
    for (const auto& row : rowsThisFrame_)
        if (ObjectiveUI* ui = row.get(); ui && !ui->gameObject().IsDestroyed()) ui->Refresh();
}
