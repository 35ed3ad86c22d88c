// Every button, toggle and slider is big enough for a fingertip (48 dp, the canvas being 360 dp
// across) in every scene, both where it takes a touch and in what a finger sees of it, and on every screen a
// player can reach the ones that can be touched stand clear of each other, inside the screen and out of its
// rounded corners, on a 16:9 phone and on tall ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "content/HeadlessRunner.h"
#include "content/PanelRules.h"
#include "content/ScreenTour.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace {

using engine::GameObject;
using engine::Vec2;

constexpr float kFingertip = 48 * 3;  // canvas units: 1080 across a 360-dp phone
// How far in from each corner a phone's screen is rounded off, in canvas units.
constexpr float kCornerRadius = 40 * 3;

struct Screen {
    const char* name;
    Vec2 size;
};
// A 16:9 phone, a 19.5:9 one and a 20:9 one with a finer screen.
const Screen kScreens[] = {
    {"1080x1920", {1080, 1920}}, {"1080x2340", {1080, 2340}}, {"1440x3200", {1440, 3200}}};

struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& tag) {
        path = std::filesystem::temp_directory_path() /
               ("wavetap-taps-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

std::string PathOf(const GameObject& o) {
    std::string p = o.name;
    for (const GameObject* q = o.transform.parent(); q; q = q->transform.parent()) p = q->name + "/" + p;
    return p;
}

// The control a finger works: buttons, toggles and the sliders a player drags (a slider that only
// shows a value is no control).
engine::Selectable* ControlOf(const GameObject& o) {
    if (auto* b = o.GetComponent<engine::Button>(); b && b->enabled()) return b;
    if (auto* t = o.GetComponent<engine::Toggle>(); t && t->enabled()) return t;
    if (auto* s = o.GetComponent<engine::Slider>(); s && s->enabled() && s->interactable) return s;
    return nullptr;
}

engine::RectTransform::CanvasRect RectOf(const GameObject& o) {
    return o.GetComponent<engine::RectTransform>()->RectInCanvas();
}

// The control that takes a touch landing on `hit`: the nearest one at or above it.
const GameObject* HandlerOf(const GameObject* hit) {
    for (const GameObject* o = hit; o; o = o->transform.parent())
        for (auto* s : o->GetComponents<engine::Selectable>())
            if (s->enabled()) return o;
    return nullptr;
}

std::string Lines(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += "\n  " + s;
    return out;
}

// The controls of the scene smaller than a fingertip either way, one line each: both the area a
// touch hits and the part of it a finger sees (a toggle's check box, not its caption).
std::vector<std::string> SmallControls(const engine::Scene& scene, int* controls) {
    std::vector<std::string> small;
    for (const auto& o : scene.objects()) {
        auto* rt = o->GetComponent<engine::RectTransform>();
        engine::Canvas* canvas = rt ? rt->canvas() : nullptr;
        if (!canvas || canvas->worldSpace || !ControlOf(*o)) continue;
        ++*controls;
        const std::pair<const char*, engine::RectTransform::CanvasRect> areas[] = {
            {"hit", rt->RectInCanvas()}, {"seen", engine::ui::VisibleRect(*o)}};
        for (const auto& [what, r] : areas) {
            Vec2 extent = r.max - r.min;
            if (extent.x + 0.01f < kFingertip || extent.y + 0.01f < kFingertip) {
                std::ostringstream line;
                line << scene.name() << ": " << PathOf(*o) << " is " << extent.x / 3 << " x " << extent.y / 3
                     << " dp (" << what << ")";
                small.push_back(line.str());
            }
        }
    }
    return small;
}

TEST(TapTargets, EveryControlInEverySceneIsAFingertipWideAndTall) {
    for (const Screen& screen : kScreens) {
        TempDir dir(std::string("sizes-") + screen.name);
        engine::Engine e;
        content::SetUpGameEngine(e, dir.path.string(), 1);
        e.screenSize = screen.size;
        std::vector<std::string> small;
        int controls = 0;
        for (const engine::SceneInfo& info : e.Scenes()) {
            ASSERT_NE(e.LoadSceneNow(info.name), nullptr) << info.name;
            content::RunFrames(e, 0.2f);  // rows and other parts made when the scene starts
            for (std::string& line : SmallControls(*e.activeScene(), &controls))
                small.push_back(std::move(line));
        }
        EXPECT_GT(controls, 0) << screen.name;
        EXPECT_TRUE(small.empty()) << screen.name << ": controls under 48 dp:" << Lines(small);
    }
}

// The controls a finger can reach on a screen, and what is wrong with any of them.
struct Reach {
    std::vector<const GameObject*> controls;
    std::vector<std::string> faults;
};

Reach Examine(engine::Engine& e, Vec2 screen) {
    Reach out;
    engine::Scene& s = *e.activeScene();
    for (const auto& o : s.objects()) {
        engine::Selectable* control = ControlOf(*o);
        auto* rt = o->GetComponent<engine::RectTransform>();
        engine::Canvas* canvas = rt ? rt->canvas() : nullptr;
        if (!control || !canvas || canvas->worldSpace || !o->activeInHierarchy()) continue;
        if (!control->IsInteractable() || engine::ui::EffectiveAlpha(*o) < 0.5f) continue;
        // A fingertip anywhere on it must land on it: a grid of touches over the whole rectangle.
        auto r = rt->RectInCanvas();
        int mine = 0, total = 0;
        std::string coveredBy;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                Vec2 p{r.min.x + (r.max.x - r.min.x) * (0.05f + 0.225f * static_cast<float>(i)),
                       r.min.y + (r.max.y - r.min.y) * (0.05f + 0.225f * static_cast<float>(j))};
                const GameObject* hit = engine::ui::HitTest(s, canvas->CanvasToScreen(p, screen), screen);
                const GameObject* got = HandlerOf(hit);
                ++total;
                if (got == o.get())
                    ++mine;
                else if (coveredBy.empty())
                    coveredBy = got ? PathOf(*got) : hit ? PathOf(*hit) : std::string("nothing");
            }
        if (mine == 0) continue;  // wholly under a panel: out of reach, as meant
        out.controls.push_back(o.get());
        if (mine < total) out.faults.push_back(PathOf(*o) + " is partly covered by " + coveredBy);
        Vec2 half = canvas->size() * 0.5f;
        if (r.min.x < -half.x - 0.01f || r.max.x > half.x + 0.01f || r.min.y < -half.y - 0.01f ||
            r.max.y > half.y + 0.01f) {
            out.faults.push_back(PathOf(*o) + " runs off the screen");
            continue;
        }
        // Each corner of the screen is rounded off: the control's nearest corner must be inside.
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                Vec2 corner{sx > 0 ? r.max.x : r.min.x, sy > 0 ? r.max.y : r.min.y};
                Vec2 centre{sx * (half.x - kCornerRadius), sy * (half.y - kCornerRadius)};
                bool inCornerSquare = std::fabs(corner.x) > half.x - kCornerRadius &&
                                      std::fabs(corner.y) > half.y - kCornerRadius;
                if (inCornerSquare && std::hypot(corner.x - centre.x, corner.y - centre.y) > kCornerRadius)
                    out.faults.push_back(PathOf(*o) + " reaches into a rounded corner");
            }
    }
    for (size_t a = 0; a < out.controls.size(); ++a)
        for (size_t b = a + 1; b < out.controls.size(); ++b) {
            auto ra = RectOf(*out.controls[a]), rb = RectOf(*out.controls[b]);
            float w = std::min(ra.max.x, rb.max.x) - std::max(ra.min.x, rb.min.x);
            float h = std::min(ra.max.y, rb.max.y) - std::max(ra.min.y, rb.min.y);
            if (w > 0.01f && h > 0.01f)
                out.faults.push_back(PathOf(*out.controls[a]) + " overlaps " + PathOf(*out.controls[b]));
        }
    return out;
}

