// The wave banner: its text, the fade in, hold and fade out of its layer, the buzz on Android, and
// how it behaves when frozen or called again while still showing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/services.h"
#include "engine/ui.h"
#include "game/waves/WaveTransitionEffect.h"

namespace {

// Runs the wave banner on a headless engine, frame by frame, and judges it by the alpha of its
// layer. A test starts the banner with PlayWaveTransition, records one alpha per frame with Trace,
// and has Measure cut that record into a rise, a hold and a fall whose frame counts it compares
// with the expected times at 60 frames a second. The trace has to outlast the whole banner, since
// Measure accepts the ending only once it has seen alpha 0. Buzzes are counted through a pointer,
// because the engine takes ownership of the device while the test keeps the count.
class CountingDevice : public engine::Device {
  public:
    CountingDevice(bool android, int* vibrations) : android_(android), vibrations_(vibrations) {}
    bool IsAndroid() const override { return android_; }
    void Vibrate() override { ++*vibrations_; }

  private:
    bool android_;
    int* vibrations_;
};

struct Banner {
    engine::Engine eng;
    engine::HeadlessDriver drv{eng};
    int vibrations = 0;
    WaveTransitionEffect* effect = nullptr;
    engine::FadeGroup* layer = nullptr;
    engine::Text* text = nullptr;

    // The references are wired inside the scene's build callback, so they are set before a test
    // can call the effect. With withLayer false both layer and blackBackground stay unset, and
    // Trace must not be called because it reads the layer.
    explicit Banner(bool android = false, float startAlpha = 0, bool withLayer = true) {
        eng.SetDevice(std::make_unique<CountingDevice>(android, &vibrations));
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            engine::GameObject& root = s.CreateObject("WaveBanner");
            effect = &root.AddComponent<WaveTransitionEffect>();
            if (withLayer) {
                layer = &root.AddComponent<engine::FadeGroup>();
                layer->alpha = startAlpha;
                effect->blackBackground = layer;
            }
            text = &s.CreateObject("WaveText", &root).AddComponent<engine::Text>();
            effect->waveText = text;
        });
    }

    // The layer's alpha after each of the next `frames` frames.
    std::vector<float> Trace(int frames) {
        std::vector<float> alphas;
        for (int i = 0; i < frames; ++i) {
            drv.Frame();
            alphas.push_back(layer->alpha);
        }
        return alphas;
    }
};

struct Phases {
    int rising = 0;   // frames below 1 before the first 1
    int holding = 0;  // frames at 1
    int falling = 0;  // frames between 1 and 0
    bool monotone = true;
    bool endsAtZero = false;
};

// One index moves through the trace and no phase rewinds it, so the phases must come in order. For
// start 0 and alphas 0.5, 1, 1, 0.5, 0 it gives rising 1, holding 2, falling 1 and endsAtZero
// true.
Phases Measure(const std::vector<float>& alphas, float startAlpha) {
    Phases p;
    std::size_t i = 0;
    float last = startAlpha;
    for (; i < alphas.size() && alphas[i] < 1; ++i, ++p.rising) {
        if (alphas[i] < last) p.monotone = false;
        last = alphas[i];
    }
    for (; i < alphas.size() && alphas[i] == 1; ++i) ++p.holding;
    last = 1;
    for (; i < alphas.size() && alphas[i] > 0; ++i, ++p.falling) {
        if (alphas[i] > last) p.monotone = false;
        last = alphas[i];
    }
    // False when the trace ran out before alpha reached 0. The loop below also rejects a value
    // under 0 or a layer that rises again.
    p.endsAtZero = i < alphas.size();
    for (; i < alphas.size(); ++i)
        if (alphas[i] != 0) p.endsAtZero = false;
    return p;
}

TEST(WaveBanner, ShowsTheWaveNumberAndFadesInHoldsAndFadesOut) {
    Banner b;
    b.effect->PlayWaveTransition(12);
    EXPECT_EQ(b.text->text, "Wave 12");
    const Phases p = Measure(b.Trace(240), 0);
    EXPECT_TRUE(p.monotone);
    // Each frame adds 2/60, so the 30th reaches 1 and 29 stay below it. That 30th frame counts as
    // holding, which makes 61 with the 60 of the hold.
    EXPECT_NEAR(p.rising, 29, 2);   // 2 alpha a second: half a second in
    EXPECT_NEAR(p.holding, 61, 2);  // held for a second
    EXPECT_NEAR(p.falling, 29, 2);  // and half a second out
    EXPECT_TRUE(p.endsAtZero);      // never below 0, never left above it
}

