#include "game/effects/ButtonShaker.h"

#include "engine/engine.h"
#include "engine/handle.h"

namespace {

// Counts a shake for its whole life, also when the routine is ended early (its owner deactivated):
// the last shake to go puts the button back at rest.
class ShakeGuard {
  public:
    ShakeGuard(engine::Ref<ButtonShaker> shaker, int& running, const engine::Vec3& rest)
        : shaker_(std::move(shaker)), running_(&running), rest_(&rest) {
        ++*running_;
    }
    ShakeGuard(const ShakeGuard&) = delete;
    ShakeGuard& operator=(const ShakeGuard&) = delete;
    ~ShakeGuard() {
        ButtonShaker* shaker = shaker_.get();
        if (!shaker) return;  // the button is gone, and its counter with it
        if (--*running_ == 0) shaker->transform().localPosition = *rest_;
    }

  private:
    engine::Ref<ButtonShaker> shaker_;
    int* running_;
    const engine::Vec3* rest_;
};

}  // namespace

engine::Routine ButtonShaker::ShakeButton(float duration, float strength) {
    engine::Ref<ButtonShaker> self(this);
    if (runningShakes_ == 0) restPosition_ = transform().localPosition;
    const engine::Vec3 rest = restPosition_;
    ShakeGuard guard(self, runningShakes_, restPosition_);

    float elapsed = 0;
    while (elapsed < duration) {
        engine::Random& random = engine().random();
        const float dx = random.Range(-1.0f, 1.0f) * strength;
        const float dy = random.Range(-1.0f, 1.0f) * strength;
        transform().localPosition = rest + engine::Vec3{dx, dy, 0};
        // Real time, like every button's feedback: a refusal in a frozen game still ends.
        elapsed += engine().time().unscaledDeltaTime;
        co_await engine::NextFrame();
        if (!self) co_return;
    }
    transform().localPosition = rest;
}
