// UI widgets, layout, the pointer's event system and rich text.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace engine {
namespace {

// ------------------------------------------------------------------ fixtures

// Notes what the frame hooks saw of the pointer, the way the player's tap handling reads it.
class PointerProbe : public Component {
  public:
    std::vector<bool> overUIOnTap;
    bool lastOverUI = true;
    void OnFrame() override {
        lastOverUI = engine().pointerOverUI;
        if (engine().input().pointerDown) overUIOnTap.push_back(engine().pointerOverUI);
    }
};

// A portrait canvas with one panel holding a button, a slider and a label.
//   panel:  600 x 800 at the centre
//   button: 200 x 100 at (0, 250) inside the panel
//   slider: 400 x 50 at (0, -200) inside the panel, 0..1
class UIScene : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = &engine.LoadSceneNow("UITest", 0, [this](Scene& s) {
            GameObject& c = s.CreateObject("Canvas");
            canvas = &c.AddComponent<Canvas>();
            canvasRect = &c.AddComponent<RectTransform>();

            panel = &s.CreateObject("Panel", &c);
            panel->AddComponent<RectTransform>().size = {600, 800};
            panel->AddComponent<Image>();

            GameObject& b = s.CreateObject("Button", panel);
            b.AddComponent<RectTransform>().size = {200, 100};
            b.transform.localPosition = {0, 250, 0};
            b.AddComponent<Image>();
            button = &b.AddComponent<Button>();
            button->onClick.AddListener([this] { ++clicks; });
            GameObject& label = s.CreateObject("Label", &b);
            label.AddComponent<RectTransform>().stretch = true;
            label.AddComponent<Text>().text = "Go";

            GameObject& sl = s.CreateObject("Slider", panel);
            sl.AddComponent<RectTransform>().size = {400, 50};
            sl.transform.localPosition = {0, -200, 0};
            sl.AddComponent<Image>();
            slider = &sl.AddComponent<Slider>();
            slider->onValueChanged.AddListener([this](float v) { sliderEvents.push_back(v); });

            probe = &s.CreateObject("Probe").AddComponent<PointerProbe>();
        });
    }

    // Canvas units to screen pixels for the engine's current screen.
    Vec2 Screen(Vec2 canvasPoint) const { return canvas->CanvasToScreen(canvasPoint, engine.screenSize); }

    void Tap(Vec2 canvasPoint) {
        FrameInput in;
        in.pointerDown = in.pointerUp = true;
        in.pointerPosition = Screen(canvasPoint);
        engine.Tick(1.0f / 60, in);
    }
    void Down(Vec2 canvasPoint) {
        FrameInput in;
        in.pointerDown = in.pointerHeld = true;
        in.pointerPosition = Screen(canvasPoint);
        engine.Tick(1.0f / 60, in);
    }
    void Hold(Vec2 canvasPoint) {
        FrameInput in;
        in.pointerHeld = true;
        in.pointerPosition = Screen(canvasPoint);
        engine.Tick(1.0f / 60, in);
    }
    void Up(Vec2 canvasPoint) {
        FrameInput in;
        in.pointerUp = true;
        in.pointerPosition = Screen(canvasPoint);
        engine.Tick(1.0f / 60, in);
    }
    void Idle() { engine.Tick(1.0f / 60, FrameInput{}); }

    GameObject* HitAt(Vec2 canvasPoint) const {
        return ui::HitTest(*scene, Screen(canvasPoint), engine.screenSize);
    }

    Engine engine;
    Scene* scene = nullptr;
    Canvas* canvas = nullptr;
    RectTransform* canvasRect = nullptr;
    GameObject* panel = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
    PointerProbe* probe = nullptr;
    int clicks = 0;
    std::vector<float> sliderEvents;

    static constexpr Vec2 kButtonCentre{0, 250};
    static constexpr Vec2 kPanelEmpty{0, 0};     // on the panel, on no widget
    static constexpr Vec2 kOffPanel{450, -900};  // on the canvas, outside the panel
};

// ------------------------------------------------------------------ events and widgets

TEST(UIEventTest, AuthoredListenersRunFirstAndSurviveRemoveAll) {
    UIEvent<> e;
    std::string order;
    e.AddListener([&] { order += "r1 "; });
    e.AddAuthoredListener([&] { order += "a1 "; });
    e.AddListener([&] { order += "r2 "; });
    e.AddAuthoredListener([&] { order += "a2 "; });
    e.Invoke();
    EXPECT_EQ(order, "a1 a2 r1 r2 ");

    e.RemoveAllListeners();
    EXPECT_EQ(e.AuthoredCount(), 2u);
    EXPECT_EQ(e.RuntimeCount(), 0u);
    order.clear();
    e.Invoke();
    EXPECT_EQ(order, "a1 a2 ");
}

TEST(UIEventTest, RemoveListenerTakesOnlyThatOne) {
    UIEvent<int> e;
    std::vector<int> seen;
    int first = e.AddListener([&](int v) { seen.push_back(v); });
    e.AddListener([&](int v) { seen.push_back(v * 10); });
    e.RemoveListener(first);
    e.RemoveListener(first + 100);  // unknown id: nothing happens
    e.Invoke(3);
    EXPECT_EQ(seen, std::vector<int>{30});
}

TEST(UIEventTest, ListenerAddedWhileInvokingWaitsForTheNextInvocation) {
    UIEvent<> e;
    int late = 0;
    e.AddListener([&] { e.AddListener([&] { ++late; }); });
    e.Invoke();
    EXPECT_EQ(late, 0);
    e.Invoke();
    EXPECT_EQ(late, 1);
}

// A listener that changes the event's listeners while it runs: every listener there when the
// invocation began runs, once, and the change holds from the next invocation on. An invocation
// started inside one sees the change.
struct ChangeWhileInvokingCase {
    const char* label;
    // Adds the listeners; each appends its name to the order.
    std::function<void(UIEvent<>& e, std::string& order)> listen;
    const char* first;   // the order of the first invocation
    const char* second;  // and of the next
};

void PrintTo(const ChangeWhileInvokingCase& c, std::ostream* os) {
    *os << c.label;
}

class UIEventChangeWhileInvoking : public ::testing::TestWithParam<ChangeWhileInvokingCase> {};

