// The object templates the scenes hand to their components: the eight enemy kinds with their
// health bar and blood, the hit effect, the rising texts, the gates of the four rarities, the
// summons' models and the objective row.
#pragma once

#include "engine/scene.h"

namespace content {

engine::Template EnemyTemplate(int kindId);
engine::Template HealthBarTemplate();
engine::Template BloodTemplate();
engine::Template HitEffectTemplate();
// The text that rises over a shop label after a purchase (a UI text).
engine::Template BoostTextTemplate();
// The gate placed for a gate roll id (1 common, 2 rare, 3 legendary, 4 mythic).
engine::Template GateTemplate(int gateRollId);
// The model standing in a summon slot (0: the empty slot's pedestal).
engine::Template SummonModelTemplate(int kindId);
engine::Template ObjectiveRowTemplate();

}  // namespace content
