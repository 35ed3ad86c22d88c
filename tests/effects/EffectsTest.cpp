// Button bounce and shake, the rising texts and the tap ring.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/effects/ButtonBounce.h"
#include "game/effects/ButtonShaker.h"
#include "game/effects/FloatingText.h"
#include "game/effects/FloatingTextUpgraded.h"
#include "game/effects/TapEffect.h"

namespace {

// Runs the button, text and tap-ring effects in a headless engine, frame by frame, and checks what
// each shows on the way and what it leaves behind. Each test builds a small scene through a Stage,
// sets an effect going by a click, a routine or just by letting frames run, and then reads scale,
// position or colour off the scene objects. Lengths are counted in frames of a sixtieth of a
// second, so 0.3 s is 18 frames, and tolerances allow a frame or two of rounding. The last tests
// stop the game clock and expect the same effects to end all the same.
constexpr float kFrame = 1.0f / 60.0f;

// A component that only runs routines handed to it, as the run screen runs a shake.
class RoutineRunner : public engine::Component {};

// An engine with one scene loaded and a driver that steps it. Members are destroyed in reverse
// order, so drv, which is built on eng, goes before it; keep eng declared first.
struct Stage {
    engine::Engine eng;
    engine::Scene* scene = nullptr;
    std::unique_ptr<engine::HeadlessDriver> drv;

    // Loads the scene but runs no frame, so a test that needs one behind it calls Frame itself.
    explicit Stage(const std::function<void(engine::Scene&)>& build) {
        scene = &eng.LoadSceneNow("Effects", 1, build);
        drv = std::make_unique<engine::HeadlessDriver>(eng);
    }
    // Dereferences the result of the search, so the name must exist. For an object that may
    // already be gone, call FindByName and compare with null, as FramesUntilGone does.
    engine::GameObject& Named(const char* name) const { return *scene->FindByName(name, true); }
};

// Frames until the object named `name` is gone, or -1 after `limit` frames.
int FramesUntilGone(Stage& st, const char* name, int limit) {
    // Looks only after a frame has run, so the count starts at 1 and an object already missing at
    // the call also gives 1.
    for (int i = 1; i <= limit; ++i) {
        st.drv->Frame();
        if (!st.scene->FindByName(name, true)) return i;
    }
    return -1;
}

}  // namespace

// ---------------------------------------------------------------- bounce

TEST(ButtonBounce, SwellsThenDipsThenRests) {
    Stage st([](engine::Scene& s) {
        engine::GameObject& o = s.CreateObject("Button");
        // A resting scale other than 1 shows that the bounce multiplies it: 2 x 1.2 = 2.4 in the
        // swell and 2 x 0.9 = 1.8 in the dip. Fixed scales of 1.2 and 0.9 would fail here.
        o.transform.localScale = {2, 2, 2};
        o.AddComponent<engine::Button>();
        o.AddComponent<ButtonBounce>();
    });
    engine::GameObject& b = st.Named("Button");
    st.drv->Frame();
    // Nothing in the test adds a listener, so the single one found after the first frame is the
    // bounce hooking itself to the button.
    EXPECT_EQ(b.GetComponent<engine::Button>()->onClick.RuntimeCount(), 1u);

    b.GetComponent<engine::Button>()->Click();
    EXPECT_EQ(b.transform.localScale, (engine::Vec3{2.4f, 2.4f, 2.4f}));
    // The samples fall at 5, 7, 11 and 13 frames, one frame either side of the changes at frames 6
    // and 12, so rounding in the summed frame time cannot tip a check.
    st.drv->RunFrames(5);  // 0.083 s
    EXPECT_EQ(b.transform.localScale, (engine::Vec3{2.4f, 2.4f, 2.4f}));
    st.drv->RunFrames(2);  // past 0.1 s
    EXPECT_EQ(b.transform.localScale, (engine::Vec3{1.8f, 1.8f, 1.8f}));
    st.drv->RunFrames(4);  // 0.183 s
    EXPECT_EQ(b.transform.localScale, (engine::Vec3{1.8f, 1.8f, 1.8f}));
    st.drv->RunFrames(2);  // past 0.2 s
    EXPECT_EQ(b.transform.localScale, (engine::Vec3{2, 2, 2}));
}