TEST_P(UIEventChangeWhileInvoking, RunsTheListenersOfItsStart) {
    UIEvent<> e;
    std::string order;
    GetParam().listen(e, order);
    e.Invoke();
    EXPECT_EQ(order, GetParam().first);
    order.clear();
    e.Invoke();
    EXPECT_EQ(order, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, UIEventChangeWhileInvoking,
    ::testing::Values(ChangeWhileInvokingCase{"RemovesALaterOne",
                                              [](UIEvent<>& e, std::string& order) {
                                                  auto later = std::make_shared<int>(0);
                                                  e.AddListener([&e, &order, later] {
                                                      order += "r1 ";
                                                      e.RemoveListener(*later);
                                                  });
                                                  *later = e.AddListener([&order] { order += "r2 "; });
                                              },
                                              "r1 r2 ", "r1 "},
                      ChangeWhileInvokingCase{"RemovesItself",
                                              [](UIEvent<>& e, std::string& order) {
                                                  auto self = std::make_shared<int>(0);
                                                  *self = e.AddListener([&e, &order, self,
                                                                         tag = std::string("r1 ")] {
                                                      e.RemoveListener(*self);
                                                      order += tag;  // its own captures, after its removal
                                                  });
                                                  e.AddListener([&order] { order += "r2 "; });
                                              },
                                              "r1 r2 ", "r2 "},
                      ChangeWhileInvokingCase{"RemovesEveryRunTimeOne",
                                              [](UIEvent<>& e, std::string& order) {
                                                  e.AddAuthoredListener([&e, &order] {
                                                      order += "a1 ";
                                                      e.RemoveAllListeners();
                                                  });
                                                  e.AddListener([&order] { order += "r1 "; });
                                                  e.AddListener([&order] { order += "r2 "; });
                                              },
                                              "a1 r1 r2 ", "a1 "},
                      ChangeWhileInvokingCase{"AddsAnAuthoredOne",
                                              [](UIEvent<>& e, std::string& order) {
                                                  e.AddAuthoredListener([&order] { order += "a1 "; });
                                                  auto added = std::make_shared<bool>(false);
                                                  e.AddListener([&e, &order, added] {
                                                      order += "r1 ";
                                                      if (!*added)
                                                          e.AddAuthoredListener([&order] { order += "a2 "; });
                                                      *added = true;
                                                  });
                                              },
                                              "a1 r1 ", "a1 a2 r1 "},
                      ChangeWhileInvokingCase{"InvokesItAgainAfterAChange",
                                              [](UIEvent<>& e, std::string& order) {
                                                  auto again = std::make_shared<bool>(true);
                                                  e.AddListener([&e, &order, again] {
                                                      order += "r1 ";
                                                      if (!*again) return;
                                                      *again = false;
                                                      e.AddListener([&order] { order += "r3 "; });
                                                      e.Invoke();
                                                  });
                                                  e.AddListener([&order] { order += "r2 "; });
                                              },
                                              "r1 r1 r2 r3 r2 ", "r1 r2 r3 "}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UIScene, ButtonClickRunsListenersOnlyWhenUsable) {
    button->Click();
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    button->Click();
    EXPECT_EQ(clicks, 1);
    button->interactable = true;

    auto& group = panel->AddComponent<FadeGroup>();
    group.interactable = false;
    EXPECT_FALSE(button->IsInteractable());
    button->Click();
    EXPECT_EQ(clicks, 1);
    group.SetEnabled(false);  // a switched-off group no longer decides
    EXPECT_TRUE(button->IsInteractable());
    group.SetEnabled(true);
    group.interactable = true;

    panel->SetActive(false);
    button->Click();
    EXPECT_EQ(clicks, 1);
    panel->SetActive(true);

    button->SetEnabled(false);
    button->Click();
    EXPECT_EQ(clicks, 1);
    button->SetEnabled(true);

    button->Click();
    EXPECT_EQ(clicks, 2);
}

TEST_F(UIScene, EffectiveAlphaMultipliesFadeGroupsAbove) {
    GameObject& b = button->gameObject();
    EXPECT_FLOAT_EQ(ui::EffectiveAlpha(b), 1);
    panel->AddComponent<FadeGroup>().alpha = 0.5f;
    EXPECT_FLOAT_EQ(ui::EffectiveAlpha(b), 0.5f);
    b.AddComponent<FadeGroup>().alpha = 0.5f;
    EXPECT_FLOAT_EQ(ui::EffectiveAlpha(b), 0.25f);
    EXPECT_FLOAT_EQ(ui::EffectiveAlpha(*panel), 0.5f);
}

TEST_F(UIScene, SliderSetValueNotifiesOnlyOnChange) {
    slider->SetValueWithoutNotify(0.3f);
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_TRUE(sliderEvents.empty());

    slider->SetValue(0.3f);  // same value: silent
    EXPECT_TRUE(sliderEvents.empty());

    slider->SetValue(0.6f);
    ASSERT_EQ(sliderEvents.size(), 1u);
    EXPECT_FLOAT_EQ(sliderEvents[0], 0.6f);

    slider->SetValue(5);  // clamped to the maximum, reported clamped
    ASSERT_EQ(sliderEvents.size(), 2u);
    EXPECT_FLOAT_EQ(sliderEvents[1], 1);
    slider->SetValue(7);  // clamps to the same maximum: no change, no report
    EXPECT_EQ(sliderEvents.size(), 2u);

    slider->SetValue(-1);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0);
}

TEST_F(UIScene, SliderIgnoresNotANumber) {
    slider->SetValue(0.4f);
    sliderEvents.clear();
    slider->SetValue(std::nanf(""));
    slider->SetValueWithoutNotify(std::nanf(""));
    EXPECT_FLOAT_EQ(slider->value(), 0.4f);
    EXPECT_TRUE(sliderEvents.empty());
}

struct WholeCase {
    float in;
    float expected;
    friend void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.in << " -> " << c.expected; }
};
class SliderWholeNumbers : public ::testing::TestWithParam<WholeCase> {};

