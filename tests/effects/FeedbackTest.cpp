// The hit feedback: the screen's damage flash, the player model's flash, the overlay blink and the
// UI jitter, with their timing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "game/effects/DamageFlash.h"
#include "game/effects/GlitchEffect.h"
#include "game/effects/MaterialOverlay.h"
#include "game/effects/PlayerFlash.h"

namespace {

// The colour that the flash scenes give a material or image at rest. It differs from the red, blue
// and white used as flash colours, and it is compared with == throughout, so a flash has to put
// back the very same floats and not a nearby colour.
constexpr engine::Color kRest{0.2f, 0.3f, 0.4f, 0.0f};
// SecondsUntil counts frames and multiplies by this, without reading the engine's clock, so its
// results are right as long as one HeadlessDriver frame advances a sixtieth of a second.
constexpr float kFrame = 1.0f / 60.0f;

// Runs frame by frame and returns the time (since the call) of the first frame after which the
// condition holds, or a negative value if it never did within maxSeconds.
float SecondsUntil(engine::HeadlessDriver& drv, const std::function<bool()>& done, float maxSeconds) {
    int frames = 0;
    // The half rounds to the nearest whole frame. Without it a quotient such as 59.99 for one
    // second would be cut to 59 frames instead of 60.
    const int limit = static_cast<int>(maxSeconds / kFrame + 0.5f);
    while (frames < limit) {
        drv.Frame();
        ++frames;
        // The condition is tested after the frame, so the shortest result is one frame, even when
        // the condition already held at the call.
        if (done()) return static_cast<float>(frames) * kFrame;
    }
    // A timeout fails the callers' EXPECT_NEAR by itself: against an expected 0.05 s, -1 is off by
    // 1.05 s, far beyond the tolerance of about one frame.
    return -1;
}

// ---------------- DamageFlash ----------------

struct FlashScene {
    // The engine holds the scene, and the two pointers below point into it, so they are good for
    // as long as this struct lives and no other scene is loaded.
    engine::Engine eng;
    DamageFlash* flash = nullptr;
    engine::Image* image = nullptr;
    explicit FlashScene(bool withImage = true) {
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            engine::GameObject& o = s.CreateObject("DamageFlash");
            if (withImage) {
                image = &o.AddComponent<engine::Image>();
                image->color = kRest;
            }
            flash = &o.AddComponent<DamageFlash>();
            // Assigned inside the building callback, so the image is in place when loading ends.
            // With withImage false it stays null, which is the case the missing-image test needs.
            flash->damageImage = image;
        });
    }
};

TEST(DamageFlash, TintsForItsDurationThenRestoresTheColour) {
    FlashScene f;
    engine::HeadlessDriver drv(f.eng);
    f.flash->Flash();
    EXPECT_EQ(f.image->color, (engine::Color{1, 0, 0, 0.5f}));
    const float lasted = SecondsUntil(
        drv, [&] { return f.image->color == kRest; }, 1);
    // A flash can end only on a frame boundary, so one frame of error is allowed either way: 0.2 s
    // is 12 frames, and 11 to 13 pass. The extra 1e-4 keeps float rounding from failing a result
    // that is exactly one frame off.
    EXPECT_NEAR(lasted, 0.2f, kFrame + 1e-4f);
}

// A hit's flash belongs to the fight: it keeps the game's clock, and a flash begun as the player
// fell stands while the death screen holds time still, going on once time runs.
TEST(DamageFlash, KeepsTheGamesClock) {
    FlashScene f;
    engine::HeadlessDriver drv(f.eng);
    f.flash->Flash();
    f.eng.time().timeScale = 0;
    // One second is five times the flash's length, so a flash timed by real time would be long
    // over at the check below.
    drv.RunSeconds(1);
    EXPECT_EQ(f.image->color, (engine::Color{1, 0, 0, 0.5f}));
    f.eng.time().timeScale = 1;
    // Longer than a whole flash, so the colour is back however little of the 0.2 s had passed
    // before time stopped.
    drv.RunSeconds(0.3f);
    EXPECT_EQ(f.image->color, kRest);
}

