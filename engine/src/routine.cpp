#include "engine/routine.h"

#include "block_pool.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace engine {

// Routine frames come from the engine's block pool: starting a routine allocates nothing once a
// frame of its size has been given back.
void* Routine::promise_type::operator new(std::size_t size) {
    return detail::TakeBlock(detail::Shelf::Routines, size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    detail::GiveBlock(detail::Shelf::Routines, frame, size);
}

namespace detail {
void BeginWait(Routine::promise_type& p, WaitKind kind, double seconds) {
    Engine* e = Engine::Current();
    // Field by field, as a fresh wait has them: the condition is nearly always empty already (the
    // frame loop empties it before a routine resumes), and making and moving in a fresh one each
    // wait cost more than the rest of the wait together.
    WaitState& w = p.wait;
    w.kind = kind;
    w.target = 0;
    if (w.condition) w.condition = nullptr;
    w.child = 0;
    w.setFrame = e ? e->time().frameCount : 0;
    if (kind == WaitKind::ScaledSeconds) w.target = (e ? e->time().time : 0) + seconds;
    if (kind == WaitKind::UnscaledSeconds) w.target = (e ? e->time().unscaledTime : 0) + seconds;
}
}  // namespace detail

bool Routine::promise_type::ChildAwaiter::await_suspend(Handle parent) {
    Component* owner = parent.promise().owner;
    if (!owner) return false;
    RoutineHandle h = owner->StartRoutine(Routine::Adopt(std::exchange(child, {})));
    if (!h || !owner->IsRunning(h)) return false;  // ended within its first step: go straight on
    detail::BeginWait(parent.promise(), WaitKind::Child, 0);
    parent.promise().wait.child = h.id;
    return true;
}

}  // namespace engine