TEST_P(SliderWholeNumbers, RoundsHalfToEvenWithinLimits) {
    Engine engine;
    Slider* s = nullptr;
    engine.LoadSceneNow("Slider", 0,
                        [&](Scene& scene) { s = &scene.CreateObject("S").AddComponent<Slider>(); });
    s->minValue = -5;
    s->maxValue = 5;
    s->wholeNumbers = true;
    s->SetValueWithoutNotify(GetParam().in);
    EXPECT_FLOAT_EQ(s->value(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, SliderWholeNumbers,
                         ::testing::Values(WholeCase{2.5f, 2}, WholeCase{3.5f, 4}, WholeCase{0.5f, 0},
                                           WholeCase{1.5f, 2}, WholeCase{-2.5f, -2}, WholeCase{2.4f, 2},
                                           WholeCase{2.6f, 3}, WholeCase{9.5f, 5}, WholeCase{-7, -5}),
                         case_names::Printed());

TEST_F(UIScene, SliderRefreshReappliesNewLimitsSilently) {
    slider->maxValue = 10;
    slider->SetValue(7.6f);
    sliderEvents.clear();
    slider->wholeNumbers = true;
    slider->maxValue = 6;
    slider->Refresh();
    EXPECT_FLOAT_EQ(slider->value(), 6);
    EXPECT_TRUE(sliderEvents.empty());
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
}

TEST_F(UIScene, ToggleNotifiesOnChangeOnly) {
    Toggle& t = panel->AddComponent<Toggle>();
    std::vector<bool> seen;
    t.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    t.SetIsOn(false);
    EXPECT_TRUE(seen.empty());
    t.SetIsOn(true);
    t.SetIsOn(true);
    t.SetIsOnWithoutNotify(false);
    t.Click();
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    t.interactable = false;
    t.Click();
    EXPECT_TRUE(t.isOn());
}

// ------------------------------------------------------------------ layout

TEST_F(UIScene, CanvasIsTheReferenceRectangleAroundTheOrigin) {
    auto r = canvasRect->RectInCanvas();
    EXPECT_EQ(r.min, (Vec2{-540, -960}));
    EXPECT_EQ(r.max, (Vec2{540, 960}));
    EXPECT_EQ(canvasRect->EffectiveSize(), (Vec2{1080, 1920}));
    EXPECT_EQ(button->GetComponent<RectTransform>()->canvas(), canvas);
}

// The size of the last fit follows every change of what it was made from, with or without a fit
// since: the screen, the reference and the tallest shape.
TEST(UICanvasSize, FollowsTheFitAndItsInputs) {
    Engine engine;
    Canvas* canvas = nullptr;
    engine.LoadSceneNow("Fit", 0,
                        [&](Scene& s) { canvas = &s.CreateObject("Canvas").AddComponent<Canvas>(); });
    struct Step {
        const char* change;
        Vec2 reference;
        float maxAspect;
        std::optional<Vec2> fitTo;  // the screen fitted to in this step, if any
        bool refits;                // what the fit answers
        Vec2 size;
    };
    const Step steps[] = {
        {"no fit yet: the reference", {1080, 1920}, 21.0f / 9.0f, std::nullopt, false, {1080, 1920}},
        {"a tall phone", {1080, 1920}, 21.0f / 9.0f, Vec2{1000, 2000}, true, {1080, 2160}},
        {"the same screen again", {1080, 1920}, 21.0f / 9.0f, Vec2{1000, 2000}, false, {1080, 2160}},
        {"a lower tallest shape, not fitted since", {1080, 1920}, 1.875f, std::nullopt, false, {1080, 2025}},
        {"fitted again", {1080, 1920}, 1.875f, Vec2{1000, 2000}, true, {1080, 2025}},
        {"another reference, not fitted since", {540, 960}, 1.875f, std::nullopt, false, {540, 1012.5f}},
        {"a square screen", {540, 960}, 1.875f, Vec2{1000, 1000}, true, {540, 960}},
        {"the first reference back", {1080, 1920}, 1.875f, std::nullopt, false, {1080, 1920}},
    };
    for (const Step& step : steps) {
        canvas->referenceResolution = step.reference;
        canvas->maxAspect = step.maxAspect;
        if (step.fitTo) {
            EXPECT_EQ(canvas->FitTo(*step.fitTo), step.refits) << step.change;
        }
        EXPECT_EQ(canvas->size(), step.size) << step.change;
    }
}

TEST_F(UIScene, RectFollowsParentsPivotPositionAndScale) {
    panel->transform.localPosition = {100, 50, 7};  // z plays no part
    panel->transform.localScale = {2, 0.5f, 1};
    auto r = button->GetComponent<RectTransform>()->RectInCanvas();
    // pivot = panel (100, 50) + (0, 250) scaled by (2, 0.5); size 200 x 100 scaled likewise.
    EXPECT_EQ(r.pivotPos, (Vec2{100, 175}));
    EXPECT_EQ(r.scale, (Vec2{2, 0.5f}));
    EXPECT_EQ(r.min, (Vec2{-100, 150}));
    EXPECT_EQ(r.max, (Vec2{300, 200}));

    // A pivot at the bottom-left corner puts the rectangle up and to the right of the position.
    auto* rt = button->GetComponent<RectTransform>();
    rt->pivot = {0, 0};
    r = rt->RectInCanvas();
    EXPECT_EQ(r.min, (Vec2{100, 175}));
    EXPECT_EQ(r.max, (Vec2{500, 225}));
}

TEST_F(UIScene, StretchedRectFillsItsParent) {
    GameObject* label = button->transform().Find("Label");
    ASSERT_NE(label, nullptr);
    auto* rt = label->GetComponent<RectTransform>();
    EXPECT_EQ(rt->EffectiveSize(), (Vec2{200, 100}));
    auto r = rt->RectInCanvas();
    EXPECT_EQ(r.min, (Vec2{-100, 200}));
    EXPECT_EQ(r.max, (Vec2{100, 300}));

    // A differing pivot still covers the same rectangle.
    rt->pivot = {1, 0};
    r = rt->RectInCanvas();
    EXPECT_EQ(r.min, (Vec2{-100, 200}));
    EXPECT_EQ(r.max, (Vec2{100, 300}));
    EXPECT_EQ(r.pivotPos, (Vec2{100, 200}));
}

// A stretched rectangle's size comes from the nearest element above it with a size of its own,
// less the insets of every stretched one on the way; a plain object passes its parent's on. The
// size alone must agree with the whole layout's rectangle.
TEST_F(UIScene, StretchedSizesFollowTheChainUpToASizedElement) {
    struct Link {
        bool rect;  // a RectTransform (stretched unless it has a size)
        Vec2 size;  // non-zero: sized, not stretched
        float insetTop, insetBottom;
    };
    struct Case {
        const char* name;
        std::vector<Link> chain;  // from the panel (600 x 800) down
        Vec2 size;
    };
    const Case cases[] = {
        {"stretched", {{true, {}, 0, 0}}, {600, 800}},
        {"insets", {{true, {}, 100, 50}}, {600, 650}},
        {"insets past the parent", {{true, {}, 500, 400}}, {600, 0}},
        {"plain object between", {{false, {}, 0, 0}, {true, {}, 0, 0}}, {600, 800}},
        {"insets on insets through a plain object",
         {{true, {}, 100, 0}, {false, {}, 0, 0}, {true, {}, 0, 200}},
         {600, 500}},
        {"sized under stretched", {{true, {}, 100, 100}, {true, {300, 120}, 0, 0}}, {300, 120}},
        {"stretched under sized under stretched",
         {{true, {}, 0, 0}, {true, {300, 120}, 0, 0}, {true, {}, 20, 0}},
         {300, 100}},
    };
    for (const Case& c : cases) {
        GameObject* at = panel;
        RectTransform* last = nullptr;
        for (const Link& l : c.chain) {
            at = &scene->CreateObject("Link", at);
            if (!l.rect) continue;
            last = &at->AddComponent<RectTransform>();
            last->stretch = l.size == Vec2{0, 0};
            if (!last->stretch) last->size = l.size;
            last->insetTop = l.insetTop;
            last->insetBottom = l.insetBottom;
        }
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->EffectiveSize(), c.size) << c.name;
        const auto r = last->RectInCanvas();
        EXPECT_EQ(r.max - r.min, c.size) << c.name;
    }

    // Without a canvas above it, a stretched rectangle has nothing to fill.
    auto& loose = scene->CreateObject("Loose").AddComponent<RectTransform>();
    loose.stretch = true;
    EXPECT_EQ(loose.EffectiveSize(), (Vec2{0, 0}));
    EXPECT_EQ(scene->CreateObject("Inner", &loose.gameObject()).AddComponent<RectTransform>().canvas(),
              nullptr);
}

struct ScreenCase {
    const char* name;
    Vec2 screen;
    Vec2 screenPoint;
    Vec2 canvasPoint;
    friend void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }
};
class ScreenToCanvas : public UIScene, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenToCanvas, FitsTheReferenceLayoutCentred) {
    const ScreenCase& c = GetParam();
    Vec2 got = canvas->ScreenToCanvas(c.screenPoint, c.screen);
    EXPECT_NEAR(got.x, c.canvasPoint.x, 1e-3f) << c.name;
    EXPECT_NEAR(got.y, c.canvasPoint.y, 1e-3f) << c.name;
    Vec2 back = canvas->CanvasToScreen(got, c.screen);
    EXPECT_NEAR(back.x, c.screenPoint.x, 1e-3f) << c.name;
    EXPECT_NEAR(back.y, c.screenPoint.y, 1e-3f) << c.name;
}

