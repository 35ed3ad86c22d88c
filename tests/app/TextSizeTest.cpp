// Every label on every screen a player can reach is readable on a phone: written at 12 sp or more,
// never shrunk below it to fit, and fitting its box at the size it is drawn, on a 16:9 phone and
// on tall ones. Laid out by the window's own text renderer with its fonts.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/DrawCalls.h"
#include "app/GameSetup.h"
#include "app/TextRenderer.h"
#include "bench/CrowdScene.h"
#include "content/ScreenTour.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace {

using engine::GameObject;

constexpr float kUnitsPerSp = 3;  // the canvas spans a 360-dp phone in 1080 units
constexpr float kLeastSp = 12;

std::string PathOf(const GameObject& o) {
    std::string p = o.name;
    for (const GameObject* q = o.transform.parent(); q; q = q->transform.parent()) p = q->name + "/" + p;
    return p;
}

// What is wrong with the shown labels of the scene's screen canvases, one line each.
std::vector<std::string> SmallOrSpilling(engine::Scene& scene, engine::Vec2 screen, app::TextRenderer& text) {
    std::vector<std::string> faults;
    for (engine::Canvas* canvas : engine::ui::ScreenCanvases(scene)) {
        canvas->FitTo(screen);
        const float scale = canvas->ScaleFactor(screen);
        for (auto* t : scene.FindAll<engine::Text>()) {
            GameObject& o = t->gameObject();
            auto* rt = o.GetComponent<engine::RectTransform>();
            if (!rt || rt->canvas() != canvas || !o.activeInHierarchy() || !t->enabled() || t->text.empty())
                continue;
            if (engine::ui::EffectiveAlpha(o) <= 0.002f || t->color.a <= 0.01f) continue;
            auto r = rt->RectInCanvas();
            const float sp = t->fontSize * std::fabs(r.scale.y) / kUnitsPerSp;
            const float px = t->fontSize * std::fabs(r.scale.y) * scale;
            const float w = (r.max.x - r.min.x) * scale, h = (r.max.y - r.min.y) * scale;
            const auto& l =
                text.LayoutText(t->text, t->richText, t->bold, px, w, h, canvas->minFontSize * scale);
            const float drawnSp = l.px / scale / kUnitsPerSp;
            std::ostringstream line;
            line << PathOf(o) << " \"" << t->text << "\": ";
            if (sp + 1e-3f < kLeastSp)
                faults.push_back(line.str() + "written at " + std::to_string(sp) + " sp");
            else if (drawnSp + 1e-3f < kLeastSp)
                faults.push_back(line.str() + "shrunk to " + std::to_string(drawnSp) + " sp");
            else if (l.width > w * 1.02f + 1 || l.height > h * 1.08f + 1)
                faults.push_back(line.str() + "spills out of its box at " + std::to_string(drawnSp) + " sp");
        }
    }
    return faults;
}

}  // namespace

TEST(TextSizes, EveryShownLabelIsReadableAndFits) {
    crowd::SoftwareTarget target(64, 64);
    ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
    app::DrawCalls calls(target.renderer);
    app::TextRenderer text(calls, app::RenderPath::Software);
    ASSERT_TRUE(text.ready()) << "no font";
    for (engine::Vec2 screen :
         {engine::Vec2{540, 1170}, engine::Vec2{1080, 1920}, engine::Vec2{1440, 3200}}) {
        for (const content::TourStop& stop : content::ScreenTour()) {
            const std::string at =
                stop.name + " at " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
            apptest::ScratchDir dir("text");
            engine::Engine e;
            app::SetUpGame(e, dir.path(), 1);
            e.screenSize = screen;
            ASSERT_EQ(stop.reach(e), "") << at;
            std::vector<std::string> faults = SmallOrSpilling(*e.activeScene(), screen, text);
            std::string all;
            for (const std::string& f : faults) all += "\n  " + f;
            EXPECT_TRUE(faults.empty()) << at << ":" << all;
        }
    }
}

// A question too long for one line breaks into even lines: its last word never stands alone,
// and it still takes no more lines than it must.
TEST(TextSizes, WrappedLinesAreEvenNotAWordAlone) {
    crowd::SoftwareTarget target(64, 64);
    ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
    app::DrawCalls calls(target.renderer);
    app::TextRenderer text(calls, app::RenderPath::Software);
    ASSERT_TRUE(text.ready()) << "no font";
    const float px = 40;
    for (const char* question : {"Resurrect a Dark Knight for 84 xp?", "Buy back a Statue for 1200 xp?",
                                 "Start a new game? Your saved game will be wiped."}) {
        SCOPED_TRACE(question);
        std::string s = question;
        // Just too narrow for the last word: a greedy wrap would leave it alone.
        const float width = text.MeasureWidth(s.substr(0, s.rfind(' ')), false, px) + 2;
        const auto& l = text.LayoutText(s, false, false, px, width, 1000);
        ASSERT_EQ(l.lines.size(), 2u);
        EXPECT_NEAR(l.px, px, 1e-3f) << "not shrunk";
        for (const auto& line : l.lines) {
            std::string words;
            for (const auto& p : line.pieces) words += p.text;
            while (!words.empty() && words.back() == ' ') words.pop_back();
            EXPECT_NE(words.find(' '), std::string::npos) << "a word alone: \"" << words << "\"";
            EXPECT_LE(line.width, width + 1);
        }
    }
}
