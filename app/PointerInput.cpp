#include "app/PointerInput.h"

namespace app {

using engine::Vec2;

bool PointerInput::InstallHints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The phone's back key arrives as a key press instead of ending the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    // A value in the environment wins over ours (SDL_SetHint then fails even when the value is
    // the same): what counts is the one SDL goes by.
    return SDL_GetHintBoolean(SDL_HINT_MOUSE_TOUCH_EVENTS, SDL_FALSE) == SDL_TRUE;
}

void PointerInput::SetScreen(Vec2 pixels, Vec2 windowUnits) {
    pixels_ = pixels;
    window_ = windowUnits;
}

Vec2 PointerInput::FromNormalized(float x, float y) const {
    // Finger positions are 0..1 across the window, y down; the engine's screen is y up.
    return {x * pixels_.x, (1.0f - y) * pixels_.y};
}

Vec2 PointerInput::FromWindow(int x, int y) const {
    float sx = window_.x > 0 ? pixels_.x / window_.x : 1;
    float sy = window_.y > 0 ? pixels_.y / window_.y : 1;
    return {static_cast<float>(x) * sx, pixels_.y - static_cast<float>(y) * sy};
}

void PointerInput::Down(Vec2 p) {
    position_ = p;
    down_ = true;
    held_ = true;
}

void PointerInput::Move(Vec2 p) {
    if (held_) position_ = p;
}

void PointerInput::Up(Vec2 p) {
    if (!held_) return;
    position_ = p;
    held_ = false;
    up_ = true;
}

bool PointerInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_FINGERDOWN:
            if (tracking_) return true;  // a second finger while the first is down
            tracking_ = true;
            touch_ = e.tfinger.touchId;
            finger_ = e.tfinger.fingerId;
            Down(FromNormalized(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_FINGERMOTION:
            if (tracking_ && e.tfinger.touchId == touch_ && e.tfinger.fingerId == finger_)
                Move(FromNormalized(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_FINGERUP:
            if (tracking_ && e.tfinger.touchId == touch_ && e.tfinger.fingerId == finger_) {
                tracking_ = false;
                Up(FromNormalized(e.tfinger.x, e.tfinger.y));
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || mouseAsTouch_ || e.button.button != SDL_BUTTON_LEFT)
                return true;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                Down(FromWindow(e.button.x, e.button.y));
            else
                Up(FromWindow(e.button.x, e.button.y));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || mouseAsTouch_) return true;
            Move(FromWindow(e.motion.x, e.motion.y));
            return true;
        case SDL_KEYDOWN:
            if (e.key.repeat == 0 && (e.key.keysym.sym == SDLK_AC_BACK || e.key.keysym.sym == SDLK_ESCAPE)) {
                back_ = true;
                return true;
            }
            return false;
        default:
            return false;
    }
}

engine::FrameInput PointerInput::TakeFrame() {
    engine::FrameInput in;
    in.pointerDown = down_;
    in.pointerUp = up_;
    in.pointerHeld = held_;
    in.pointerPosition = position_;
    in.backPressed = back_;
    down_ = up_ = back_ = false;
    return in;
}

void PointerInput::Release() {
    // Cancelled, not released: a release over a button would click it.
    tracking_ = false;
    held_ = down_ = up_ = false;
}

}  // namespace app