// 1000 x 1000 fits 1080 x 1920 at 1000/1920: the layout is 562.5 px wide, centred, with bars left
// and right.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenToCanvas,
    ::testing::Values(ScreenCase{"reference centre", {1080, 1920}, {540, 960}, {0, 0}},
                      ScreenCase{"reference corner", {1080, 1920}, {0, 0}, {-540, -960}},
                      ScreenCase{"half size top right", {540, 960}, {540, 960}, {540, 960}},
                      ScreenCase{"half size point", {540, 960}, {270 + 50, 480 - 100}, {100, -200}},
                      ScreenCase{"square top edge", {1000, 1000}, {500, 1000}, {0, 960}},
                      ScreenCase{"square layout's right edge", {1000, 1000}, {500 + 281.25f, 500}, {540, 0}},
                      ScreenCase{"square left bar", {1000, 1000}, {0, 500}, {-960, 0}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(UIScene, ScreenPointToLocalPointOnOtherScreens) {
    panel->transform.localPosition = {100, 0, 0};
    panel->transform.localScale = {2, 2, 1};
    auto* rt = button->GetComponent<RectTransform>();  // pivot at canvas (100, 500), scale 2

    struct Case {
        Vec2 screen;
        Vec2 canvasPoint;
        Vec2 local;
    };
    for (const Case& c :
         {Case{{540, 960}, {100, 500}, {0, 0}}, Case{{540, 960}, {300, 400}, {100, -50}},
          Case{{1000, 1000}, {100, 500}, {0, 0}}, Case{{1000, 1000}, {-100, 700}, {-100, 100}}}) {
        Vec2 screenPoint = canvas->CanvasToScreen(c.canvasPoint, c.screen);
        Vec2 local{123, 456};
        ASSERT_TRUE(rt->ScreenPointToLocalPoint(screenPoint, c.screen, local));
        EXPECT_NEAR(local.x, c.local.x, 1e-3f) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(local.y, c.local.y, 1e-3f) << c.screen.x << "x" << c.screen.y;
    }

    // The engine's own screen size is the one used without an explicit size.
    engine.screenSize = {540, 960};
    Vec2 local;
    ASSERT_TRUE(rt->ScreenPointToLocalPoint({270 + 150, 480 + 200}, local));  // canvas (300, 400)
    EXPECT_NEAR(local.x, 100, 1e-3f);
    EXPECT_NEAR(local.y, -50, 1e-3f);
}

// A phone taller than 16:9 gets a canvas as tall as its shape, up to 21:9, the reference width kept:
// an element anchored to the top or bottom edge rides that edge, one at the centre stays put, and
// a tap lands on what is drawn there. Wider screens, and taller ones past 21:9, keep bars.
TEST_F(UIScene, ATallScreenStretchesTheCanvasAndItsEdgeAnchoredElementsRideTheEdges) {
    auto bar = [&](const char* name, Vec2 anchor, float y) {
        GameObject& o = scene->CreateObject(name, &canvas->gameObject());
        auto& rt = o.AddComponent<RectTransform>();
        rt.size = {1080, 200};
        rt.anchor = anchor;
        rt.SetAnchoredPosition({0, y});
        o.AddComponent<Image>();
        return &rt;
    };
    RectTransform* top = bar("Top", {0.5f, 1}, -100);
    RectTransform* bottom = bar("Bottom", {0.5f, 0}, 100);
    int topClicks = 0;
    top->gameObject().AddComponent<Button>().onClick.AddListener([&] { ++topClicks; });

    struct Case {
        Vec2 screen;
        float canvasHeight;
        float topEdgePixel;  // where the canvas's top edge lands on the screen, y up
    };
    for (const Case& c :
         {Case{{1080, 1920}, 1920, 1920}, Case{{1080, 2340}, 2340, 2340}, Case{{1440, 3200}, 2400, 3200},
          Case{{1080, 2700}, 2520, 2610}, Case{{1920, 1080}, 1920, 1080}, Case{{540, 960}, 1920, 960}}) {
        std::string at = std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y));
        engine.screenSize = c.screen;
        Idle();
        EXPECT_EQ(canvas->size(), (Vec2{1080, c.canvasHeight})) << at;
        float half = c.canvasHeight / 2;
        EXPECT_EQ(top->RectInCanvas().max.y, half) << at;
        EXPECT_EQ(bottom->RectInCanvas().min.y, -half) << at;
        EXPECT_EQ(panel->GetComponent<RectTransform>()->RectInCanvas().max.y, 400) << at;
        EXPECT_NEAR(canvas->CanvasToScreen({0, half}, c.screen).y, c.topEdgePixel, 1e-2f) << at;
        int before = topClicks;
        Tap({0, half - 100});
        EXPECT_EQ(topClicks, before + 1) << at;
    }

    // The hit test lays the canvases out for the screen it is asked about.
    engine.screenSize = {1080, 1920};
    Idle();
    const Vec2 tall{1080, 2340};
    EXPECT_EQ(ui::HitTest(*scene, {540, 2340 - 50}, tall), &top->gameObject());
    EXPECT_EQ(canvas->size(), (Vec2{1080, 2340}));
}

