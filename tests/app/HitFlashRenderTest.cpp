// The red flash of a hit, as drawn: it tints the world and leaves the HUD's and the menu bar's
// buttons as they were; with "Reduce flashing" it tints the world less.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "AppTestSupport.h"
#include "app/GameSetup.h"
#include "app/SceneRenderer.h"
#include "bench/CrowdScene.h"
#include "content/ScreenTour.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "game/effects/DamageFlash.h"
#include "game/frontend/ComfortSettings.h"

namespace {

// Compares pixels of the same scene rendered before and after a DamageFlash, at a spot in the
// world and on two buttons. MiddleOf finds where a button lies, PixelAt reads the colour there off
// the software target, and Gap turns two readings into one number. Each pass builds a new engine,
// brings it to the tour's "run" stop and keeps its world tint, so both must finish before the
// tints are compared.
uint32_t PixelAt(SDL_Surface* s, engine::Vec2 enginePixel) {
    // Engine pixels count up from the screen's foot; the surface's rows go down from its top.
    const int x = static_cast<int>(enginePixel.x), y = s->h - 1 - static_cast<int>(enginePixel.y);
    // The pitch counts bytes and may include padding, so the row is found through a byte pointer
    // before the cast to 32-bit pixels.
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
}

int Gap(uint32_t a, uint32_t b) {
    int gap = 0;
    // The top byte is left out: 0xFF102030 against 0x00142030 gives 4.
    for (int shift = 0; shift < 24; shift += 8)
        gap = std::max(
            gap, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return gap;
}

engine::Vec2 MiddleOf(engine::Engine& e, const char* name) {
    engine::GameObject* o = e.activeScene()->FindByName(name);
    auto* rt = o->GetComponent<engine::RectTransform>();
    auto r = rt->RectInCanvas();
    return rt->canvas()->CanvasToScreen((r.min + r.max) * 0.5f, e.screenSize);
}

}  // namespace

TEST(HitFlash, TintsTheWorldNotTheButtons) {
    const content::TourStop* run = nullptr;
    for (const content::TourStop& t : content::ScreenTour())
        if (t.name == "run") run = &t;
    ASSERT_NE(run, nullptr);
    int worldTint[2] = {0, 0};
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced" : "as authored");
        apptest::ScratchDir dir("flash");
        engine::Engine e;
        app::SetUpGame(e, dir.path(), 1);
        e.screenSize = {540, 960};
        ASSERT_EQ(run->reach(e), "");
        comfort::SetReduceFlashing(e, reduce);
        content::RunFrames(e, 0.05f);
        crowd::SoftwareTarget target(540, 960);
        ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
        app::SceneRenderer renderer(target.renderer);

        const engine::Vec2 world{270, 560}, shop = MiddleOf(e, "Shop"), pause = MiddleOf(e, "PauseButton");
        renderer.Render(*e.activeScene());
        const uint32_t before[3] = {PixelAt(target.surface, world), PixelAt(target.surface, shop),
                                    PixelAt(target.surface, pause)};
        // No frame runs between the two renders, so movement in the scene cannot add to the gaps.
        e.activeScene()->FindFirst<DamageFlash>()->Flash();  // the flash is on at once
        renderer.Render(*e.activeScene());
        worldTint[reduce] = Gap(before[0], PixelAt(target.surface, world));
        EXPECT_GT(worldTint[reduce], 10) << "the world flashes";
        EXPECT_LE(Gap(before[1], PixelAt(target.surface, shop)), 1) << "the menu bar's Shop button does not";
        EXPECT_LE(Gap(before[2], PixelAt(target.surface, pause)), 1) << "nor the HUD's pause button";
    }
    // With an authored tint of 60, the reduced one may be 29 at most.
    EXPECT_LT(worldTint[1] * 2, worldTint[0]) << "less flashing is much fainter";
}