TEST(ButtonBounce, ClicksDuringABounceStillEndAtRest) {
    Stage st([](engine::Scene& s) {
        engine::GameObject& o = s.CreateObject("Button");
        o.AddComponent<engine::Button>();
        ButtonBounce& bounce = o.AddComponent<ButtonBounce>();
        // Long enough that the later clicks, 10 and 15 frames after the first (0.17 s and 0.25 s),
        // land while it is still bouncing. A bounce that took the swollen scale for its resting
        // one would end above 1.
        bounce.bounceTime = 0.5f;
    });
    engine::GameObject& b = st.Named("Button");
    st.drv->Frame();
    auto* button = b.GetComponent<engine::Button>();
    button->Click();
    st.drv->RunFrames(10);
    button->Click();
    st.drv->RunFrames(5);
    button->Click();
    st.drv->RunSeconds(1.0f);
    EXPECT_EQ(b.transform.localScale, engine::Vec3::One());
}

TEST(ButtonBounce, AButtonHiddenMidBounceComesBackAtRestAndAHidingClickBouncesNothing) {
    Stage st([](engine::Scene& s) {
        engine::GameObject& panel = s.CreateObject("Panel");
        engine::GameObject& o = panel.AddChild("Button");
        o.AddComponent<engine::Button>();
        o.AddComponent<ButtonBounce>();
    });
    engine::GameObject& panel = st.Named("Panel");
    engine::GameObject& b = st.Named("Button");
    st.drv->Frame();
    auto* button = b.GetComponent<engine::Button>();
    button->Click();
    ASSERT_NE(b.transform.localScale, engine::Vec3::One());
    panel.SetActive(false);  // the menu closes during the swell
    panel.SetActive(true);
    // No frame runs between hiding and this check, so the scale has to be put back by the hiding
    // or showing itself and not by a later step of the bounce.
    EXPECT_EQ(b.transform.localScale, engine::Vec3::One());

    // A button whose own click closes its panel: no bounce, no complaint.
    button->onClick.AddAuthoredListener([&panel] { panel.SetActive(false); });
    // Capturing starts just before the click, so the count covers this click and not the earlier
    // bounce.
    engine::CapturingLog log;
    button->Click();
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0);
    panel.SetActive(true);
    EXPECT_EQ(b.transform.localScale, engine::Vec3::One());
}

// ---------------------------------------------------------------- shake

struct ShakeStage : Stage {
    // The routine runs on a separate object, so a test can switch the runner off without touching
    // the button. The button rests away from the origin, so a shake that ended at zero instead of
    // the resting place would show.
    ShakeStage()
        : Stage([](engine::Scene& s) {
              s.CreateObject("Runner").AddComponent<RoutineRunner>();
              engine::GameObject& o = s.CreateObject("Button");
              o.transform.localPosition = {5, 6, 7};
              o.AddComponent<ButtonShaker>();
          }) {
        drv->Frame();  // the shake counts frame time, so start with a frame behind us
    }
    RoutineRunner& runner() const { return *Named("Runner").GetComponent<RoutineRunner>(); }
    ButtonShaker& shaker() const { return *Named("Button").GetComponent<ButtonShaker>(); }
    engine::Vec3 pos() const { return Named("Button").transform.localPosition; }
};

TEST(ButtonShaker, DoesNothingUntilRun) {
    ShakeStage st;
    // ShakeButton only hands back a routine. It is held here unstarted while frames pass, which
    // must neither move the button nor mark it as shaking.
    engine::Routine shake = st.shaker().ShakeButton(0.3f, 10);
    st.drv->RunFrames(5);
    EXPECT_EQ(st.pos(), (engine::Vec3{5, 6, 7}));
    EXPECT_FALSE(st.shaker().IsShaking());
}

TEST(ButtonShaker, ZeroDurationLeavesTheButtonWhereItWas) {
    ShakeStage st;
    st.runner().StartRoutine(st.shaker().ShakeButton(0, 10));
    // Checked once before any frame, to catch a shift made as the routine starts, and again after
    // three frames.
    EXPECT_EQ(st.pos(), (engine::Vec3{5, 6, 7}));
    st.drv->RunFrames(3);
    EXPECT_EQ(st.pos(), (engine::Vec3{5, 6, 7}));
}