TEST_F(UIScene, ScreenPointToLocalPointNeedsAScreenCanvas) {
    auto& loose = scene->CreateObject("Loose").AddComponent<RectTransform>();
    Vec2 local{7, 7};
    EXPECT_FALSE(loose.ScreenPointToLocalPoint({10, 10}, local));
    EXPECT_EQ(local, (Vec2{7, 7}));
    EXPECT_EQ(loose.canvas(), nullptr);

    canvas->worldSpace = true;
    EXPECT_FALSE(button->GetComponent<RectTransform>()->ScreenPointToLocalPoint({10, 10}, local));
}

TEST_F(UIScene, ADegenerateScreenStaysFinite) {
    Vec2 p = canvas->ScreenToCanvas({10, 10}, {0, 0});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    Vec2 local;
    ASSERT_TRUE(button->GetComponent<RectTransform>()->ScreenPointToLocalPoint({10, 10}, {0, 0}, local));
    EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.y));
}

// ------------------------------------------------------------------ hit test

TEST_F(UIScene, HitTestFindsTheTopmostTarget) {
    EXPECT_EQ(HitAt(kButtonCentre), &button->gameObject());  // the label on it takes no pointer
    EXPECT_EQ(HitAt(kPanelEmpty), panel);
    EXPECT_EQ(HitAt(kOffPanel), nullptr);
    EXPECT_EQ(HitAt({2000, 0}), nullptr);  // off the screen entirely

    // A later sibling covering the button is drawn over it.
    GameObject& cover = scene->CreateObject("Cover", panel);
    cover.AddComponent<RectTransform>().size = {50, 50};
    cover.transform.localPosition = {0, 250, 0};
    Image& img = cover.AddComponent<Image>();
    EXPECT_EQ(HitAt(kButtonCentre), &cover);
    img.raycastTarget = false;
    EXPECT_EQ(HitAt(kButtonCentre), &button->gameObject());
}

TEST_F(UIScene, HitTestSkipsBlockedAndInactiveSubtrees) {
    auto& group = panel->AddComponent<FadeGroup>();
    group.blocksRaycasts = false;
    EXPECT_EQ(HitAt(kButtonCentre), nullptr);
    EXPECT_EQ(HitAt(kPanelEmpty), nullptr);
    group.blocksRaycasts = true;
    group.interactable = false;  // greyed out but still in the way of the pointer
    EXPECT_EQ(HitAt(kButtonCentre), &button->gameObject());

    panel->SetActive(false);
    EXPECT_EQ(HitAt(kButtonCentre), nullptr);
    panel->SetActive(true);
    button->gameObject().SetActive(false);
    EXPECT_EQ(HitAt(kButtonCentre), panel);
}

// The hit test keeps the shape of each canvas's tree between tests: every kind of change to the
// shape shows in the next test, each made after a test that had the tree as it was.
TEST_F(UIScene, HitTestFollowsEveryChangeToTheTreesShape) {
    GameObject* label = button->gameObject().transform.Find("Label");
    GameObject& spare = scene->CreateObject("Spare");  // a tree of its own, with no canvas
    GameObject* cover = nullptr;
    struct Step {
        const char* change;
        std::function<void()> apply;
        std::function<GameObject*()> expected;  // the hit at the button's centre afterwards
    };
    const std::vector<Step> steps = {
        {"a plain object joins the panel", [&] { cover = &scene->CreateObject("Cover", panel); },
         [&] { return &button->gameObject(); }},
        {"it gets a rectangle and an image",
         [&] {
             cover->AddComponent<RectTransform>().size = {50, 50};
             cover->transform.localPosition = {0, 250, 0};
             cover->AddComponent<Image>();
         },
         [&] { return cover; }},
        {"the button moves in front of it", [&] { button->transform().SetAsLastSibling(); },
         [&] { return &button->gameObject(); }},
        {"the label starts taking the pointer", [&] { label->GetComponent<Text>()->raycastTarget = true; },
         [&] { return label; }},
        {"the label moves to a tree without a canvas", [&] { label->transform.SetParent(&spare, false); },
         [&] { return &button->gameObject(); }},
        {"the button goes with the end of the frame",
         [&] {
             scene->Destroy(&button->gameObject());
             Idle();
         },
         [&] { return cover; }},
        {"the cover becomes a canvas of its own, not laid out on the panel",
         [&] { cover->AddComponent<Canvas>().SetEnabled(false); }, [&] { return panel; }},
        {"the panel leaves the canvas for the spare tree", [&] { panel->transform.SetParent(&spare, false); },
         [] { return nullptr; }},
        {"the spare tree, panel and all, comes under the canvas",
         [&] { spare.transform.SetParent(&canvas->gameObject(), false); }, [&] { return panel; }},
        {"the label rejoins the canvas's tree",
         [&] {
             label->transform.SetParent(&canvas->gameObject(), false);
             label->transform.localPosition = {0, 250, 0};
         },
         [&] { return label; }},
    };
    ASSERT_EQ(HitAt(kButtonCentre), &button->gameObject());
    for (const Step& step : steps) {
        step.apply();
        EXPECT_EQ(HitAt(kButtonCentre), step.expected()) << step.change;
    }
}

// Several points in one walk give what each would alone, however many are asked at once.
TEST_F(UIScene, HitTestOfSeveralPointsMatchesEachAlone) {
    GameObject& overlay = scene->CreateObject("Overlay");
    overlay.AddComponent<Canvas>();
    GameObject& corner = scene->CreateObject("Corner", &overlay);
    auto& crt = corner.AddComponent<RectTransform>();
    crt.size = {200, 200};
    crt.SetAnchoredPosition({-440, 860});
    corner.AddComponent<Image>();

    const Vec2 canvasPoints[] = {kButtonCentre, kPanelEmpty, kOffPanel, {-440, 860}, {0, -200}, {2000, 0}};
    const GameObject* expected[] = {&button->gameObject(), panel,  nullptr, &corner,
                                    &slider->gameObject(), nullptr};
    std::vector<Vec2> screen;
    for (Vec2 p : canvasPoints) screen.push_back(Screen(p));
    for (size_t n = 0; n <= screen.size(); ++n) {
        std::vector<GameObject*> hits(n, panel);  // each must be written, nullptr included
        ui::HitTest(*scene, std::span<const Vec2>(screen.data(), n), engine.screenSize, hits);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(hits[i], expected[i]) << n << " points, point " << i;
            EXPECT_EQ(hits[i], HitAt(canvasPoints[i])) << n << " points, point " << i;
        }
    }
}

