// How a box model moves from its animation state: legs and arms swing from hip and shoulder while
// walking, arms (and the weapon in hand) wind up and strike while attacking, the hero's sword arm
// sweeps through the slash, bodies bob, tails and wings sway, a snake's segments slither. Each
// limb is found by its part name; parts without a known name stand still.
#pragma once

#include <string_view>

#include "engine/animation.h"
#include "engine/math.h"
#include "engine/render.h"

namespace app {

enum class Motion { None, Idle, Walk, Attack, Slash };

struct MotionState {
    Motion motion = Motion::None;
    float t = 0;  // position in the cycle (0..1); for the slash, through the swing
};

// The motion an animator's state shows (nullptr: none). Reads the state's name first ("Walk",
// "Attack", "Slash", "Idle"), the "IsAttacking" and "IsWalking" bools for states of other names.
MotionState MotionOf(const engine::Animator* animator);

// Where a model's joints are, found once per model.
struct ModelRig {
    float height = 1;  // top of the highest part
    bool hasLegs = false;
    bool hasArmR = false, hasArmL = false;
    engine::Vec3 shoulderR{}, shoulderL{};
    static ModelRig Of(const engine::Model& model);
};

// A limb's offset from its authored place: turn by `rotation` about `pivot`, then move by `offset`
// (model space).
struct LimbPose {
    engine::Quat rotation{};
    engine::Vec3 pivot{};
    engine::Vec3 offset{};
    engine::Vec3 Apply(engine::Vec3 p) const { return pivot + rotation.Rotate(p - pivot) + offset; }
    bool IsRest() const { return rotation == engine::Quat{} && offset == engine::Vec3{}; }
};

LimbPose PoseLimb(const engine::ModelPart& part, const ModelRig& rig, const MotionState& motion);

}  // namespace app
