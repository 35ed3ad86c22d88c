#include "engine/animation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/scene.h"

namespace engine {

namespace {
// Flag names are compared many times a step: names of 8 to 16 characters (most of them) compare
// as two overlapping 8-byte words, without a call.
bool SameName(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    if (n < 8 || n > 16) return a == b;
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&a1, a.data() + n - 8, 8);
    std::memcpy(&b1, b.data() + n - 8, 8);
    return a0 == b0 && a1 == b1;
}
}  // namespace

const AnimState* AnimatorController::FindState(std::string_view name) const {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

Animator::~Animator() {
    if (registered_) scene().ForgetAnimator(*this);
}

void Animator::OnCreate() {
    scene().RegisterAnimator(*this);
    registered_ = true;
    if (controller) {
        for (auto& b : controller->bools)
            if (!FindFlag(bools_, b)) bools_.push_back({b, false});
        for (auto& t : controller->triggers)
            if (!FindFlag(triggers_, t)) triggers_.push_back({t, false});
        if (!controller->states.empty() && state_.empty()) Enter(controller->states.front().name);
    }
}

Animator::Flag* Animator::FindFlag(Flags& flags, std::string_view name) {
    for (Flag& f : flags)
        if (SameName(f.name, name)) return &f;
    return nullptr;
}

const Animator::Flag* Animator::FindFlag(const Flags& flags, std::string_view name) {
    for (const Flag& f : flags)
        if (SameName(f.name, name)) return &f;
    return nullptr;
}

// Sets a named flag; a name not seen before joins the list. Runs for every flag a game sets each
// step, so it searches the list itself.
void Animator::SetFlag(Flags& flags, std::string_view name, bool value) {
    for (Flag& f : flags)
        if (SameName(f.name, name)) {
            if (f.value != value) {
                f.value = value;
                settled_ = false;
                quickFor_ = nullptr;
            }
            return;
        }
    flags.push_back({std::string(name), value});
    settled_ = false;
    quickFor_ = nullptr;
}

void Animator::SetBool(std::string_view name, bool value) {
    SetFlag(bools_, name, value);
}

bool Animator::GetBool(std::string_view name) const {
    const Flag* f = FindFlag(bools_, name);
    return f && f->value;
}

void Animator::SetTrigger(std::string_view name) {
    SetFlag(triggers_, name, true);
}
void Animator::ResetTrigger(std::string_view name) {
    SetFlag(triggers_, name, false);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const Flag* f = FindFlag(triggers_, name);
    return f && f->value;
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
        steady_ = controller && !controller->states.empty() && !state_.empty();
    }
    return current_;
}

void Animator::Enter(const std::string& state) {
    stateFound_ = false;
    steady_ = false;
    state_ = state;
    stateTime_ = 0;
    endsReported_ = 0;
    settled_ = false;
    quickFor_ = nullptr;
}

bool Animator::ReportEnds(const AnimState& s, float normalized) {
    int completed = static_cast<int>(std::floor(normalized));
    if (!s.loop && completed > 1) completed = 1;
    // Held while the events run (one may hand this animator another machine, and `s` is the
    // machine's); a state without an event calls nothing that could.
    std::shared_ptr<const AnimatorController> machine;
    if (!s.endEvent.empty() && endsReported_ < completed) machine = controller;
    while (endsReported_ < completed) {
        ++endsReported_;
        if (!s.endEvent.empty()) {
            const std::string& ev = s.endEvent;
            // The event goes to every component of this object that exposes it.
            for (size_t i = 0; i < gameObject().components().size(); ++i)
                gameObject().components()[i]->CallOperation(ev);
        }
        if (state_ != s.name) return true;  // an event changed the state
    }
    return false;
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

void Animator::AdvanceFully(float dt) {
    // The machine, the state and its entry as at the last step.
    const AnimatorController* machine = controller.get();
    if (!steady_ || stateOf_ != machine) {
        AdvanceAfresh(dt);
        NoteRest();
        return;
    }
    stateTime_ += dt * speed;
    const AnimState* s = current_;
    float normalized = 1;  // as NormalizedTime answers
    if (s && s->length > 0) {
        normalized = stateTime_ / s->length;
        if (normalized >= static_cast<float>(endsReported_) + 1) {
            PassEnd(*s, normalized);
            NoteRest();
            return;
        }
    }
    const bool pastEnd = !(normalized < 1);
    if (!(settled_ && settledFor_ == machine && settledPastEnd_ == pastEnd))
        TakeTransition(normalized, pastEnd);
    NoteRest();
}

void Animator::NoteRest() {
    quickFor_ = nullptr;
    const AnimatorController* machine = controller.get();
    const AnimState* s = current_;
    // A state without a length sits at its end for good; it keeps to the full step.
    if (!machine || !steady_ || stateOf_ != machine || !settled_ || settledFor_ != machine || !s ||
        !(s->length > 0))
        return;
    // The full step passes an end once the normalized time reaches the next one to report, and
    // tests the transitions again once it crosses 1 the other way from where they were tested.
    const float nextEnd = static_cast<float>(endsReported_) + 1;
    if (settledPastEnd_) {
        quickFrom_ = detail::LeastTimeReaching(1, s->length);
        quickTo_ = detail::LeastTimeReaching(nextEnd, s->length);
    } else {
        quickFrom_ = -std::numeric_limits<float>::infinity();
        quickTo_ = detail::LeastTimeReaching(std::min(nextEnd, 1.0f), s->length);
    }
    quickFor_ = machine;
}

float detail::LeastTimeReaching(float normalized, float length) {
    // The product lands within an ulp or two of the answer; the steps find it exactly.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    float time = normalized * length;
    while (time / length >= normalized) time = std::nextafter(time, -kInfinity);
    while (time / length < normalized) time = std::nextafter(time, kInfinity);
    return time;
}

void Animator::AdvanceAfresh(float dt) {
    if (!controller || controller->states.empty()) {
        settled_ = false;  // a machine given later may sit where this one was
        return;
    }
    if (state_.empty()) Enter(controller->states.front().name);
    stateTime_ += dt * speed;

    const AnimState* s = CurrentState();
    float normalized = 1;  // as NormalizedTime answers
    if (s && s->length > 0) {
        normalized = stateTime_ / s->length;
        // The state's end has been passed once more than reported.
        if (normalized >= static_cast<float>(endsReported_) + 1) {
            PassEnd(*s, normalized);
            return;
        }
    }
    TryTransitions(normalized);
}

void Animator::PassEnd(const AnimState& s, float normalized) {
    if (ReportEnds(s, normalized)) return;
    TryTransitions(NormalizedTime());
}

void Animator::TryTransitions(float normalized) {
    const bool pastEnd = !(normalized < 1);
    if (settled_ && settledFor_ == controller.get() && settledPastEnd_ == pastEnd) return;
    TakeTransition(normalized, pastEnd);
}

void Animator::TakeTransition(float normalized, bool pastEnd) {
    for (auto& t : controller->transitions) {
        if (!t.from.empty() && t.from != state_) continue;
        if (t.from.empty() && t.to == state_) continue;
        if (t.atEnd && normalized < 1) continue;
        if (!ConditionsHold(t)) continue;
        for (auto& c : t.conditions)
            if (c.kind == AnimCondition::Kind::Trigger) SetFlag(triggers_, c.parameter, false);
        Enter(t.to);
        return;
    }
    settled_ = true;
    settledFor_ = controller.get();
    settledPastEnd_ = pastEnd;
}

}  // namespace engine