// The hit test against its plain definition on random layouts: the last raycast target in drawing
// order (canvases by sorting order, then depth first) whose rectangle holds the point, leaving out
// hidden subtrees, those under a fade group that lets the pointer through, and other canvases.
void LastHitInDrawingOrder(const GameObject& o, Vec2 canvasPoint, const GameObject*& top) {
    for (auto* g : o.GetComponents<FadeGroup>())
        if (g->enabled() && !g->blocksRaycasts) return;
    bool target = false;
    for (auto* g : o.GetComponents<Graphic>()) target |= g->enabled() && g->raycastTarget;
    if (target && o.GetComponent<RectTransform>()->RectInCanvas().Contains(canvasPoint)) top = &o;
    for (const GameObject* child : o.transform.children())
        if (child->activeSelf() && !child->GetComponent<Canvas>())
            LastHitInDrawingOrder(*child, canvasPoint, top);
}

TEST(UIHitTest, RandomLayoutsHitWhatIsDrawnOnTop) {
    std::mt19937 rng(12345);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto chance = [&](float p) { return uniform(0, 1) < p; };
    int total = 0, covered = 0;
    for (int layout = 0; layout < 40; ++layout) {
        Engine engine;
        std::vector<GameObject*> all;  // every node below a canvas
        Scene& scene = engine.LoadSceneNow("Random", 0, [&](Scene& s) {
            for (int k = 0; k < 3; ++k) {
                GameObject& root = s.CreateObject("Canvas");
                Canvas& c = root.AddComponent<Canvas>();
                c.sortingOrder = static_cast<int>(uniform(-2, 2));
                root.AddComponent<RectTransform>();
                std::vector<GameObject*> nodes{&root};
                for (int i = 0; i < 25; ++i) {
                    GameObject* parent = nodes[static_cast<size_t>(uniform(0, float(nodes.size()) - 0.01f))];
                    GameObject& o = s.CreateObject("Node", parent);
                    auto& rt = o.AddComponent<RectTransform>();
                    rt.size = {uniform(20, 700), uniform(20, 700)};
                    rt.pivot = {uniform(0, 1), uniform(0, 1)};
                    rt.anchor = {uniform(0, 1), uniform(0, 1)};
                    rt.stretch = chance(0.2f);
                    if (rt.stretch && chance(0.5f))
                        rt.insetTop = uniform(0, 100), rt.insetBottom = uniform(0, 100);
                    o.transform.localPosition = {uniform(-300, 300), uniform(-300, 300), 0};
                    if (chance(0.2f)) o.transform.localScale = {uniform(-1.5f, 1.5f), uniform(0.2f, 1.5f), 1};
                    if (chance(0.6f)) o.AddComponent<Image>().raycastTarget = chance(0.8f);
                    if (chance(0.1f)) o.AddComponent<Text>();
                    if (chance(0.06f)) o.AddComponent<FadeGroup>().blocksRaycasts = chance(0.3f);
                    if (chance(0.04f)) o.AddComponent<Canvas>();  // a canvas of its own, walked on its own
                    if (chance(0.08f)) o.SetActive(false);
                    nodes.push_back(&o);
                    all.push_back(&o);
                }
            }
        });
        engine.screenSize = {uniform(600, 1600), uniform(900, 3000)};
        std::vector<Vec2> points;
        for (int i = 0; i < 60; ++i)
            points.push_back({uniform(0, engine.screenSize.x), uniform(0, engine.screenSize.y)});
        // Tested as built, then again after nodes were shown and hidden: the lists the first tests
        // made must answer for the tree as it stands now.
        for (int round = 0; round < 2; ++round) {
            if (round == 1)
                for (GameObject* o : all)
                    if (chance(0.15f)) o->SetActive(!o->activeSelf());
            const std::vector<Canvas*> order = ui::ScreenCanvases(scene);
            std::vector<GameObject*> hits(points.size());
            ui::HitTest(scene, points, engine.screenSize, hits);  // lays the canvases out, too
            int hitCount = 0;
            for (size_t i = 0; i < points.size(); ++i) {
                const GameObject* expected = nullptr;
                for (Canvas* c : order) {
                    const GameObject* top = nullptr;
                    LastHitInDrawingOrder(c->gameObject(), c->ScreenToCanvas(points[i], engine.screenSize),
                                          top);
                    if (top) expected = top;
                }
                EXPECT_EQ(hits[i], expected) << "layout " << layout << ", round " << round << ", point " << i;
                EXPECT_EQ(ui::HitTest(scene, points[i], engine.screenSize), expected) << "layout " << layout;
                hitCount += expected != nullptr;
            }
            total += hitCount;
            covered += hitCount > 0 && hitCount < static_cast<int>(points.size());
        }
    }
    // The layouts are worth testing: most have points both on targets and off them.
    EXPECT_GE(covered, 40) << total;
}

TEST_F(UIScene, LaterCanvasesAreOnTop) {
    GameObject& overlay = scene->CreateObject("Overlay");
    Canvas& oc = overlay.AddComponent<Canvas>();
    GameObject& shade = scene->CreateObject("Shade", &overlay);
    shade.AddComponent<RectTransform>().stretch = true;
    shade.AddComponent<Image>();
    EXPECT_EQ(HitAt(kButtonCentre), &shade);

    oc.sortingOrder = -1;  // now drawn first, under the main canvas
    EXPECT_EQ(HitAt(kButtonCentre), &button->gameObject());
    EXPECT_EQ(HitAt(kOffPanel), &shade);

    oc.worldSpace = true;  // world-space canvases never take the pointer
    EXPECT_EQ(HitAt(kOffPanel), nullptr);
    auto canvases = ui::ScreenCanvases(*scene);
    ASSERT_EQ(canvases.size(), 1u);
    EXPECT_EQ(canvases[0], canvas);

    // A canvas on a hidden object, or a disabled one, is neither listed nor laid out.
    oc.worldSpace = false;
    EXPECT_EQ(ui::ScreenCanvases(*scene).size(), 2u);
    overlay.SetActive(false);
    EXPECT_EQ(ui::ScreenCanvases(*scene), std::vector<Canvas*>{canvas});
    overlay.SetActive(true);
    oc.SetEnabled(false);
    EXPECT_EQ(ui::ScreenCanvases(*scene), std::vector<Canvas*>{canvas});
    oc.SetEnabled(true);
    engine.screenSize = {1080, 2340};
    overlay.SetActive(false);
    Idle();                                    // the frame lays the shown canvases out for the screen
    EXPECT_EQ(oc.size(), (Vec2{1080, 1920}));  // its last fit: not laid out while hidden
    EXPECT_EQ(canvas->size(), (Vec2{1080, 2340}));
    overlay.SetActive(true);
    Idle();
    EXPECT_EQ(oc.size(), (Vec2{1080, 2340}));
}

// ------------------------------------------------------------------ the event system in the frame

