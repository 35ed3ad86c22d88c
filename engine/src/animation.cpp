#include "engine/animation.h"

#include <cmath>

#include "engine/scene.h"

namespace engine {

const AnimState* AnimatorController::FindState(std::string_view name) const {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::OnCreate() {
    scene().RegisterAnimator(*this);
    if (controller) {
        for (auto& b : controller->bools) bools_.try_emplace(b, false);
        for (auto& t : controller->triggers) triggers_.try_emplace(t, false);
        if (!controller->states.empty() && state_.empty()) Enter(controller->states.front().name);
    }
}

namespace {
// Sets a named flag; a name not seen before joins the map.
void Set(std::map<std::string, bool, std::less<>>& flags, std::string_view name, bool value) {
    if (auto it = flags.find(name); it != flags.end())
        it->second = value;
    else
        flags.emplace(std::string(name), value);
}
}  // namespace

void Animator::SetBool(std::string_view name, bool value) {
    Set(bools_, name, value);
}

bool Animator::GetBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::SetTrigger(std::string_view name) {
    Set(triggers_, name, true);
}
void Animator::ResetTrigger(std::string_view name) {
    Set(triggers_, name, false);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}

float Animator::NormalizedTime() const {
    if (!controller) return 0;
    const AnimState* s = CurrentState();
    if (!s || s->length <= 0) return 1;
    return stateTime_ / s->length;
}

const AnimState* Animator::CurrentState() const {
    // Looked up again only when the state or the machine changed.
    if (stateOf_ != controller.get() || !stateFound_) {
        stateOf_ = controller.get();
        current_ = controller ? controller->FindState(state_) : nullptr;
        stateFound_ = true;
    }
    return current_;
}

void Animator::Enter(const std::string& state) {
    stateFound_ = false;
    state_ = state;
    stateTime_ = 0;
    endsReported_ = 0;
}

bool Animator::ConditionsHold(const AnimTransition& t) const {
    for (auto& c : t.conditions) {
        switch (c.kind) {
            case AnimCondition::Kind::IfTrue:
                if (!GetBool(c.parameter)) return false;
                break;
            case AnimCondition::Kind::IfFalse:
                if (GetBool(c.parameter)) return false;
                break;
            case AnimCondition::Kind::Trigger:
                if (!IsTriggerSet(c.parameter)) return false;
                break;
        }
    }
    return true;
}

void Animator::Advance(float dt) {
    if (!controller || controller->states.empty()) return;
    if (state_.empty()) Enter(controller->states.front().name);
    stateTime_ += dt * speed;

    // Held for the events below, which may hand this animator another machine.
    const std::shared_ptr<const AnimatorController> machine = controller;
    const AnimState* s = CurrentState();
    if (s && s->length > 0) {
        int completed = static_cast<int>(std::floor(stateTime_ / s->length));
        if (!s->loop && completed > 1) completed = 1;
        while (endsReported_ < completed) {
            ++endsReported_;
            if (!s->endEvent.empty()) {
                const std::string& ev = s->endEvent;
                // The event goes to every component of this object that exposes it.
                for (size_t i = 0; i < gameObject().components().size(); ++i)
                    gameObject().components()[i]->CallOperation(ev);
            }
            if (state_ != s->name) return;  // an event changed the state
        }
    }

    const float normalized = NormalizedTime();
    for (auto& t : controller->transitions) {
        if (!t.from.empty() && t.from != state_) continue;
        if (t.from.empty() && t.to == state_) continue;
        if (t.atEnd && normalized < 1) continue;
        if (!ConditionsHold(t)) continue;
        for (auto& c : t.conditions)
            if (c.kind == AnimCondition::Kind::Trigger) Set(triggers_, c.parameter, false);
        Enter(t.to);
        break;
    }
}

}  // namespace engine
