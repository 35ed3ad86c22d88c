/*
 * Builds the enemy and hero animation machines as tables of states, parameters and transitions;
 * each is made on the first call and then shared, read-only, by every later caller.
 */
#include "content/Animations.h"

namespace content {

using engine::AnimatorController;
using engine::AnimCondition;

std::shared_ptr<const AnimatorController> EnemyAnimator() {
    static const auto c = [] {
        auto a = std::make_shared<AnimatorController>();
        a->states = {{"Walk", 0.8f, true, ""}, {"Attack", 1.0f, true, ""}, {"Idle", 1.5f, true, ""}};
        a->bools = {"IsWalking", "IsAttacking"};
        // The three condition sets exclude each other, so their order does not decide the state:
        // both bools true match Attack alone, IsWalking alone matches Walk, neither matches Idle.
        a->transitions = {
            {"", "Attack", {{"IsAttacking", AnimCondition::Kind::IfTrue}}, false},
            {"",
             "Walk",
             {{"IsWalking", AnimCondition::Kind::IfTrue}, {"IsAttacking", AnimCondition::Kind::IfFalse}},
             false},
            {"",
             "Idle",
             {{"IsWalking", AnimCondition::Kind::IfFalse}, {"IsAttacking", AnimCondition::Kind::IfFalse}},
             false},
        };
        return a;
    }();
    return c;
}

std::shared_ptr<const AnimatorController> HeroAnimator() {
    static const auto c = [] {
        auto a = std::make_shared<AnimatorController>();
        a->states = {{"Idle", 1.6f, true, ""}, {"Slash", kSlashSeconds, false, "EndSwing"}};
        a->bools = {"IsAttacking"};
        a->triggers = {"Slash"};
        // A swing starts from Idle alone; the way back names no condition, so no bool or trigger
        // has to be set to leave Slash.
        a->transitions = {
            {"Idle", "Slash", {{"Slash", AnimCondition::Kind::Trigger}}, false},
            {"Slash", "Idle", {}, true},
        };
        return a;
    }();
    return c;
}

}  // namespace content