TEST(TapTargets, OnEveryScreenTheReachableControlsStandApartInsideTheScreen) {
    for (const Screen& screen : kScreens) {
        for (const content::TourStop& stop : content::ScreenTour()) {
            TempDir dir(std::string("reach-") + stop.name);
            engine::Engine e;
            content::SetUpGameEngine(e, dir.path.string(), 1);
            e.screenSize = screen.size;
            std::string why = stop.reach(e);
            ASSERT_EQ(why, "") << stop.name << " at " << screen.name;
            Reach r = Examine(e, screen.size);
            // A screen just come up under the finger offers its buttons a moment later.
            bool waiting = false;
            e.activeScene()->ForEach<content::InputGuard>([&](content::InputGuard* g) {
                waiting = waiting || (g->gameObject().activeInHierarchy() && !g->Ready());
            });
            EXPECT_FALSE(r.controls.empty() && !waiting)
                << stop.name << " at " << screen.name << " offers nothing to touch";
            EXPECT_TRUE(r.faults.empty()) << stop.name << " at " << screen.name << ":" << Lines(r.faults);
        }
    }
}

// A phone's status bar and camera cut-out (44 dp) and its gesture bar (16 dp): on the start screen
// and in a run every control and every HUD text stays clear of both bands, though without them the
// pause button and the speaker sit in the top band.
TEST(TapTargets, ControlsAndTheHudKeepClearOfThePhonesBands) {
    for (const Screen& screen : kScreens) {
        for (const char* stopName : {"start-safe-area", "run-safe-area"}) {
            SCOPED_TRACE(std::string(stopName) + " at " + screen.name);
            const content::TourStop* stop = nullptr;
            for (const content::TourStop& t : content::ScreenTour())
                if (t.name == stopName) stop = &t;
            ASSERT_NE(stop, nullptr);
            const float dp = screen.size.x / 360;
            auto pixelsOf = [&](engine::Engine& e, const GameObject& o) {
                auto r = o.GetComponent<engine::RectTransform>()->RectInCanvas();
                engine::Canvas* c = o.GetComponent<engine::RectTransform>()->canvas();
                return std::pair{c->CanvasToScreen(r.min, e.screenSize).y,
                                 c->CanvasToScreen(r.max, e.screenSize).y};
            };
            // Without the bands: the top-edge button is in the band's place.
            {
                TempDir dir(std::string("bandless-") + screen.name);
                engine::Engine e;
                content::SetUpGameEngine(e, dir.path.string(), 1);
                e.screenSize = screen.size;
                ASSERT_EQ(stop->reach(e), "");
                e.safeArea = {};
                content::RunFrames(e, 0.1f);
                const char* corner = std::string(stopName) == "run-safe-area" ? "PauseButton" : "SoundButton";
                auto [low, high] = pixelsOf(e, *e.activeScene()->FindByName(corner));
                EXPECT_GT(high, screen.size.y - 44 * dp) << corner << " reaches into the band's place";
            }
            TempDir dir(std::string("bands-") + screen.name);
            engine::Engine e;
            content::SetUpGameEngine(e, dir.path.string(), 1);
            e.screenSize = screen.size;
            ASSERT_EQ(stop->reach(e), "");
            ASSERT_FLOAT_EQ(e.safeArea.top, 44 * dp);
            Reach r = Examine(e, screen.size);
            std::vector<const GameObject*> shown = r.controls;
            for (const auto& o : e.activeScene()->objects())
                if (o->GetComponent<engine::Text>() && o->activeInHierarchy() && o->transform.parent() &&
                    o->transform.parent()->name == "HUD")
                    shown.push_back(o.get());
            ASSERT_FALSE(shown.empty());
            for (const GameObject* o : shown) {
                auto [low, high] = pixelsOf(e, *o);
                EXPECT_LE(high, screen.size.y - e.safeArea.top + 0.5f) << PathOf(*o) << " in the top band";
                EXPECT_GE(low, e.safeArea.bottom - 0.5f) << PathOf(*o) << " in the bottom band";
            }
        }
    }
}

