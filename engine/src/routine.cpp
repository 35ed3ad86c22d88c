#include "engine/routine.h"

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace engine {

namespace {

// Free routine frames by size, in steps of kGrain bytes up to kClasses steps; larger ones come
// from the heap each time. A freed frame holds the link to the next free one of its size.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 32;
struct FreeFrame {
    FreeFrame* next;
};
struct FramePool {
    FreeFrame* free[kClasses] = {};
    ~FramePool();
};
thread_local FramePool tPool;
thread_local bool tPoolGone = false;  // frames freed while the thread ends go straight back

FramePool::~FramePool() {
    tPoolGone = true;
    for (FreeFrame*& head : free)
        while (head) {
            FreeFrame* next = head->next;
            ::operator delete(head);
            head = next;
        }
}

std::size_t SizeClass(std::size_t size) {
    return (size + kGrain - 1) / kGrain;  // 1 .. kClasses are pooled
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = SizeClass(size);
    if (c == 0 || c > kClasses || tPoolGone) return ::operator new(size);
    FreeFrame*& head = tPool.free[c - 1];
    if (FreeFrame* f = head) {
        head = f->next;
        return f;
    }
    return ::operator new(c* kGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = SizeClass(size);
    if (c == 0 || c > kClasses || tPoolGone) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = tPool.free[c - 1];
    tPool.free[c - 1] = f;
}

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
    parent.promise().wait.child = h.id;
    return true;
}

}  // namespace engine
