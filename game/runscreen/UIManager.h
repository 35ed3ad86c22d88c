// The run screen of a game scene.
//
// PLACEHOLDER written by the profile helper so the profile store compiles before the run screen
// exists: it holds only the members the store uses, with the least behaviour the store's tests need
// (the attack box follows the record, a slot handler sets its slot value). The run-screen helper
// owns this file and replaces it with the full class (the bodies move to UIManager.cpp).
#pragma once

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "game/profile/PlayerData.h"

class UIManager : public engine::Component {
public:
    // Enemy kind id standing in each summon slot; 0 is an empty slot.
    int summon1Value = 0;
    int summon2Value = 0;
    int summon3Value = 0;
    // The player's attack box: its local scale and local position are the attack range.
    engine::Ref<engine::GameObject> hitbox;

    void ApplyPAtkRangeOnLoad() {
        PlayerData* store = PlayerData::Instance();
        engine::GameObject* box = hitbox.get();
        if (!store || !box) return;
        auto isZero = [](engine::Vec3 v) { return v.x * v.x + v.y * v.y + v.z * v.z < 1e-10f; };
        if (isZero(store->playerStats.PAtkRange)) return;
        box->transform.localScale = store->playerStats.PAtkRange;
        if (!isZero(store->playerStats.PAtkRangePosition))
            box->transform.localPosition = store->playerStats.PAtkRangePosition;
    }
    void AdjustSummonValue(float value) { summon1Value = engine::RoundHalfEven(value); }
    void AdjustSummon2Value(float value) { summon2Value = engine::RoundHalfEven(value); }
    void AdjustSummon3Value(float value) { summon3Value = engine::RoundHalfEven(value); }
};