// The checks themselves find what they are for: a small button, one partly under a panel, two that
// overlap, one in a corner, and leave a sound one alone.
TEST(TapTargets, TheChecksCatchSmallCoveredOverlappingAndCornerControls) {
    TempDir dir("self");
    engine::Engine e;
    content::SetUpGameEngine(e, dir.path.string(), 1);
    engine::Scene& s = e.LoadSceneNow("Fixture", 99, [](engine::Scene& sc) {
        GameObject& c = sc.CreateObject("Canvas");
        c.AddComponent<engine::Canvas>();
        c.AddComponent<engine::RectTransform>().size = {1080, 1920};
        auto button = [&](const char* name, Vec2 pos, Vec2 size) {
            GameObject& b = sc.CreateObject(name, &c);
            auto& rt = b.AddComponent<engine::RectTransform>();
            rt.size = size;
            rt.SetAnchoredPosition(pos);
            b.AddComponent<engine::Image>();
            b.AddComponent<engine::Button>();
            return &b;
        };
        button("Apart", {0, 0}, {200, 150});
        button("Under", {0, 400}, {200, 150});
        GameObject& cover = sc.CreateObject("Cover", &c);
        auto& crt = cover.AddComponent<engine::RectTransform>();
        crt.size = {400, 100};
        crt.SetAnchoredPosition({0, 450});
        cover.AddComponent<engine::Image>();
        button("Left", {-200, -400}, {200, 150});
        button("Right", {-50, -400}, {200, 150});
        button("Corner", {540 - 80, 960 - 80}, {160, 160});
        button("Tiny", {300, -700}, {300, 100});
        // A wide toggle row, a fingertip tall, whose check box is smaller than a fingertip.
        GameObject& row = sc.CreateObject("SlimToggle", &c);
        auto& rrt = row.AddComponent<engine::RectTransform>();
        rrt.size = {600, 150};
        rrt.SetAnchoredPosition({0, -200});
        row.AddComponent<engine::Image>();
        row.AddComponent<engine::Toggle>();
    });
    e.screenSize = {1080, 1920};
    e.Tick(1.0f / 60.0f);
    Reach r = Examine(e, e.screenSize);
    std::string all = Lines(r.faults);
    EXPECT_NE(all.find("Canvas/Under is partly covered by Canvas/Cover"), std::string::npos) << all;
    EXPECT_NE(all.find("Canvas/Left overlaps Canvas/Right"), std::string::npos) << all;
    EXPECT_NE(all.find("Canvas/Corner reaches into a rounded corner"), std::string::npos) << all;
    EXPECT_EQ(all.find("Canvas/Apart"), std::string::npos) << all;
    int controls = 0;
    std::vector<std::string> small = SmallControls(s, &controls);
    ASSERT_EQ(small.size(), 3u) << Lines(small);
    EXPECT_EQ(small[0], "Fixture: Canvas/Tiny is 100 x 33.3333 dp (hit)");
    EXPECT_EQ(small[1], "Fixture: Canvas/Tiny is 100 x 33.3333 dp (seen)");
    EXPECT_EQ(small[2], "Fixture: Canvas/SlimToggle is 43 x 43 dp (seen)");
}

}  // namespace
