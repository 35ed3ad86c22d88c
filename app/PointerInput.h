// Turns SDL's touch, mouse and key events into the engine's frame input. Mouse and touch both
// become the primary pointer, and a touch counts once: SDL is asked to turn the desktop mouse
// into touch events and not to turn touches into mouse events, so only finger events are read
// (mouse events SDL made from a touch are always ignored). The first finger down is the primary
// pointer until it lifts; other fingers are ignored meanwhile.
#pragma once

#include <SDL.h>

#include "engine/math.h"
#include "engine/services.h"

namespace app {

class PointerInput {
  public:
    // Sets SDL's hints for the scheme above (before the window is made). Returns whether the
    // mouse will arrive as touch; if not, real mouse events are read instead.
    static bool InstallHints();

    explicit PointerInput(bool mouseArrivesAsTouch = true) : mouseAsTouch_(mouseArrivesAsTouch) {}

    // The drawable size in pixels and the window size in SDL's window units (they differ on
    // high-density screens; mouse coordinates come in window units).
    void SetScreen(engine::Vec2 pixels, engine::Vec2 windowUnits);
    // Reads one event; true if it was pointer or back-key input.
    bool Handle(const SDL_Event& e);
    // The input of the frame that ends now; clears this frame's went-down, released and back flags.
    engine::FrameInput TakeFrame();
    // Focus lost or app in the background: a held pointer is dropped without a release (so it
    // clicks nothing) and no button stays pressed.
    void Release();

    bool held() const { return held_; }
    engine::Vec2 position() const { return position_; }

  private:
    void Down(engine::Vec2 p);
    void Move(engine::Vec2 p);
    void Up(engine::Vec2 p);
    engine::Vec2 FromNormalized(float x, float y) const;
    engine::Vec2 FromWindow(int x, int y) const;

    bool mouseAsTouch_;
    engine::Vec2 pixels_{1080, 1920};
    engine::Vec2 window_{1080, 1920};
    bool held_ = false, down_ = false, up_ = false, back_ = false;
    bool tracking_ = false;
    SDL_TouchID touch_ = 0;
    SDL_FingerID finger_ = 0;
    engine::Vec2 position_{};
};

}  // namespace app