TEST(ButtonShaker, StaysWithinItsStrengthOnXAndYOnly) {
    ShakeStage st;
    const engine::Vec3 rest = st.pos();
    st.runner().StartRoutine(st.shaker().ShakeButton(0.3f, 10));
    int movedFrames = 0, shakingFrames = 0;
    // Each pass measures before it steps, so the first sees the state right after the start. Forty
    // frames are 0.67 s, over twice the shake's length, which leaves the button time to come to
    // rest before the final check.
    for (int i = 0; i < 40; ++i) {
        const engine::Vec3 d = st.pos() - rest;
        EXPECT_LE(std::abs(d.x), 10.0f);
        EXPECT_LE(std::abs(d.y), 10.0f);
        EXPECT_EQ(d.z, 0.0f);
        if (st.shaker().IsShaking()) ++shakingFrames;
        if (d.x != 0 || d.y != 0) ++movedFrames;
        st.drv->Frame();
    }
    // About 0.3 s of 60 frames a second, then back at rest.
    EXPECT_NEAR(shakingFrames, 18, 1);
    // Looser than the count of shaking frames, so a few frames of the shake may show no offset.
    EXPECT_GE(movedFrames, 15);
    EXPECT_EQ(st.pos(), rest);
}

TEST(ButtonShaker, OverlappingShakesReturnToTheFirstRestingPlace) {
    ShakeStage st;
    const engine::Vec3 rest = st.pos();
    st.runner().StartRoutine(st.shaker().ShakeButton(0.3f, 10));
    st.drv->RunFrames(8);
    // Starts 8 frames (0.13 s) into the first shake, when the button may be off its place. Taking
    // that position as the resting one would leave the button displaced for good.
    st.runner().StartRoutine(st.shaker().ShakeButton(0.3f, 10));
    st.drv->RunFrames(40);
    EXPECT_EQ(st.pos(), rest);
    EXPECT_FALSE(st.shaker().IsShaking());
}

TEST(ButtonShaker, AShakeCutShortStillPutsTheButtonBack) {
    ShakeStage st;
    const engine::Vec3 rest = st.pos();
    st.runner().StartRoutine(st.shaker().ShakeButton(1.0f, 10));
    st.drv->RunFrames(5);
    st.Named("Runner").SetActive(false);  // its routines end
    // Read without another frame, 0.08 s into a one-second shake, so the button must be put back
    // as the routine is ended, not by its next step.
    EXPECT_EQ(st.pos(), rest);
    EXPECT_FALSE(st.shaker().IsShaking());
}

// ---------------------------------------------------------------- rising texts

TEST(FloatingText, AnOpaqueTextLivesItsFadeAndRisesThirtyUnits) {
    Stage st([](engine::Scene& s) {
        engine::GameObject& o = s.CreateObject("Rising");
        o.AddComponent<engine::Text>();
        o.AddComponent<FloatingText>();
    });
    engine::GameObject& o = st.Named("Rising");
    float lastY = 0;
    int frames = 0;
    // The height is read before each step because the object is gone after the last one; o may
    // only be used while the search still finds it.
    for (; frames < 100 && st.scene->FindByName("Rising", true); ++frames) {
        lastY = o.transform.position().y;
        st.drv->Frame();
    }
    EXPECT_NEAR(frames, 60, 1);
    // Thirty units a second is half a unit a frame, so the last height read is about 29.5 and the
    // tolerance of two frames is 1 unit.
    EXPECT_NEAR(lastY, 30.0f, 30.0f * kFrame * 2);
}

TEST(FloatingText, AHalfTransparentTextGoesInHalfTheTime) {
    Stage st([](engine::Scene& s) {
        engine::GameObject& o = s.CreateObject("Rising");
        o.AddComponent<engine::Text>().color.a = 0.5f;
        o.AddComponent<FloatingText>();
    });
    // Alpha falls at a steady 1 per second, so the starting alpha sets the life: 1 lasts 60 frames
    // and 0.5 lasts 30.
    EXPECT_NEAR(FramesUntilGone(st, "Rising", 100), 30, 1);
}