TEST_F(UIScene, TapOnAButtonClicksAndIsOverUIInTheSameFrame) {
    Idle();  // first frame: starts
    Tap(kButtonCentre);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(probe->overUIOnTap.size(), 1u);
    EXPECT_TRUE(probe->overUIOnTap[0]);
    EXPECT_FALSE(button->pressed);

    Tap(kOffPanel);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(probe->overUIOnTap.size(), 2u);
    EXPECT_FALSE(probe->overUIOnTap[1]);

    Tap(kPanelEmpty);  // on UI, on no button
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(probe->overUIOnTap[2]);

    Idle();
    EXPECT_FALSE(probe->lastOverUI);
    EXPECT_FALSE(engine.pointerOverUI);
}

TEST_F(UIScene, AButtonThatHidesItsPanelStillKeepsTheTapOnUI) {
    button->onClick.AddListener([this] { panel->SetActive(false); });
    Idle();
    Tap(kButtonCentre);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(panel->activeSelf());
    ASSERT_EQ(probe->overUIOnTap.size(), 1u);
    EXPECT_TRUE(probe->overUIOnTap[0]);
    Tap(kButtonCentre);  // the panel is gone: the next tap reaches the game
    EXPECT_FALSE(probe->overUIOnTap[1]);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIScene, ClickNeedsPressAndReleaseOnTheSameButton) {
    Idle();
    Down(kButtonCentre);
    EXPECT_TRUE(button->pressed);
    Hold(kButtonCentre);
    EXPECT_EQ(clicks, 0);
    Up(kButtonCentre);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed);

    Down(kButtonCentre);
    Hold(kPanelEmpty);
    Up(kPanelEmpty);  // slid off before letting go
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed);

    Down(kPanelEmpty);
    Up(kButtonCentre);  // pressed elsewhere
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIScene, GreyedOrMissedReleaseMakesNoClick) {
    Idle();
    button->interactable = false;
    Tap(kButtonCentre);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(probe->overUIOnTap.back());  // still a tap on the UI

    button->interactable = true;
    Down(kButtonCentre);
    Idle();  // the release was never reported: the press is dropped
    EXPECT_FALSE(button->pressed);
    Up(kButtonCentre);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UIScene, TapOnAToggleFlipsIt) {
    GameObject& t = scene->CreateObject("Toggle", panel);
    t.AddComponent<RectTransform>().size = {80, 80};
    t.transform.localPosition = {200, 0, 0};
    t.AddComponent<Image>();
    Toggle& toggle = t.AddComponent<Toggle>();
    GameObject& mark = scene->CreateObject("Checkmark", &t);  // the hit lands on the child
    mark.AddComponent<RectTransform>().size = {40, 40};
    mark.AddComponent<Image>();
    Idle();
    Tap({200, 0});
    EXPECT_TRUE(toggle.isOn());
    Tap({230, 30});  // on the toggle, beside its mark
    EXPECT_FALSE(toggle.isOn());
}

TEST_F(UIScene, DraggingASliderFollowsThePointer) {
    Idle();
    // The slider spans x -200..200 in canvas units.
    Down({-100, -200});
    EXPECT_NEAR(slider->value(), 0.25f, 1e-5f);
    Hold({100, -200});
    EXPECT_NEAR(slider->value(), 0.75f, 1e-5f);
    Hold({900, 300});  // far off the slider: still dragging, held at the end
    EXPECT_FLOAT_EQ(slider->value(), 1);
    Hold({-300, -200});
    EXPECT_FLOAT_EQ(slider->value(), 0);
    Up({0, -200});
    EXPECT_NEAR(slider->value(), 0.5f, 1e-5f);
    ASSERT_EQ(sliderEvents.size(), 5u);
    EXPECT_FLOAT_EQ(sliderEvents.back(), slider->value());

    // No longer pressed: moving over it changes nothing.
    Hold({150, -200});
    EXPECT_NEAR(slider->value(), 0.5f, 1e-5f);
    // A drag that began elsewhere does not grab it.
    Down(kPanelEmpty);
    Hold({-150, -200});
    EXPECT_NEAR(slider->value(), 0.5f, 1e-5f);
    Up({-150, -200});
}

TEST_F(UIScene, DraggingAWholeNumberSliderOnAScaledScreen) {
    engine.screenSize = {540, 960};
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    slider->Refresh();
    Idle();
    Down({-200 + 400 * 0.33f, -200});  // 3.3 -> 3
    EXPECT_FLOAT_EQ(slider->value(), 3);
    Hold({-200 + 400 * 0.66f, -200});  // 6.6 -> 7
    EXPECT_FLOAT_EQ(slider->value(), 7);
    Up({-200 + 400 * 0.66f, -200});
    EXPECT_EQ(sliderEvents, (std::vector<float>{3, 7}));
}

TEST_F(UIScene, GreyedSliderIgnoresTheDrag) {
    slider->interactable = false;
    Idle();
    Down({100, -200});
    Hold({150, -200});
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_TRUE(sliderEvents.empty());
}

// The event system is a phase of every frame: no host has to install it, and a frame without a
// pointer leaves nothing over the UI.
TEST(UIEventSystemTest, EveryEngineRunsItWithoutBeingAskedTo) {
    Engine engine;
    engine.LoadSceneNow("Bare", 0, [](Scene& s) {
        GameObject& c = s.CreateObject("Canvas");
        c.AddComponent<Canvas>();
        c.AddComponent<Image>();
    });
    FrameInput in;
    in.pointerDown = in.pointerUp = true;
    in.pointerPosition = {540, 960};
    engine.Tick(1.0f / 60, in);
    EXPECT_TRUE(engine.pointerOverUI);  // the canvas's own full-screen image
    engine.Tick(1.0f / 60, {});
    EXPECT_FALSE(engine.pointerOverUI);
}

// ------------------------------------------------------------------ rich text

std::string Describe(const std::vector<ui::TextRun>& runs) {
    std::string s;
    for (auto& r : runs) {
        s += "[";
        if (r.color) {
            char buf[64];
            snprintf(buf, sizeof buf, "%.3f,%.3f,%.3f,%.3f ", r.color->r, r.color->g, r.color->b, r.color->a);
            s += buf;
        }
        if (r.bold) s += "b ";
        s += r.text + "]";
    }
    return s;
}