TEST(DamageFlash, HitsDuringAFlashNeitherRestartNorLengthenIt) {
    FlashScene f;
    engine::HeadlessDriver drv(f.eng);
    f.flash->Flash();
    drv.RunSeconds(0.1f);
    f.flash->Flash();  // the second hit, 0.1 s later
    EXPECT_EQ(f.image->color, f.flash->flashColor);
    // Ends 0.2 s after the first hit, that is 0.1 s after the second.
    const float rest = SecondsUntil(
        drv, [&] { return f.image->color == kRest; }, 1);
    // A restart by the second hit would leave 0.2 s here, and adding its length to the first would
    // leave 0.3 s. Both fall outside 0.1 s plus or minus one frame.
    EXPECT_NEAR(rest, 0.1f, kFrame + 1e-4f);
    drv.RunSeconds(0.3f);
    EXPECT_EQ(f.image->color, kRest);  // no second flash was queued
}

TEST(DamageFlash, AHitIgnoredDuringOneFlashDoesNotCutTheNextShort) {
    FlashScene f;
    engine::HeadlessDriver drv(f.eng);
    f.flash->Flash();
    drv.RunSeconds(0.1f);
    f.flash->Flash();  // ignored: the first flash still runs
    drv.RunSeconds(0.15f);
    // An assertion, because the rest of the test needs the first flash to be over: a third call
    // made while it still ran would be ignored like the second.
    ASSERT_EQ(f.image->color, kRest);
    f.flash->Flash();  // at 0.25 s, a flash of its own
    EXPECT_EQ(f.image->color, f.flash->flashColor);
    const float lasted = SecondsUntil(
        drv, [&] { return f.image->color == kRest; }, 1);
    // If the ignored hit at 0.1 s had left a timer of its own, that would fire at 0.3 s and end
    // this flash after 0.05 s. The full 0.2 s shows that nothing was left pending.
    EXPECT_NEAR(lasted, 0.2f, kFrame + 1e-4f);
}

TEST(DamageFlash, UsesTheAuthoredColourAndLength) {
    FlashScene f;
    engine::HeadlessDriver drv(f.eng);
    // Both fields are changed after the scene has loaded, so the flash has to read them when it
    // begins and not keep values taken at the start.
    f.flash->flashColor = engine::Color{0, 0, 1, 1};
    f.flash->flashDuration = 0.05f;
    f.flash->Flash();
    EXPECT_EQ(f.image->color, (engine::Color{0, 0, 1, 1}));
    const float lasted = SecondsUntil(
        drv, [&] { return f.image->color == kRest; }, 1);
    // 0.05 s is three frames, so two to four are accepted, well apart from the 12 frames of the
    // default length.
    EXPECT_NEAR(lasted, 0.05f, kFrame + 1e-4f);
}

TEST(DamageFlash, WithoutAnImageLogsOnceAndFlashesNothing) {
    // Has to exist before the scene is built, since the error is logged while the scene loads and
    // is expected as soon as the constructor returns.
    engine::CapturingLog log;
    FlashScene f(false);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Damage Image not assigned!"), 1);
    engine::HeadlessDriver drv(f.eng);
    f.flash->Flash();
    drv.RunSeconds(0.5f);
    f.flash->Flash();
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Damage Image not assigned!"), 1);
    // Counts errors of whatever text, so a different complaint from the two Flash calls would fail
    // the test too.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
}

// ---------------- PlayerFlash ----------------

struct PlayerScene {
    engine::Engine eng;
    PlayerFlash* flash = nullptr;
    engine::MeshRenderer* renderer = nullptr;
    engine::MeshRenderer* other = nullptr;
    explicit PlayerScene(bool withRenderer = true) {
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            engine::GameObject& model = s.CreateObject("PlayerModel");
            if (withRenderer) {
                renderer = &model.AddComponent<engine::MeshRenderer>();
                renderer->materials.emplace_back("Skin", kRest);
            }
            // The goblin's material has the same name and colour as the player's but belongs to
            // another renderer. A flash that reached materials by name, or through something
            // shared, would show up here.
            other = &s.CreateObject("Goblin").AddComponent<engine::MeshRenderer>();
            other->materials.emplace_back("Skin", kRest);
            flash = &model.AddComponent<PlayerFlash>();
            // Null when withRenderer is false. Unlike DamageFlash, this component is expected to
            // accept that without logging an error.
            flash->playerRenderer = renderer;
        });
    }
};

