#include "game/objectives/ObjectiveManager.h"

#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/math.h"
#include "game/profile/PlayerData.h"

void ObjectiveManager::OnCreate() {
    SyncCompletedObjectivesArray();
}

void ObjectiveManager::SyncCompletedObjectivesArray() {
    PlayerData* store = playerData.get();
    if (!store) {
        engine::Log::Warning("PlayerData or PlayerStats is missing.");
        return;
    }
    auto& claims = store->playerStats.completedObjectives;
    if (claims && claims->size() == objectives.size()) return;

    // A save from a version with more objectives is cut, one with fewer is padded with unclaimed.
    std::vector<bool> resized(objectives.size(), false);
    if (claims) std::copy_n(claims->begin(), std::min(claims->size(), resized.size()), resized.begin());
    claims = std::move(resized);
}

bool ObjectiveManager::IsClaimed(int index) const {
    const PlayerData* store = playerData.get();
    if (!store || index < 0) return false;
    const auto& claims = store->playerStats.completedObjectives;
    return claims && static_cast<std::size_t>(index) < claims->size() && (*claims)[index];
}

void ObjectiveManager::ClaimReward(int index) {
    SyncCompletedObjectivesArray();

    PlayerData* store = playerData.get();
    auto* claims =
        store && store->playerStats.completedObjectives ? &*store->playerStats.completedObjectives : nullptr;
    if (index >= 0 && static_cast<std::size_t>(index) < objectives.size() && claims &&
        static_cast<std::size_t>(index) < claims->size()) {
        Objective& objective = objectives[index];
        objective.isClaimed = true;
        store->playerStats.PlayerXP = engine::SaturatingAdd(store->playerStats.PlayerXP, objective.xpReward);
        (*claims)[index] = true;
        return;
    }

    const std::string arrayLength = claims ? std::to_string(claims->size()) : std::string();
    engine::Log::Error("Invalid index: " + std::to_string(index) + ". Cannot claim reward. " +
                       "Objectives count: " + std::to_string(objectives.size()) +
                       ", Completed array length: " + arrayLength);
}

std::uint64_t ObjectiveManager::ProgressStamp() {
    const PlayerData* store = playerData.get();
    // The whole record is compared: a goal may read any field, and comparing a few dozen numbers
    // costs less than looking one field up by name. Copied into the kept record, the claims
    // array of the same length takes no new memory.
    const bool same = store == seenStore_ && objectives.size() == seenCount_ &&
                      (!store || store->playerStats == seenStats_);
    if (!same) {
        seenStore_ = store;
        seenCount_ = objectives.size();
        if (store) seenStats_ = store->playerStats;
        ++stamp_;
    }
    return stamp_;
}
