#include "engine/routine.h"

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace engine {

namespace detail {
void BeginWait(Routine::promise_type& p, WaitKind kind, double seconds) {
    Engine* e = Engine::Current();
    p.wait = WaitState{};
    p.wait.kind = kind;
    p.wait.setFrame = e ? e->time().frameCount : 0;
    if (kind == WaitKind::ScaledSeconds) p.wait.target = (e ? e->time().time : 0) + seconds;
    if (kind == WaitKind::UnscaledSeconds) p.wait.target = (e ? e->time().unscaledTime : 0) + seconds;
}
}  // namespace detail

bool Routine::promise_type::ChildAwaiter::await_suspend(Handle parent) {
    Component* owner = parent.promise().owner;
    if (!owner) return false;
    RoutineHandle h = owner->StartRoutine(Routine::Adopt(std::exchange(child, {})));
    if (!h || !owner->IsRunning(h)) return false;  // ended within its first step: go straight on
    detail::BeginWait(parent.promise(), WaitKind::Child, 0);
    parent.promise().wait.childDone = owner->scene().RoutineDoneFlag(h);
    return true;
}

}  // namespace engine