TEST(PlayerFlash, FlashesItsOwnModelOnly) {
    PlayerScene p;
    engine::HeadlessDriver drv(p.eng);
    p.flash->Flash();
    EXPECT_EQ(p.renderer->material().color(), engine::Color::White());
    EXPECT_EQ(p.other->material().color(), kRest);
    const float lasted = SecondsUntil(
        drv, [&] { return p.renderer->material().color() == kRest; }, 1);
    EXPECT_NEAR(lasted, 0.2f, kFrame + 1e-4f);
}

TEST(PlayerFlash, ACallDuringAFlashStartsTheFullLengthOver) {
    PlayerScene p;
    engine::HeadlessDriver drv(p.eng);
    p.flash->Flash();
    drv.RunSeconds(0.1f);
    p.flash->Flash();
    // Ends 0.2 s after the second call, back at the colour from before the first.
    drv.RunSeconds(0.15f);
    // This is 0.25 s after the first call, past the 0.2 s at which the first flash would have
    // ended, so white here proves that the second call started the time over.
    EXPECT_EQ(p.renderer->material().color(), engine::Color::White());
    const float rest = SecondsUntil(
        drv, [&] { return p.renderer->material().color() == kRest; }, 1);
    // The second flash runs from 0.1 s to 0.3 s, which leaves 0.05 s. Waiting for kRest also
    // checks that the second call, made while the model was white, did not take white for the
    // colour to restore; otherwise the wait would time out with -1.
    EXPECT_NEAR(rest, 0.05f, kFrame + 1e-4f);
}

TEST(PlayerFlash, WithoutARendererDoesNothing) {
    engine::CapturingLog log;
    PlayerScene p(false);
    engine::HeadlessDriver drv(p.eng);
    p.flash->Flash();
    drv.RunSeconds(0.3f);
    EXPECT_EQ(p.other->material().color(), kRest);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

// ---------------- MaterialOverlay ----------------

constexpr engine::Color kOverlay{0.9f, 0.1f, 0.1f, 0.6f};

struct OverlayScene {
    engine::Engine eng;
    MaterialOverlay* overlay = nullptr;
    engine::MeshRenderer* renderer = nullptr;
    explicit OverlayScene(int materialCount) {
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            engine::GameObject& o = s.CreateObject("Statue");
            renderer = &o.AddComponent<engine::MeshRenderer>();
            // The base material sits at index 0 and the overlay at index 1. A count of 0 or 1
            // leaves the overlay out, for the tests of the error path.
            if (materialCount > 0) renderer->materials.emplace_back("Stone", kRest);
            for (int i = 1; i < materialCount; ++i) {
                engine::Material m("Glow", kOverlay);
                // Emission and cull start with values that differ from those expected after
                // loading, so StartsWithTheOverlayHidden proves that the component wrote them.
                m.SetColor("_EmissionColor", engine::Color{1, 1, 0, 1});
                m.SetInt("_Cull", 1);
                renderer->materials.push_back(m);
            }
            overlay = &o.AddComponent<MaterialOverlay>();
        });
    }
    // at() throws when there is no second material, so this and Shown are for scenes built with
    // two or more.
    const engine::Material& glow() const { return renderer->materials.at(1); }
    // The authored alpha is 0.6 and the hidden one 0, so an alpha of exactly 1 is reached by a
    // blink alone.
    bool Shown() const { return glow().GetColor("_Color").a == 1.0f; }
};

