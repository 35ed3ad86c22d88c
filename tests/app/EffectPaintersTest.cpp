// Each effect is drawn by the painter of its name: the ones we have pictures for, and a soft glow
// for any other; the short-lived ones fade out on their own clock while a gate, a blood splat on
// the ground and an unknown glow stay.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/SceneRenderer.h"
#include "bench/CrowdScene.h"
#include "engine/engine.h"
#include "engine/render.h"

namespace {

using app::RenderPath;
using engine::Vec3;

constexpr int kW = 360, kH = 640;

// A camera over a plain lane and, unless `effect` is empty, one effect standing in front of it.
struct Stage {
    engine::Engine eng;
    engine::Scene* scene = nullptr;
    explicit Stage(const std::string& effect) {
        eng.screenSize = {kW, kH};
        scene = &eng.LoadSceneNow("Lane", 0, [&](engine::Scene& s) {
            engine::GameObject& cam = s.CreateObject("Main Camera");
            cam.transform.localPosition = {0, 3.0f, 6.0f};
            cam.transform.localRotation = engine::Quat::LookRotation(Vec3{0, -1.5f, -6.0f});
            cam.AddComponent<engine::Camera>();
            s.CreateObject("Ground").AddComponent<engine::Backdrop>();
            if (effect.empty()) return;
            engine::GameObject& o = s.CreateObject("Effect");
            o.transform.localPosition = {0, 1.0f, 0};
            auto& fx = o.AddComponent<engine::VisualEffect>();
            fx.effect = effect;
            fx.size = 1.2f;
            fx.SetVector4("_Color", {0.9f, 0.1f, 0.8f, 1});
        });
    }
};

std::vector<uint32_t> Pixels(const SDL_Surface* s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    return out;
}

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return n;
}

TEST(EffectPainters, EachEffectIsDrawnByItsPainterAndFadesOnItsOwnClock) {
    const struct {
        std::string effect;
        bool stays;  // still seen two thirds of a second after it appeared
    } cases[] = {
        {"gate", true}, {"blood", true}, {"hit", false}, {"tapring", false}, {"sparkle", true},
    };
    for (RenderPath path : {RenderPath::Software, RenderPath::Accelerated}) {
        crowd::SoftwareTarget target(kW, kH);
        ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
        std::vector<uint32_t> lane;
        {
            Stage empty("");
            app::SceneRenderer renderer(target.renderer, path);
            renderer.Render(*empty.scene);
            lane = Pixels(target.surface);
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.effect + " drawn " + app::RenderPathName(path));
            Stage stage(c.effect);
            app::SceneRenderer renderer(target.renderer, path);
            renderer.Render(*stage.scene);
            EXPECT_GT(Differing(Pixels(target.surface), lane), 100u) << "seen when it appears";
            for (int i = 0; i < 40; ++i) {
                stage.eng.Tick(1.0f / 60.0f);
                renderer.Render(*stage.scene);
            }
            const size_t later = Differing(Pixels(target.surface), lane);
            if (c.stays)
                EXPECT_GT(later, 100u) << "still seen two thirds of a second on";
            else
                EXPECT_EQ(later, 0u) << "gone two thirds of a second on";
        }
    }
}

}  // namespace
