// The animation machines of the enemies and the hero.
#pragma once

#include <memory>

#include "engine/animation.h"

namespace content {

// "Walk" and "Attack" loops chosen by the bools "IsWalking" and "IsAttacking".
std::shared_ptr<const engine::AnimatorController> EnemyAnimator();
// "Idle" and the "Slash" swing: the trigger "Slash" starts it, its end calls "EndSwing".
std::shared_ptr<const engine::AnimatorController> HeroAnimator();
// The swing's length in seconds.
inline constexpr float kSlashSeconds = 0.3f;

}  // namespace content