TEST(FloatingText, RisesAlongItsOwnUp) {
    Stage st([](engine::Scene& s) {
        engine::GameObject& o = s.CreateObject("Rising");
        o.transform.localRotation = engine::Quat::Euler(0, 0, 90);  // its up points along -x
        o.AddComponent<engine::Text>();
        FloatingText& f = o.AddComponent<FloatingText>();
        f.moveSpeed = 60;
    });
    engine::GameObject& o = st.Named("Rising");
    // Half a second at 60 units a second is 30 units, all of it along -x after the quarter turn.
    st.drv->RunFrames(30);
    EXPECT_NEAR(o.transform.position().x, -30.0f, 0.01f);
    EXPECT_NEAR(o.transform.position().y, 0.0f, 0.01f);
}

TEST(FloatingTextUpgraded, FadesOverItsLifeAndGoesAtItsEnd) {
    Stage st([](engine::Scene& s) {
        engine::GameObject& o = s.CreateObject("WorldRising");
        o.AddComponent<engine::WorldText>().color = {1, 0.5f, 0.25f, 0.8f};
        o.AddComponent<FloatingTextUpgraded>();
    });
    engine::GameObject& o = st.Named("WorldRising");
    auto* text = o.GetComponent<engine::WorldText>();
    st.drv->RunFrames(30);
    // Half of a one-second life leaves half the starting alpha, 0.8 x 0.5 = 0.4. Unlike
    // FloatingText, the life does not depend on the starting alpha.
    EXPECT_NEAR(text->color.a, 0.4f, 0.8f * kFrame * 1.5f);
    EXPECT_EQ(text->color.r, 1.0f);
    EXPECT_EQ(text->color.g, 0.5f);
    EXPECT_NEAR(o.transform.position().y, 0.5f, 2 * kFrame);
    st.drv->RunFrames(28);
    // At 58 frames the text must still exist; the assertion stops the test before text is read
    // through a pointer that would have gone with its object. About two frames remain.
    ASSERT_NE(st.scene->FindByName("WorldRising", true), nullptr);
    EXPECT_GE(text->color.a, 0.0f);
    EXPECT_NEAR(FramesUntilGone(st, "WorldRising", 10), 2, 1);
}

// ---------------------------------------------------------------- tap ring

TEST(TapEffect, GrowsAndFadesAtTheTappedPointThenHides) {
    Stage st([](engine::Scene& s) {
        engine::GameObject& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::RectTransform>().stretch = true;
        engine::GameObject& ring = s.CreateObject("Ring", &canvas);
        ring.AddComponent<engine::RectTransform>();
        // Colour alpha, group alpha and scale all start at odd values, so the checks after
        // PlayEffect show that it resets them rather than carrying on from them.
        ring.AddComponent<engine::Image>().color = {0.2f, 0.4f, 0.6f, 0.3f};
        ring.AddComponent<engine::FadeGroup>().alpha = 0.2f;
        ring.AddComponent<TapEffect>();
        ring.transform.localScale = {3, 3, 3};
    });
    st.eng.screenSize = {1080, 1920};
    engine::GameObject& ring = st.Named("Ring");
    auto* image = ring.GetComponent<engine::Image>();
    auto* canvasRect = st.Named("Canvas").GetComponent<engine::RectTransform>();
    st.drv->Frame();

    // The point is in screen pixels and the position is measured from the centre of the 1080 x
    // 1920 screen: 640 - 540 = 100 and 1160 - 960 = 200.
    ring.GetComponent<TapEffect>()->PlayEffect({640, 1160}, canvasRect);
    EXPECT_FLOAT_EQ(ring.transform.localPosition.x, 100);
    EXPECT_FLOAT_EQ(ring.transform.localPosition.y, 200);
    EXPECT_EQ(ring.transform.localPosition.z, 0);
    EXPECT_EQ(ring.GetComponent<engine::FadeGroup>()->alpha, 1);
    // The first step already shows one frame's progress, from scale 1 and full alpha.
    EXPECT_NEAR(ring.transform.localScale.x, 1 + 0.5f * kFrame / 0.5f, 1e-4f);
    EXPECT_NEAR(image->color.a, 1 - kFrame / 0.5f, 1e-4f);
    EXPECT_EQ(image->color.r, 0.2f);

    // PlayEffect has already made one step, so 14 more frames make 15, half of the ring's 0.5 s:
    // scale 1.25 and alpha 0.5.
    st.drv->RunFrames(14);  // 0.25 s in
    EXPECT_NEAR(ring.transform.localScale.x, 1.25f, 0.5f * kFrame / 0.5f + 1e-4f);
    EXPECT_NEAR(image->color.a, 0.5f, kFrame / 0.5f + 1e-4f);

    st.drv->RunFrames(20);
    EXPECT_FLOAT_EQ(ring.transform.localScale.x, 1.5f);
    EXPECT_LE(image->color.a, 1e-4f);
    // The ring is switched off, not destroyed, so it can still be read here.
    EXPECT_FALSE(ring.activeSelf());
}

