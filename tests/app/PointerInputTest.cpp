// Touch, mouse and the back key as the engine's frame input: one tap per touch, the desktop mouse,
// positions in renderer pixels with the origin at the bottom left.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/PointerInput.h"

namespace {

using app::PointerInput;
using engine::FrameInput;
using engine::Vec2;

SDL_Event Finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Button(Uint32 type, Uint32 which, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Key(SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

constexpr Uint32 kRealMouse = 0;

// Feeds each frame's events and collects the frames' input.
std::vector<FrameInput> Frames(PointerInput& in, const std::vector<std::vector<SDL_Event>>& frames) {
    std::vector<FrameInput> out;
    for (auto& events : frames) {
        for (auto& e : events) in.Handle(e);
        out.push_back(in.TakeFrame());
    }
    return out;
}

int Downs(const std::vector<FrameInput>& f) {
    int n = 0;
    for (auto& i : f) n += i.pointerDown;
    return n;
}
int Ups(const std::vector<FrameInput>& f) {
    int n = 0;
    for (auto& i : f) n += i.pointerUp;
    return n;
}

void ExpectAt(const FrameInput& f, Vec2 p) {
    EXPECT_NEAR(f.pointerPosition.x, p.x, 1e-3f);
    EXPECT_NEAR(f.pointerPosition.y, p.y, 1e-3f);
}

}  // namespace

// A finger on a phone: SDL may also report it as a mouse click (its touch-made mouse events).
// Whichever way the window reads the mouse, the touch is one tap and one release, and the
// made-up mouse never moves the pointer.
TEST(AppPointerInput, ATouchCountsOnceThroughSdlsMouseEmulation) {
    for (bool mouseAsTouch : {true, false}) {
        SCOPED_TRACE(mouseAsTouch ? "mouse arrives as touch" : "mouse read as mouse");
        PointerInput in(mouseAsTouch);
        in.SetScreen({1080, 1920}, {540, 960});
        auto f = Frames(in, {
                                {Finger(SDL_FINGERDOWN, 3, 7, 0.5f, 0.25f)},
                                {Button(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, 270, 240)},
                                {Motion(SDL_TOUCH_MOUSEID, 10, 10)},
                                {Finger(SDL_FINGERUP, 3, 7, 0.5f, 0.25f)},
                                {Button(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, 270, 240)},
                            });
        EXPECT_EQ(Downs(f), 1);
        EXPECT_EQ(Ups(f), 1);
        EXPECT_TRUE(f[0].pointerDown);
        EXPECT_TRUE(f[2].pointerHeld);
        ExpectAt(f[2], {540, 1440});
        EXPECT_TRUE(f[3].pointerUp);
        EXPECT_FALSE(f[4].pointerHeld);
    }
}

// On a desktop whose mouse is not turned into touch, the left button is the pointer; other
// buttons and moves without a button held do nothing.
TEST(AppPointerInput, DesktopMouseIsThePointer) {
    PointerInput in(false);
    in.SetScreen({1080, 1920}, {540, 960});
    auto f = Frames(in, {
                            {Motion(kRealMouse, 100, 100)},
                            {Button(SDL_MOUSEBUTTONDOWN, kRealMouse, SDL_BUTTON_RIGHT, 100, 100)},
                            {Button(SDL_MOUSEBUTTONDOWN, kRealMouse, SDL_BUTTON_LEFT, 270, 480)},
                            {Motion(kRealMouse, 540, 0)},
                            {Button(SDL_MOUSEBUTTONUP, kRealMouse, SDL_BUTTON_LEFT, 0, 960)},
                            {Motion(kRealMouse, 300, 300)},
                        });
    EXPECT_FALSE(f[0].pointerHeld);
    EXPECT_FALSE(f[1].pointerDown) << "the right button is no tap";
    ASSERT_TRUE(f[2].pointerDown);
    ExpectAt(f[2], {540, 960});
    EXPECT_TRUE(f[3].pointerHeld);
    ExpectAt(f[3], {1080, 1920});
    EXPECT_TRUE(f[4].pointerUp);
    ExpectAt(f[4], {0, 0});
    EXPECT_FALSE(f[5].pointerHeld);
    SCOPED_TRACE("a hover moves no pointer");
    ExpectAt(f[5], {0, 0});
    EXPECT_EQ(Downs(f), 1);
}

// A desktop mouse that SDL turns into touch arrives twice, as mouse events and as touch events
// of its mouse touch device; only the touch events count.
TEST(AppPointerInput, MouseTurnedIntoTouchCountsOnce) {
    PointerInput in(true);
    in.SetScreen({540, 960}, {540, 960});
    auto f = Frames(
        in, {
                {Button(SDL_MOUSEBUTTONDOWN, kRealMouse, SDL_BUTTON_LEFT, 54, 96),
                 Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.1f, 0.1f)},
                {Motion(kRealMouse, 270, 480), Finger(SDL_FINGERMOTION, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f)},
                {Button(SDL_MOUSEBUTTONUP, kRealMouse, SDL_BUTTON_LEFT, 270, 480),
                 Finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f)},
                {Button(SDL_MOUSEBUTTONDOWN, kRealMouse, SDL_BUTTON_LEFT, 10, 10)},
            });
    EXPECT_EQ(Downs(f), 1);
    EXPECT_EQ(Ups(f), 1);
    ExpectAt(f[0], {54, 864});
    ExpectAt(f[1], {270, 480});
    EXPECT_FALSE(f[3].pointerDown) << "a mouse event alone is not read when the mouse arrives as touch";
}