TEST(MaterialOverlay, StartsWithTheOverlayHidden) {
    OverlayScene o(2);
    const engine::Material& glow = o.glow();
    // Hiding takes away the alpha and keeps the authored red, green and blue, which a later blink
    // can then show.
    EXPECT_EQ(glow.GetColor("_Color"), (engine::Color{kOverlay.r, kOverlay.g, kOverlay.b, 0}));
    EXPECT_EQ(glow.GetColor("_EmissionColor"), (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(glow.GetInt("_Cull"), 2);
    EXPECT_EQ(o.renderer->materials.at(0).color(), kRest);
}

TEST(MaterialOverlay, ABlinkShowsTheOverlayForAFifthOfASecond) {
    OverlayScene o(2);
    engine::HeadlessDriver drv(o.eng);
    o.overlay->BlinkMaterial();
    EXPECT_TRUE(o.Shown());
    EXPECT_EQ(o.glow().GetInt("_Cull"), 0);
    // The emission stays black during the blink as well; the authored yellow does not come back.
    EXPECT_EQ(o.glow().GetColor("_EmissionColor"), (engine::Color{0, 0, 0, 1}));
    const float shown = SecondsUntil(
        drv, [&] { return !o.Shown(); }, 1);
    EXPECT_NEAR(shown, 0.2f, kFrame + 1e-4f);
    EXPECT_EQ(o.glow().GetInt("_Cull"), 2);
}

TEST(MaterialOverlay, RequestsAreIgnoredForThreeTenthsOfASecond) {
    OverlayScene o(2);
    engine::HeadlessDriver drv(o.eng);
    int blinks = 0;
    bool wasShown = false;
    // Asked at 0 s, 0.25 s and 0.35 s: blinks at 0 s and at 0.35 s only.
    const int askAt[] = {0, 15, 21};
    for (int frame = 0; frame < 60; ++frame) {
        for (int f : askAt)
            if (frame == f) o.overlay->BlinkMaterial();
        // Counts changes from hidden to shown, so a blink lasting many frames adds one. Requests
        // and checks come before drv.Frame(), which makes frame n stand for n/60 s: 15 is 0.25 s
        // and 21 is 0.35 s. At 0.25 s the first blink has been over for 0.05 s, so the overlay
        // being hidden there shows that the 0.3 s wait outlasts the blink.
        if (o.Shown() && !wasShown) ++blinks;
        wasShown = o.Shown();
        if (frame == 15) {
            EXPECT_FALSE(o.Shown()) << "the request at 0.25 s is ignored";
        }
        if (frame == 21) {
            EXPECT_TRUE(o.Shown()) << "the request at 0.35 s blinks";
        }
        drv.Frame();
    }
    EXPECT_EQ(blinks, 2);
}

TEST(MaterialOverlay, KeepsWhatElseChangedTheBaseMaterial) {
    OverlayScene o(2);
    engine::HeadlessDriver drv(o.eng);
    o.overlay->BlinkMaterial();
    o.renderer->materials[0].SetMainColor(engine::Color::White());  // a flash on the model meanwhile
    drv.RunSeconds(0.25f);
    EXPECT_FALSE(o.Shown());
    // Ending the blink may write to the overlay's material only. Putting back a copy of the whole
    // material list, saved when the blink began, would turn this white back into kRest.
    EXPECT_EQ(o.renderer->materials[0].color(), engine::Color::White());
}

TEST(MaterialOverlay, WithOneMaterialLogsAndStaysInert) {
    for (int count : {0, 1}) {
        // Made anew for each count and ahead of the scene, so the expected single error is not
        // added to the one from the round before.
        engine::CapturingLog log;
        OverlayScene o(count);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "MeshRenderer doesn't have enough materials!"), 1)
            << count;
        const auto before = o.renderer->materials;
        engine::HeadlessDriver drv(o.eng);
        o.overlay->BlinkMaterial();
        drv.RunSeconds(0.1f);
        EXPECT_EQ(o.renderer->materials.size(), before.size()) << count;
        if (count == 1) {
            EXPECT_EQ(o.renderer->materials[0].color(), kRest);
            // With a lone material the component must not treat it as the overlay, and an emission
            // colour appearing on it would be the trace of that.
            EXPECT_FALSE(o.renderer->materials[0].HasColor("_EmissionColor"));
        }
    }
}

