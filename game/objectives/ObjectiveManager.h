// Owns the ordered objective list and its claim flags. An objective's place in the list is its
// identity: the record's completedObjectives[i] is the saved claim of objectives[i], so the list
// may only ever grow at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "game/objectives/Objective.h"
#include "game/profile/PlayerStats.h"

class PlayerData;

class ObjectiveManager : public engine::Component {
  public:
    // The scene's profile store, set when the scene is authored.
    engine::Ref<PlayerData> playerData;
    std::vector<Objective> objectives;

    void OnCreate() override;

    // Makes the record's claim array exactly as long as the list, keeping the claims that fit.
    void SyncCompletedObjectivesArray();
    // True only for an index inside the claim array whose flag is set.
    bool IsClaimed(int index) const;
    // Pays objectives[index]'s reward into PlayerXP and marks it claimed. Does not check the goal
    // or an earlier claim (the rows do) and does not save.
    void ClaimReward(int index);

    // A number that moves on whenever what the goals show may have changed since it was last
    // asked: a field or a claim of the record, the store itself, or the length of the list. A
    // row or badge keeps the number it last showed and fills itself again only when it moved.
    // Never 0, so 0 can stand for "not shown yet".
    std::uint64_t ProgressStamp();

  private:
    const PlayerData* seenStore_ = nullptr;
    std::size_t seenCount_ = 0;
    PlayerStats seenStats_;
    std::uint64_t stamp_ = 1;
};