TEST(WaveBanner, NumbersAreWrittenPlainly) {
    Banner b;
    for (int wave : {1, 9, 10, 666, 1000}) {
        b.effect->PlayWaveTransition(wave);
        EXPECT_EQ(b.text->text, "Wave " + std::to_string(wave));
    }
}

TEST(WaveBanner, OnlyAnAndroidPhoneBuzzesOncePerBanner) {
    for (bool android : {false, true}) {
        Banner b(android);
        b.effect->PlayWaveTransition(3);
        // Checked before any frame runs, so the buzz has to happen within the call itself.
        EXPECT_EQ(b.vibrations, android ? 1 : 0);
        // The fade is the same either way.
        const Phases p = Measure(b.Trace(240), 0);
        EXPECT_NEAR(p.rising, 29, 2);
        EXPECT_NEAR(p.holding, 61, 2);
        EXPECT_TRUE(p.endsAtZero);
        b.effect->PlayWaveTransition(4);
        EXPECT_EQ(b.vibrations, android ? 2 : 0);
    }
}

TEST(WaveBanner, ALayerAlreadyUpGoesStraightToTheHold) {
    Banner b(false, 1);
    b.effect->PlayWaveTransition(5);
    const Phases p = Measure(b.Trace(240), 1);
    EXPECT_EQ(p.rising, 0);
    // One less than after a fade in, as no rising frame arrives at 1 first.
    EXPECT_NEAR(p.holding, 60, 2);
    EXPECT_TRUE(p.endsAtZero);
}

TEST(WaveBanner, FadeSpeedAndHoldTimeAreTheScenes) {
    Banner b;
    b.effect->fadeSpeed = 4;
    b.effect->holdTime = 0.5f;
    b.effect->PlayWaveTransition(5);
    const Phases p = Measure(b.Trace(240), 0);
    // At 4/60 a frame the 15th step reaches 1, leaving 14 below it.
    EXPECT_NEAR(p.rising, 14, 2);
    EXPECT_NEAR(p.holding, 31, 2);
    EXPECT_NEAR(p.falling, 14, 2);
    EXPECT_TRUE(p.endsAtZero);
}

TEST(WaveBanner, FrozenTimeStandsTheBannerStill) {
    Banner b;
    b.effect->PlayWaveTransition(8);
    b.drv.RunFrames(10);
    const float midFade = b.layer->alpha;
    ASSERT_GT(midFade, 0);
    ASSERT_LT(midFade, 1);
    b.eng.time().timeScale = 0;
    b.drv.RunSeconds(5);
    EXPECT_EQ(b.layer->alpha, midFade);

    b.eng.time().timeScale = 1;
    ASSERT_TRUE(b.drv.RunUntil([&] { return b.layer->alpha == 1; }, 1));
    b.eng.time().timeScale = 0;
    // Longer than the one-second hold, so a hold that ignored the time scale would have started to
    // fade.
    b.drv.RunSeconds(5);
    EXPECT_EQ(b.layer->alpha, 1);  // the hold waits too
    b.eng.time().timeScale = 1;
    EXPECT_TRUE(b.drv.RunUntil([&] { return b.layer->alpha == 0; }, 2));
}

TEST(WaveBanner, ASecondBannerWhileShowingRetitlesAndStepsTheSameLayer) {
    Banner b;
    b.effect->PlayWaveTransition(1);
    b.drv.RunFrames(5);
    b.effect->PlayWaveTransition(2);
    EXPECT_EQ(b.text->text, "Wave 2");
    // Two routines now raise the one alpha: twice the step per frame.
    const float before = b.layer->alpha;
    b.drv.Frame();
    const float step = b.layer->alpha - before;
    EXPECT_NEAR(step, 2 * 2.0f / 60.0f, 1e-4f);
    // Both end, and the layer ends down.
    const Phases p = Measure(b.Trace(300), b.layer->alpha);
    EXPECT_TRUE(p.endsAtZero);
}

TEST(WaveBanner, WithoutALayerOnlyTheTextChanges) {
    Banner b(false, 0, false);
    b.effect->PlayWaveTransition(6);
    EXPECT_EQ(b.text->text, "Wave 6");
    // Outlasts the two seconds a full banner takes with its default timing.
    b.drv.RunSeconds(3);
    EXPECT_EQ(b.text->text, "Wave 6");
}

}  // namespace