TEST(MaterialOverlay, WithoutARendererLogsTheSameError) {
    engine::CapturingLog log;
    engine::Engine eng;
    MaterialOverlay* overlay = nullptr;
    eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
        overlay = &s.CreateObject("Rock").AddComponent<MaterialOverlay>();
    });
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "MeshRenderer doesn't have enough materials!"), 1);
    overlay->BlinkMaterial();  // nothing to blink, nothing breaks
    engine::HeadlessDriver(eng).RunFrames(3);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
}

// ---------------- GlitchEffect ----------------

struct GlitchScene {
    engine::Engine eng;
    GlitchEffect* glitch = nullptr;
    engine::RectTransform* rect = nullptr;
    static constexpr engine::Vec2 kHome{120, -40};
    GlitchScene(float strength, float speed) {
        // Seeded before the scene loads, so draws from the engine's generator repeat from run to
        // run and the counts below do not vary.
        eng.random().Seed(7);
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            engine::GameObject& canvas = s.CreateObject("HUD");
            canvas.AddComponent<engine::Canvas>();
            engine::GameObject& title = canvas.AddChild("Title");
            rect = &title.AddComponent<engine::RectTransform>();
            // Set before the effect is added, so the component finds the element already at its
            // resting place.
            rect->SetAnchoredPosition(kHome);
            glitch = &title.AddComponent<GlitchEffect>();
            glitch->glitchStrength = strength;
            glitch->glitchSpeed = speed;
        });
    }
};

TEST(GlitchEffect, NoChanceOrNoStrengthNeverMovesTheElement) {
    // The cases switch off one factor at a time: full strength with no chance, then no strength
    // with a certain and an even chance. In the last two a jump may be drawn, but it has length
    // zero.
    struct Case {
        float strength, speed;
    } cases[] = {{10, 0}, {0, 1}, {0, 0.5f}};
    for (const Case& c : cases) {
        GlitchScene g(c.strength, c.speed);
        engine::HeadlessDriver drv(g.eng);
        for (int i = 0; i < 200; ++i) {
            drv.Frame();
            ASSERT_EQ(g.rect->anchoredPosition(), GlitchScene::kHome)
                << c.strength << " " << c.speed << " frame " << i;
        }
    }
}

TEST(GlitchEffect, EachJumpLastsOneFrameAndStaysWithinTheStrength) {
    GlitchScene g(10, 0.5f);
    engine::HeadlessDriver drv(g.eng);
    int displaced = 0, home = 0;
    for (int i = 0; i < 400; ++i) {
        drv.Frame();
        // Measured from the fixed home and not from the previous frame. Jumps that added up would
        // soon leave the range of 10 within 400 frames.
        const engine::Vec2 off = g.rect->anchoredPosition() - GlitchScene::kHome;
        EXPECT_LE(std::fabs(off.x), 10.0f);
        EXPECT_LE(std::fabs(off.y), 10.0f);
        if (off == engine::Vec2{})
            ++home;
        else
            ++displaced;
    }
    // About half the frames each way; both must occur.
    EXPECT_GT(displaced, 120);
    // At an even chance 400 frames give about 200 of each kind with a standard deviation of 10, so
    // 120 lies eight deviations below the mean and fails only if the chance is really wrong.
    EXPECT_GT(home, 120);
}

TEST(GlitchEffect, ACertainChanceDisplacesEveryFrameAndTheRestingPlaceIsKept) {
    GlitchScene g(4, 1.0f);  // a draw of exactly 1 is not below 1: it may rest, rarely
    engine::HeadlessDriver drv(g.eng);
    int displaced = 0;
    for (int i = 0; i < 100; ++i) {
        drv.Frame();
        if (g.rect->anchoredPosition() != GlitchScene::kHome) ++displaced;
    }
    EXPECT_GE(displaced, 99);
    // With the chance gone, one frame has to bring the element home from a displaced spot. Had the
    // effect taken a displaced position as its resting place, the element would stay off.
    g.glitch->glitchSpeed = 0;
    drv.Frame();
    EXPECT_EQ(g.rect->anchoredPosition(), GlitchScene::kHome);
}

}  // namespace
