// The software renderer's tricks keep their promises: a translucent shape cut into slabs still
// covers every pixel exactly once and no more than a pixel beyond its outline, and the painted
// tiles hide only what nearer opaque shapes paint over.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/DrawCalls.h"
#include "app/GeometryBatch.h"
#include "app/SoftwareRaster.h"
#include "bench/CrowdScene.h"

namespace {

using app::RenderPath;

constexpr int kW = 400, kH = 300;

// The red channel of every pixel after drawing `shape` in white at half opacity on black.
std::vector<int> DrawTranslucent(const std::vector<SDL_FPoint>& shape, RenderPath path) {
    crowd::SoftwareTarget target(kW, kH);
    std::vector<int> red;
    if (!target.renderer) return red;
    SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 255);
    SDL_RenderClear(target.renderer);
    app::DrawCalls calls(target.renderer);
    app::GeometryBatch batch(calls, path);
    batch.LonePolygon(shape.data(), static_cast<int>(shape.size()), {255, 255, 255, 128});
    batch.Flush();
    SDL_RenderFlush(target.renderer);
    const SDL_Surface* s = target.surface;
    for (int y = 0; y < kH; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < kW; ++x) red.push_back(static_cast<int>((row[x] >> 16) & 0xFF));
    }
    return red;
}

// How far a pixel's centre lies from the polygon's outline.
float DistanceToOutline(const std::vector<SDL_FPoint>& p, float x, float y) {
    float best = 1e30f;
    for (size_t i = 0; i < p.size(); ++i) {
        SDL_FPoint a = p[i], b = p[(i + 1) % p.size()];
        float dx = b.x - a.x, dy = b.y - a.y;
        float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
    return best;
}

std::vector<SDL_FPoint> Splat(float cx, float cy, float r, int n) {
    std::vector<SDL_FPoint> p;
    for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        p.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r * 0.8f});
    }
    return p;
}

TEST(SoftwareRaster, TranslucentSlabsCoverEveryPixelOnce) {
    const struct {
        std::string name;
        std::vector<SDL_FPoint> shape;
    } cases[] = {
        {"slanted quad", {{40, 40}, {300, 60}, {340, 200}, {80, 180}}},
        {"trapezoid", {{60, 30}, {340, 30}, {390, 270}, {10, 270}}},
        {"splat", Splat(200, 150, 120, 14)},
        {"off the frame's edges", {{-50, 100}, {250, -40}, {450, 150}, {100, 340}}},
        {"fractional corners", {{30.6f, 50.3f}, {360.2f, 40.7f}, {370.9f, 250.4f}, {20.1f, 260.8f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shape is big enough to be cut into upright pieces, not drawn as its triangles.
        app::SlabCut cut;
        EXPECT_TRUE(app::SoftwareRaster::Cut(c.shape.data(), static_cast<int>(c.shape.size()), true, true,
                                             {0, 0, kW, kH}, cut));
        EXPECT_FALSE(cut.fills.empty());

        const std::vector<int> sliced = DrawTranslucent(c.shape, RenderPath::Software);
        const std::vector<int> whole = DrawTranslucent(c.shape, RenderPath::Accelerated);
        if (sliced.size() != static_cast<size_t>(kW * kH) || whole.size() != sliced.size()) {
            ADD_FAILURE() << "no software renderer";
            continue;
        }
        // Blended once everywhere it shows: one shade of grey, never the brighter one of a pixel
        // blended twice.
        std::set<int> shades(sliced.begin(), sliced.end());
        shades.erase(0);
        EXPECT_EQ(shades.size(), 1u) << "shades " << *shades.begin() << " .. " << *shades.rbegin();
        if (!shades.empty()) {
            EXPECT_NEAR(*shades.begin(), 128, 2);
        }
        // Where it shows differs from the exact triangles' pixels only along the outline.
        int covered = 0, strays = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const size_t i = static_cast<size_t>(y * kW + x);
                covered += sliced[i] != 0;
                if ((sliced[i] != 0) != (whole[i] != 0) &&
                    DistanceToOutline(c.shape, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) >
                        1.5f)
                    ++strays;
            }
        }
        EXPECT_GT(covered, 10000);
        EXPECT_EQ(strays, 0);
    }
}

TEST(SoftwareRaster, PaintedTilesHideOnlyWhatIsPaintedOver) {
    const std::vector<SDL_FPoint> wall = {{40, 40}, {360, 50}, {350, 260}, {50, 250}};
    const struct {
        std::string name;
        std::vector<SDL_FPoint> shape;
        bool hidden;
    } cases[] = {
        {"well inside", {{100, 100}, {300, 110}, {200, 200}}, true},
        {"a corner out past the wall's side", {{100, 100}, {300, 110}, {370, 200}}, false},
        {"touching the wall's slanted top", {{100, 44}, {300, 100}, {200, 200}}, false},
        {"beside the wall", {{365, 100}, {395, 100}, {380, 140}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app::PaintedTiles tiles;
        tiles.Reset({0, 0, kW, kH});
        EXPECT_FALSE(tiles.Hides(c.shape.data(), static_cast<int>(c.shape.size()))) << "nothing painted yet";
        tiles.Add(wall.data(), static_cast<int>(wall.size()));
        EXPECT_EQ(tiles.Hides(c.shape.data(), static_cast<int>(c.shape.size())), c.hidden);
    }
}

}  // namespace