// Finger positions are fractions of the window, mouse positions window units; both become
// renderer pixels with y up from the bottom edge.
struct PositionCase {
    const char* what;
    Vec2 pixels, window;
    SDL_Event down;
    Vec2 expected;
};

void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.what;
}

class AppPointerPositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(AppPointerPositions, InRendererPixelsFromTheBottomLeft) {
    const PositionCase& c = GetParam();
    PointerInput in(false);
    in.SetScreen(c.pixels, c.window);
    in.Handle(c.down);
    FrameInput f = in.TakeFrame();
    ASSERT_TRUE(f.pointerDown);
    ExpectAt(f, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    AppPointerInput, AppPointerPositions,
    ::testing::Values(
        PositionCase{
            "FingerTopLeft", {1080, 1920}, {540, 960}, Finger(SDL_FINGERDOWN, 1, 1, 0, 0), {0, 1920}},
        PositionCase{
            "FingerBottomRight", {1080, 1920}, {540, 960}, Finger(SDL_FINGERDOWN, 1, 1, 1, 1), {1080, 0}},
        PositionCase{
            "FingerInside", {1080, 1920}, {540, 960}, Finger(SDL_FINGERDOWN, 1, 1, 0.25f, 0.1f), {270, 1728}},
        PositionCase{"MouseTopLeft",
                     {1080, 1920},
                     {540, 960},
                     Button(SDL_MOUSEBUTTONDOWN, kRealMouse, SDL_BUTTON_LEFT, 0, 0),
                     {0, 1920}},
        PositionCase{"MouseBottomRightOnADenseScreen",
                     {1080, 1920},
                     {540, 960},
                     Button(SDL_MOUSEBUTTONDOWN, kRealMouse, SDL_BUTTON_LEFT, 540, 960),
                     {1080, 0}},
        PositionCase{"MouseInsideOnADenseScreen",
                     {1080, 1920},
                     {540, 960},
                     Button(SDL_MOUSEBUTTONDOWN, kRealMouse, SDL_BUTTON_LEFT, 135, 240),
                     {270, 1440}},
        PositionCase{"MouseOnePixelPerUnit",
                     {540, 960},
                     {540, 960},
                     Button(SDL_MOUSEBUTTONDOWN, kRealMouse, SDL_BUTTON_LEFT, 100, 200),
                     {100, 760}},
        PositionCase{"MouseInAWideWindow",
                     {1600, 900},
                     {800, 450},
                     Button(SDL_MOUSEBUTTONDOWN, kRealMouse, SDL_BUTTON_LEFT, 400, 100),
                     {800, 700}}),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.what); });

// The first finger down is the pointer until it lifts; other fingers, also one with the same
// finger number on another touch device, change nothing meanwhile.
TEST(AppPointerInput, OtherFingersWaitForTheFirstToLift) {
    PointerInput in;
    in.SetScreen({100, 100}, {100, 100});
    auto f = Frames(
        in, {
                {Finger(SDL_FINGERDOWN, 1, 5, 0.2f, 0.2f)},
                {Finger(SDL_FINGERDOWN, 1, 6, 0.8f, 0.8f), Finger(SDL_FINGERDOWN, 2, 5, 0.9f, 0.9f)},
                {Finger(SDL_FINGERMOTION, 1, 6, 0.7f, 0.7f), Finger(SDL_FINGERMOTION, 2, 5, 0.7f, 0.7f)},
                {Finger(SDL_FINGERUP, 1, 6, 0.7f, 0.7f), Finger(SDL_FINGERUP, 2, 5, 0.7f, 0.7f)},
                {Finger(SDL_FINGERMOTION, 1, 5, 0.3f, 0.4f)},
                {Finger(SDL_FINGERUP, 1, 5, 0.3f, 0.4f)},
                {Finger(SDL_FINGERMOTION, 1, 6, 0.9f, 0.9f)},
                {Finger(SDL_FINGERDOWN, 1, 7, 0.5f, 0.5f)},
            });
    EXPECT_FALSE(f[1].pointerDown);
    EXPECT_TRUE(f[3].pointerHeld) << "another finger's lift released the pointer";
    EXPECT_FALSE(f[3].pointerUp);
    ExpectAt(f[3], {20, 80});
    ExpectAt(f[4], {30, 60});
    EXPECT_TRUE(f[5].pointerUp);
    EXPECT_FALSE(f[6].pointerHeld) << "a finger that came down meanwhile is not picked up";
    EXPECT_TRUE(f[7].pointerDown) << "a new finger after the first lifted";
    EXPECT_EQ(Downs(f), 2);
    EXPECT_EQ(Ups(f), 1);
}