// ---------------------------------------------------------------- frozen game

// Button and text feedback answers the player in the pause menu and on the death screen, where
// the game's clock stands still: each effect, started with time frozen, ends within its length
// of real time.
TEST(UiFeedback, EndsWhileTheGameIsFrozen) {
    // One effect to try: build fills the scene, start sets it going once the clock is stopped, and
    // over tells whether it has ended.
    struct Case {
        const char* what;
        std::function<void(engine::Scene&)> build;
        std::function<void(Stage&)> start;
        std::function<bool(Stage&)> over;
    };
    const Case cases[] = {
        {"bounce",
         [](engine::Scene& s) {
             engine::GameObject& o = s.CreateObject("Button");
             o.AddComponent<engine::Button>();
             o.AddComponent<ButtonBounce>();
         },
         [](Stage& st) { st.Named("Button").GetComponent<engine::Button>()->Click(); },
         [](Stage& st) {
             return st.Named("Button").transform.localScale == engine::Vec3{1, 1, 1};
         }},
        {"shake",
         [](engine::Scene& s) {
             engine::GameObject& o = s.CreateObject("Button");
             o.transform.localPosition = {5, 6, 7};
             o.AddComponent<ButtonShaker>();
             o.AddComponent<RoutineRunner>();
         },
         [](Stage& st) {
             engine::GameObject& b = st.Named("Button");
             b.GetComponent<RoutineRunner>()->StartRoutine(
                 b.GetComponent<ButtonShaker>()->ShakeButton(0.3f, 10));
         },
         [](Stage& st) { return !st.Named("Button").GetComponent<ButtonShaker>()->IsShaking(); }},
        {"rising text",
         [](engine::Scene& s) {
             engine::GameObject& o = s.CreateObject("Rising");
             o.AddComponent<engine::Text>();
             o.AddComponent<FloatingText>();
         },
         [](Stage&) {}, [](Stage& st) { return st.scene->FindByName("Rising", true) == nullptr; }},
        {"rising world text",
         [](engine::Scene& s) {
             engine::GameObject& o = s.CreateObject("Rising");
             o.AddComponent<engine::WorldText>();
             o.AddComponent<FloatingTextUpgraded>();
         },
         [](Stage&) {}, [](Stage& st) { return st.scene->FindByName("Rising", true) == nullptr; }},
    };
    for (const Case& c : cases) {
        Stage st(c.build);
        // Stopped before the effect starts, so none of its progress can come from game time.
        st.eng.time().timeScale = 0;
        c.start(st);
        st.drv->Frame();
        // Guards against a false pass: an effect that never started would already look finished
        // here.
        EXPECT_FALSE(c.over(st)) << c.what << " under way";
        // Longer than the longest case, the one-second rising texts; the bounce takes 0.2 s and
        // the shake 0.3 s.
        st.drv->RunSeconds(1.1f);
        EXPECT_TRUE(c.over(st)) << c.what << " ended in real time";
    }
}

// The tap ring, placed by the front end, grows on real time too.
TEST(UiFeedback, TheTapRingHidesWhileTheGameIsFrozen) {
    Stage st([](engine::Scene& s) {
        engine::GameObject& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::RectTransform>().stretch = true;
        engine::GameObject& ring = s.CreateObject("Ring", &canvas);
        ring.AddComponent<engine::RectTransform>();
        ring.AddComponent<engine::Image>();
        ring.AddComponent<engine::FadeGroup>();
        ring.AddComponent<TapEffect>();
    });
    st.eng.time().timeScale = 0;
    engine::GameObject& ring = st.Named("Ring");
    ring.GetComponent<TapEffect>()->PlayEffect({540, 960},
                                               st.Named("Canvas").GetComponent<engine::RectTransform>());
    // A little over the ring's 0.5 s, counted in real time.
    st.drv->RunSeconds(0.6f);
    EXPECT_FALSE(ring.activeSelf());
}
