// The safe-area layers and the bands the bars bleed into: laid out again when the screen, the
// safe area or the canvas under them changed, and following a layer or a bar moved elsewhere.
#include <gtest/gtest.h>

#include "content/SafeArea.h"
#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace {

using engine::GameObject;

// The bands follow their bars as a frame is drawn: these frames are drawn, as a window draws them.
struct Drawer : engine::Renderer {
    void Render(engine::Scene& scene) override { scene.PrepareToDraw(); }
};

struct Screen {
    Drawer drawer;
    engine::Engine eng;
    GameObject* canvas = nullptr;
    GameObject* small = nullptr;  // a second canvas, half the reference size
    GameObject* layer = nullptr;
    GameObject* otherLayer = nullptr;
    GameObject* bar = nullptr;
    GameObject* band = nullptr;

    Screen() {
        eng.screenSize = {1080, 1920};
        eng.SetRenderer(&drawer);
        eng.LoadSceneNow("SafeArea", 0, [this](engine::Scene& s) {
            canvas = &Canvas(s, "Canvas", {1080, 1920});
            small = &Canvas(s, "Small", {540, 960});
            layer = &Layer(*canvas, "Layer");
            otherLayer = &Layer(*canvas, "OtherLayer");
            bar = &layer->AddChild("Bar");
            bar->AddComponent<engine::RectTransform>().size = {1000, 100};
            bar->AddComponent<engine::Image>().color = {0.2f, 0.3f, 0.4f, 1};
            content::BleedIntoBand(*bar, true);
            band = bar->transform.Find("TopBand");
        });
    }
    static GameObject& Canvas(engine::Scene& s, const char* name, engine::Vec2 reference) {
        GameObject& c = s.CreateObject(name);
        c.AddComponent<engine::Canvas>().referenceResolution = reference;
        c.AddComponent<engine::RectTransform>().size = reference;
        return c;
    }
    static GameObject& Layer(GameObject& canvas, const char* name) {
        GameObject& o = canvas.AddChild(name);
        o.AddComponent<engine::RectTransform>().stretch = true;
        o.AddComponent<content::SafeAreaLayer>();
        return o;
    }
    static float Top(GameObject* o) { return o->GetComponent<engine::RectTransform>()->insetTop; }
    static float Bottom(GameObject* o) { return o->GetComponent<engine::RectTransform>()->insetBottom; }
    void Frame() { engine::HeadlessDriver(eng).RunFrames(1); }
};

// A change of the safe area or the screen shows on the frame it happens, in the layer and in the
// band above the bar; a frame that changes nothing leaves both as they were.
TEST(SafeArea, FollowsTheSafeAreaAndTheScreenOnTheFrameTheyChange) {
    Screen t;
    t.Frame();
    EXPECT_EQ(Screen::Top(t.layer), 0);
    struct Case {
        engine::Vec2 screen;
        float top, bottom;
        float insetTop, insetBottom;  // canvas units
    };
    for (const Case& c : {Case{{1080, 1920}, 80, 40, 80, 40}, Case{{2160, 3840}, 80, 40, 40, 20},
                          Case{{2160, 3840}, 0, 60, 0, 30}, Case{{1080, 1920}, 0, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.screen.x << " " << c.top << " " << c.bottom);
        t.eng.screenSize = c.screen;
        t.eng.safeArea = {c.top, c.bottom};
        t.Frame();
        EXPECT_FLOAT_EQ(Screen::Top(t.layer), c.insetTop);
        EXPECT_FLOAT_EQ(Screen::Bottom(t.layer), c.insetBottom);
        EXPECT_FLOAT_EQ(t.band->GetComponent<engine::RectTransform>()->size.y, c.insetTop);
        t.Frame();
        EXPECT_FLOAT_EQ(Screen::Top(t.layer), c.insetTop) << "a still frame keeps the layout";
    }
}

// A layer is laid out only when the layout changes: one hidden meanwhile catches up as soon as it
// is shown again.
TEST(SafeArea, AHiddenLayerTakesTheSafeAreaWhenShownAgain) {
    Screen t;
    t.Frame();
    t.otherLayer->SetActive(false);
    t.eng.safeArea = {80, 40};
    t.Frame();
    EXPECT_FLOAT_EQ(Screen::Top(t.layer), 80);
    EXPECT_FLOAT_EQ(Screen::Top(t.otherLayer), 0) << "hidden through the change";
    t.otherLayer->SetActive(true);
    EXPECT_FLOAT_EQ(Screen::Top(t.otherLayer), 80) << "as soon as it is shown";
    EXPECT_FLOAT_EQ(Screen::Bottom(t.otherLayer), 40);
}

// The layer keeps the canvas it found, and the band the bar and layer it found: moved under
// another canvas, the layer takes that canvas's scale; the bar moved onto a layer with another
// band takes that band, and the band follows its bar's width and colour.
TEST(SafeArea, LooksAgainWhenALayerOrABarIsMoved) {
    Screen t;
    t.eng.safeArea = {80, 40};
    t.Frame();
    ASSERT_FLOAT_EQ(Screen::Top(t.layer), 80);

    t.layer->transform.SetParent(t.small, false);
    t.Frame();
    EXPECT_FLOAT_EQ(Screen::Top(t.layer), 40) << "the small canvas is drawn twice its size";
    EXPECT_FLOAT_EQ(t.band->GetComponent<engine::RectTransform>()->size.y, 40);

    t.bar->transform.SetParent(t.otherLayer, false);
    t.Frame();
    EXPECT_FLOAT_EQ(t.band->GetComponent<engine::RectTransform>()->size.y, 80) << "the other layer's band";

    t.bar->GetComponent<engine::RectTransform>()->size.x = 600;
    t.bar->GetComponent<engine::Image>()->color = {0.9f, 0.1f, 0.1f, 1};
    t.Frame();
    EXPECT_FLOAT_EQ(t.band->GetComponent<engine::RectTransform>()->size.x, 600);
    EXPECT_EQ(t.band->GetComponent<engine::Image>()->color, (engine::Color{0.9f, 0.1f, 0.1f, 1}));
}

}  // namespace
