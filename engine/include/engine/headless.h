// Runs frames without a window, for tests and the autoplayer: a fixed frame time and scripted
// pointer input.
#pragma once

#include <cmath>
#include <functional>

#include "engine/engine.h"

namespace engine {

class HeadlessDriver {
  public:
    explicit HeadlessDriver(Engine& engine, float frameSeconds = 1.0f / 60.0f)
        : engine_(engine), frameSeconds_(frameSeconds) {}

    void Frame(const FrameInput& input = {}) { engine_.Tick(frameSeconds_, input); }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs whole frames until `seconds` of real time have passed.
    void RunSeconds(float seconds) {
        int n = static_cast<int>(std::lround(seconds / frameSeconds_));
        RunFrames(n);
    }
    // One frame in which the pointer goes down and up at a screen point (a tap).
    void Tap(Vec2 screenPoint) {
        FrameInput in;
        in.pointerDown = in.pointerUp = true;
        in.pointerPosition = screenPoint;
        Frame(in);
    }
    // A tap away from any UI (the top-left corner is kept free by the layouts; tests pass a point).
    // Runs frames until the condition holds or maxSeconds pass; true if it held.
    bool RunUntil(const std::function<bool()>& condition, float maxSeconds) {
        int n = static_cast<int>(std::lround(maxSeconds / frameSeconds_));
        for (int i = 0; i < n; ++i) {
            if (condition()) return true;
            Frame();
        }
        return condition();
    }
    float frameSeconds() const { return frameSeconds_; }

  private:
    Engine& engine_;
    float frameSeconds_;
};

}  // namespace engine
