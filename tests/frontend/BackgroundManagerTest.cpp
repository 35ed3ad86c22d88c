// Picking one of the five background sets by slider value or by number.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>

#include "CaseNames.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "game/frontend/BackgroundManager.h"

namespace {

struct BackgroundScene {
    engine::Engine eng;
    BackgroundManager* backgrounds = nullptr;
    std::array<engine::GameObject*, 5> sets{};
    engine::Slider* slider = nullptr;

    struct Options {
        std::optional<float> sliderValue = 1.0f;  // nullopt: no slider
        int unassigned = 0;                       // a set number left empty, 0 for none
    };

    explicit BackgroundScene(Options o) {
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            backgrounds = &s.CreateObject("Backgrounds").AddComponent<BackgroundManager>();
            engine::Ref<engine::GameObject>* fields[] = {&backgrounds->scene1, &backgrounds->scene2,
                                                         &backgrounds->scene3, &backgrounds->scene4,
                                                         &backgrounds->scene5};
            for (int i = 0; i < 5; ++i) {
                sets[i] = &s.CreateObject("Set" + std::to_string(i + 1));  // all authored shown
                if (i + 1 != o.unassigned) *fields[i] = sets[i];
            }
            if (o.sliderValue) {
                slider = &s.CreateObject("SceneSlider").AddComponent<engine::Slider>();
                slider->minValue = 0;
                slider->maxValue = 10;
                slider->SetValueWithoutNotify(*o.sliderValue);
                backgrounds->sceneSlider = slider;
            }
        });
    }

    // The shown set's number, 0 for none, -1 for more than one.
    int Shown() const {
        int shown = 0;
        for (int i = 0; i < 5; ++i)
            if (sets[i]->activeSelf()) shown = shown == 0 ? i + 1 : -1;
        return shown;
    }
};

BackgroundScene::Options SliderAt(float v) {
    BackgroundScene::Options o;
    o.sliderValue = v;
    return o;
}

TEST(Backgrounds, SliderAuthoredAtZeroIsRaisedToOne) {
    BackgroundScene scene(SliderAt(0));
    EXPECT_EQ(scene.slider->value(), 1);
    EXPECT_EQ(scene.backgrounds->SceneID, 1);
    EXPECT_EQ(scene.Shown(), 1);
}

struct SliderCase {
    float value;
    int sceneID;
    int shown;
};

void PrintTo(const SliderCase& c, std::ostream* os) {
    *os << "slider " << c.value;
}

class BackgroundSlider : public ::testing::TestWithParam<SliderCase> {};

TEST_P(BackgroundSlider, ValueRoundedHalfToEvenPicksTheSet) {
    const SliderCase c = GetParam();
    BackgroundScene scene(SliderAt(2));
    ASSERT_EQ(scene.Shown(), 2);
    scene.slider->SetValue(c.value);
    EXPECT_EQ(scene.backgrounds->SceneID, c.sceneID);
    EXPECT_EQ(scene.Shown(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundSlider,
                         ::testing::Values(SliderCase{2.5f, 2, 2}, SliderCase{3.5f, 4, 4},
                                           SliderCase{4.6f, 5, 5}, SliderCase{1.4f, 1, 1},
                                           // Off the five sets: the number is kept, the screen stays.
                                           SliderCase{5.6f, 6, 2}, SliderCase{0.4f, 0, 2}),
                         case_names::Printed());

TEST(Backgrounds, StartPicksTheSliderSet) {
    BackgroundScene scene(SliderAt(3.5f));
    EXPECT_EQ(scene.backgrounds->SceneID, 4);
    EXPECT_EQ(scene.Shown(), 4);
}

TEST(Backgrounds, NumberOffTheSetsHidesAll) {
    BackgroundScene scene(SliderAt(3));
    scene.backgrounds->ActivateScenePrefab(7);
    EXPECT_EQ(scene.Shown(), 0);
    // Nothing is left selected: a later pick starts from all hidden.
    scene.backgrounds->ActivateScenePrefab(5);
    EXPECT_EQ(scene.Shown(), 5);
}

TEST(Backgrounds, UnassignedSetShowsNothing) {
    BackgroundScene::Options o = SliderAt(1);
    o.unassigned = 3;
    BackgroundScene scene(o);
    scene.slider->SetValue(3);
    EXPECT_EQ(scene.backgrounds->SceneID, 3);
    // The unassigned object is not touched (it is nobody's set); every assigned one is hidden.
    for (int i : {0, 1, 3, 4}) EXPECT_FALSE(scene.sets[i]->activeSelf()) << "set " << i + 1;
}

TEST(Backgrounds, WithoutSliderTheSetsStayAsAuthored) {
    BackgroundScene::Options o;
    o.sliderValue = std::nullopt;
    BackgroundScene scene(o);
    for (auto* set : scene.sets) EXPECT_TRUE(set->activeSelf());
    EXPECT_EQ(scene.backgrounds->SceneID, 1);
    // A gate spawner still picks its own set.
    scene.backgrounds->ActivateScenePrefab(2);
    EXPECT_EQ(scene.Shown(), 2);
}

}  // namespace