struct RichCase {
    const char* input;
    const char* runs;
    friend void PrintTo(const RichCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }
};
class RichText : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichText, Parses) {
    EXPECT_EQ(Describe(ui::ParseRichText(GetParam().input)), GetParam().runs) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RichText,
    ::testing::Values(
        RichCase{"", ""}, RichCase{"plain", "[plain]"},
        RichCase{"Zombie XP Cost: 10 <color=#66ccff>(Already Summoned)</color>",
                 "[Zombie XP Cost: 10 ][0.400,0.800,1.000,1.000 (Already Summoned)]"},
        RichCase{"<color=#FF000080>x</color>", "[1.000,0.000,0.000,0.502 x]"},
        RichCase{"<color=red>a<color=blue>b</color>c</color>d",
                 "[1.000,0.000,0.000,1.000 a][0.000,0.000,1.000,1.000 b][1.000,0.000,0.000,1.000 c][d]"},
        RichCase{"<b>bold</b> <color=green>ok</color>", "[b bold][ ][0.000,0.502,0.000,1.000 ok]"},
        RichCase{"<b><color=white>x</b>y</color>",
                 "[1.000,1.000,1.000,1.000 b x][1.000,1.000,1.000,1.000 y]"},
        RichCase{"<color=red>open to the end", "[1.000,0.000,0.000,1.000 open to the end]"},
        RichCase{"a</color>b</b>", "[a</color>b</b>]"}, RichCase{"<i>x</i>", "[<i>x</i>]"},
        RichCase{"<color=#12345>x</color>", "[<color=#12345>x</color>]"},
        RichCase{"<color=#GG0000>x", "[<color=#GG0000>x]"}, RichCase{"<color=Red>x", "[<color=Red>x]"},
        RichCase{"<color=>x", "[<color=>x]"}, RichCase{"<color=red x", "[<color=red x]"},
        RichCase{"1 < 2 > 0", "[1 < 2 > 0]"}, RichCase{"<<b>x</b>>", "[<][b x][>]"}, RichCase{"<", "[<]"},
        RichCase{">", "[>]"}, RichCase{"<color=red></color>", ""}),
    case_names::NumberedPrinted());

TEST(RichTextColorNames, EveryNamedColour) {
    for (const char* name : {"red", "green", "blue", "yellow", "white", "black", "orange", "purple", "grey",
                             "gray", "cyan", "magenta"})
        EXPECT_TRUE(ui::ParseColorName(name).has_value()) << name;
    EXPECT_EQ(ui::ParseColorName("grey"), ui::ParseColorName("gray"));
    EXPECT_EQ(ui::ParseColorName("cyan"), (Color{0, 1, 1, 1}));
    EXPECT_EQ(ui::ParseColorName("#00FFFF"), ui::ParseColorName("cyan"));
    EXPECT_EQ(ui::ParseColorName("#ff00ffff"), ui::ParseColorName("magenta"));
    for (const char* bad : {"", "#", "pink", "#fff", "#0000000", "#000000000", "red "})
        EXPECT_FALSE(ui::ParseColorName(bad).has_value()) << bad;
}

TEST(RichTextStrip, LeavesOnlyTheText) {
    EXPECT_EQ(ui::StripRichText("<color=#66ccff>(Already Summoned)</color>"), "(Already Summoned)");
    EXPECT_EQ(ui::StripRichText("a<b>b</b><color=red>c</color>"), "abc");
    EXPECT_EQ(ui::StripRichText("x</color>"), "x</color>");
}

// Any bytes: no crash, the runs are the stripped text, never longer than the input, and no run is
// empty or has the same style as the one before it.
TEST(RichTextFuzz, ArbitraryTextIsSafe) {
    std::mt19937 rng(1234);
    const std::string pieces[] = {
        "<", ">",        "/",   "=",    "#",           "color",           "b", "red", "ff",
        "0", "</color>", "<b>", "</b>", "<color=red>", "<color=#00ff00>", "x", " ",   "\xff"};
    for (int iter = 0; iter < 5000; ++iter) {
        std::string s;
        int n = std::uniform_int_distribution<int>(0, 24)(rng);
        for (int i = 0; i < n; ++i) {
            if (rng() % 4 == 0)
                s += static_cast<char>(rng() % 256);
            else
                s += pieces[rng() % std::size(pieces)];
        }
        auto runs = ui::ParseRichText(s);
        std::string joined;
        for (size_t i = 0; i < runs.size(); ++i) {
            ASSERT_FALSE(runs[i].text.empty()) << s;
            if (i > 0) {
                ASSERT_FALSE(runs[i].color == runs[i - 1].color && runs[i].bold == runs[i - 1].bold) << s;
            }
            joined += runs[i].text;
        }
        std::string stripped = ui::StripRichText(s);
        ASSERT_EQ(stripped, joined);
        ASSERT_LE(stripped.size(), s.size());
    }
}

// Text made of well-formed tags (closers only for what is open) and tag-free words: the stripped
// text is exactly the words, with no tag left, and each character carries the style a stack of
// the open tags predicts.
TEST(RichTextFuzz, WellFormedTagsAlwaysVanish) {
    std::mt19937 rng(99);
    const char* colours[] = {"red", "#102030", "#a0b0c0d0", "cyan", "grey"};
    const char* words[] = {"a", "bc", " ", "1 > 0", "x=y", "#", "/"};
    for (int iter = 0; iter < 3000; ++iter) {
        std::string s, expected;
        std::vector<std::pair<std::optional<Color>, bool>> expectedStyle;  // per character
        std::vector<Color> colourStack;
        int bold = 0;
        int n = std::uniform_int_distribution<int>(0, 16)(rng);
        for (int i = 0; i < n; ++i) {
            switch (rng() % 5) {
                case 0: {
                    const char* c = colours[rng() % std::size(colours)];
                    s += std::string("<color=") + c + ">";
                    colourStack.push_back(*ui::ParseColorName(c));
                    break;
                }
                case 1:
                    if (!colourStack.empty()) {
                        s += "</color>";
                        colourStack.pop_back();
                    }
                    break;
                case 2:
                    if (rng() % 2) {
                        s += "<b>";
                        ++bold;
                    } else if (bold > 0) {
                        s += "</b>";
                        --bold;
                    }
                    break;
                default: {
                    std::string w = words[rng() % std::size(words)];
                    s += w;
                    expected += w;
                    std::optional<Color> c;
                    if (!colourStack.empty()) c = colourStack.back();
                    for (size_t k = 0; k < w.size(); ++k) expectedStyle.push_back({c, bold > 0});
                }
            }
        }
        std::string stripped = ui::StripRichText(s);
        ASSERT_EQ(stripped, expected) << s;
        ASSERT_EQ(stripped.find('<'), std::string::npos) << s;
        size_t at = 0;
        for (auto& run : ui::ParseRichText(s))
            for (size_t k = 0; k < run.text.size(); ++k, ++at) {
                ASSERT_LT(at, expectedStyle.size()) << s;
                ASSERT_EQ(run.color, expectedStyle[at].first) << s;
                ASSERT_EQ(run.bold, expectedStyle[at].second) << s;
            }
        ASSERT_EQ(at, expectedStyle.size()) << s;
    }
}

}  // namespace
}  // namespace engine