// A tap quicker than a frame still reaches the engine as a press and a release.
TEST(AppPointerInput, ATapWithinOneFrameIsPressAndRelease) {
    PointerInput in;
    in.SetScreen({100, 100}, {100, 100});
    in.Handle(Finger(SDL_FINGERDOWN, 1, 1, 0.5f, 0.5f));
    in.Handle(Finger(SDL_FINGERUP, 1, 1, 0.6f, 0.5f));
    FrameInput f = in.TakeFrame();
    EXPECT_TRUE(f.pointerDown);
    EXPECT_TRUE(f.pointerUp);
    EXPECT_FALSE(f.pointerHeld);
    ExpectAt(f, {60, 50});
    FrameInput next = in.TakeFrame();
    EXPECT_FALSE(next.pointerDown || next.pointerUp || next.pointerHeld) << "the flags last one frame";
}

// Focus lost with a finger down: the pointer is dropped without a release (a release over a
// button would click it), also when its lift arrives later; the next touch works as usual.
TEST(AppPointerInput, ReleaseCancelsTheHeldPointer) {
    for (bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "desktop mouse" : "finger");
        PointerInput in(!mouse);
        in.SetScreen({100, 100}, {100, 100});
        auto down = mouse ? Button(SDL_MOUSEBUTTONDOWN, kRealMouse, SDL_BUTTON_LEFT, 50, 50)
                          : Finger(SDL_FINGERDOWN, 1, 1, 0.5f, 0.5f);
        auto up = mouse ? Button(SDL_MOUSEBUTTONUP, kRealMouse, SDL_BUTTON_LEFT, 50, 50)
                        : Finger(SDL_FINGERUP, 1, 1, 0.5f, 0.5f);
        in.Handle(down);
        in.Release();
        FrameInput cancelled = in.TakeFrame();
        EXPECT_FALSE(cancelled.pointerDown) << "a press cancelled in its own frame taps nothing";
        EXPECT_FALSE(cancelled.pointerHeld);
        EXPECT_FALSE(cancelled.pointerUp);

        in.Handle(down);
        in.TakeFrame();
        in.Release();
        in.Handle(up);
        FrameInput late = in.TakeFrame();
        EXPECT_FALSE(late.pointerUp) << "the lift after the cancel clicks nothing";
        EXPECT_FALSE(late.pointerHeld);

        in.Handle(down);
        EXPECT_TRUE(in.TakeFrame().pointerDown);
    }
}

TEST(AppPointerInput, BackKeyAndEscapeOncePerPress) {
    PointerInput in;
    EXPECT_TRUE(in.Handle(Key(SDLK_AC_BACK)));
    EXPECT_TRUE(in.TakeFrame().backPressed);
    EXPECT_FALSE(in.TakeFrame().backPressed) << "the flag lasts one frame";
    EXPECT_TRUE(in.Handle(Key(SDLK_ESCAPE)));
    EXPECT_TRUE(in.TakeFrame().backPressed);
    in.Handle(Key(SDLK_ESCAPE, 1));
    EXPECT_FALSE(in.TakeFrame().backPressed) << "a held key's repeats are no new presses";
    EXPECT_FALSE(in.Handle(Key(SDLK_SPACE)));
    EXPECT_FALSE(in.TakeFrame().backPressed);
}

// InstallHints tells whether the mouse will arrive as touch, which decides how the window reads
// the mouse: a value for that hint in the environment wins over the one the game sets, and the
// answer must follow it, or the desktop mouse is read twice or not at all.
TEST(AppPointerInput, InstallHintsReportsWhatSdlWillDo) {
    struct Case {
        std::optional<std::string> env;  // nullopt: not set
        bool mouseAsTouch;
    };
    for (const Case& c : {Case{std::nullopt, true}, Case{"1", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.env.value_or("unset"));
        apptest::ScopedEnv env("SDL_MOUSE_TOUCH_EVENTS", c.env);
        EXPECT_EQ(PointerInput::InstallHints(), c.mouseAsTouch);
        EXPECT_EQ(SDL_GetHintBoolean(SDL_HINT_MOUSE_TOUCH_EVENTS, SDL_FALSE) == SDL_TRUE, c.mouseAsTouch);
    }
}
