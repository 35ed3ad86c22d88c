// A small animation state machine per model: bool parameters, triggers, states with a length,
// transitions on conditions or at a state's end, the current state's name and normalized time,
// and events at a state's end that call an operation exposed by a component of the same object
// (the swing's end calls the player's EndSwing).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

struct AnimCondition {
    enum class Kind { IfTrue, IfFalse, Trigger };
    std::string parameter;
    Kind kind = Kind::IfTrue;
};

struct AnimState {
    std::string name;
    float length = 1;  // seconds for one play-through
    bool loop = true;
    std::string endEvent;  // operation called each time the state reaches its end
};

struct AnimTransition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimCondition> conditions;  // all must hold
    bool atEnd = false;                     // also requires normalized time >= 1
};

// The authored machine, shared by every model that uses it.
struct AnimatorController {
    std::vector<AnimState> states;  // the first is the default state
    std::vector<AnimTransition> transitions;
    std::vector<std::string> bools;
    std::vector<std::string> triggers;
    const AnimState* FindState(std::string_view name) const;
};

namespace detail {
// The least state time whose quotient by `length` (> 0) reaches `normalized` (finite): the quotient
// never falls as the time grows, so every time below it gives a quotient below `normalized`.
float LeastTimeReaching(float normalized, float length);
}  // namespace detail

class Animator final : public Component {
  public:
    std::shared_ptr<const AnimatorController> controller;
    float speed = 1;

  private:
    // What the quick step reads, beside the fields above. At rest (the machine steady and
    // settled) a step only moves the time on while the state time stays in [quickFrom_,
    // quickTo_): the times short of the next end to report, on the side of the state's end the
    // transitions were tested on (detail::LeastTimeReaching finds the bounds). NoteRest
    // sets these after a full step; a change that can make the next step do more (a state
    // entered, a flag set to another value) clears quickFor_, and a swapped machine no longer
    // matches it.
    float stateTime_ = 0;
    float quickFrom_ = 0;
    float quickTo_ = 0;
    const AnimatorController* quickFor_ = nullptr;

  public:
    ~Animator() override;
    void OnCreate() override;

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    const std::string& CurrentStateName() const { return state_; }
    bool IsInState(std::string_view name) const { return state_ == name; }
    // Time in the current state divided by its length (grows past 1 for looping states).
    float NormalizedTime() const;
    float StateTime() const { return stateTime_; }

    // Advances the machine (the engine calls this once per frame, after the routines).
    void Advance(float dt) {
        // The step of nearly every frame, a machine at rest: the time moves on and, while it stays
        // in the range NoteRest worked out, nothing else can happen. The same sum as the full step,
        // so the state's time is the same to the bit either way; the range is in state time, so
        // the step divides by nothing.
        if (quickFor_ && quickFor_ == controller.get()) {
            const float time = stateTime_ + dt * speed;
            if (time >= quickFrom_ && time < quickTo_) {
                stateTime_ = time;
                return;
            }
        }
        AdvanceFully(dt);
    }

  private:
    void Enter(const std::string& state);
    // Advance's step when the machine is not at rest (see quickFor_).
    [[gnu::noinline]] void AdvanceFully(float dt);
    // Advance's step when the machine, the state or its entry changed since the last one.
    [[gnu::noinline]] void AdvanceAfresh(float dt);
    // After a full step: whether the next ones can take the quick step, and its range.
    void NoteRest();
    // The rest of a step that passed the state's end: its end events, then the transitions.
    [[gnu::noinline]] void PassEnd(const AnimState& s, float normalized);
    // Takes a transition unless none can have come to hold since they were last tested.
    void TryTransitions(float normalized);
    // Reports the ends of the state passed and not yet reported (its end events); true if an
    // event moved the machine to another state.
    bool ReportEnds(const AnimState& s, float normalized);
    bool ConditionsHold(const AnimTransition& t) const;
    // Takes the first transition that holds, or notes that none does (settled_).
    void TakeTransition(float normalized, bool pastEnd);
    const AnimState* CurrentState() const;

    // Named flags: a machine has a few, so a short list searched in order beats a tree.
    struct Flag {
        std::string name;
        bool value = false;
    };
    using Flags = std::vector<Flag>;
    static Flag* FindFlag(Flags& flags, std::string_view name);
    static const Flag* FindFlag(const Flags& flags, std::string_view name);
    void SetFlag(Flags& flags, std::string_view name, bool value);
    Flags bools_;
    Flags triggers_;
    std::string state_;
    int endsReported_ = 0;
    // The current state's entry in the machine, as last looked up.
    mutable const AnimatorController* stateOf_ = nullptr;
    mutable const AnimState* current_ = nullptr;
    mutable bool stateFound_ = false;
    // At that look-up the machine had states and the current state a name: while stateOf_ is still
    // the machine and no state has been entered since, Advance takes its quick step on this alone,
    // without reading the machine.
    mutable bool steady_ = false;
    // The transitions were last tested against this machine, the current state and flags, and
    // this side of the state's end, and none of them fired. They read nothing else, so until one
    // of these changes (a flag set to another value, a state entered, the machine swapped, the
    // end passed) testing them again finds the same.
    bool settled_ = false;
    bool settledPastEnd_ = false;
    bool registered_ = false;  // in its scene's animator pass
    const AnimatorController* settledFor_ = nullptr;
};

}  // namespace engine
