// The renderer's two ways of drawing a frame: with the software renderer's tricks (slab cutting,
// painted tiles, kept pictures) and in big batches for an accelerated renderer. Both run here on
// SDL's software renderer, so the pictures can be compared pixel by pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/DrawCalls.h"
#include "app/FrameRate.h"
#include "app/RendererChoice.h"
#include "app/SceneRenderer.h"
#include "app/Screenshot.h"
#include "bench/CrowdScene.h"

namespace {

using app::RenderPath;

struct Frame {
    std::vector<uint32_t> pixels;
    size_t drawCalls = 0, models = 0;
};

// The crowd of `enemies` drawn twice the given way (the second frame may reuse what the first
// kept), as the second frame's pixels.
Frame DrawCrowd(int enemies, RenderPath path) {
    Frame f;
    crowd::SoftwareTarget target(1080, 1920);
    crowd::CrowdScene crowd(enemies);
    if (!target.renderer || !crowd.scene()) return f;
    app::SceneRenderer renderer(target.renderer, path);
    EXPECT_EQ(renderer.path(), path);
    renderer.Render(*crowd.scene());
    renderer.Render(*crowd.scene());
    f.drawCalls = renderer.stats().drawCalls;
    f.models = renderer.stats().models;
    if (const char* dir = std::getenv("WAVETAP_RENDER_PATH_FRAMES")) {
        std::string why;
        app::SaveScreenshot(
            target.renderer,
            std::string(dir) + "/crowd" + std::to_string(enemies) + "-" + app::RenderPathName(path) + ".png",
            &why);
    }
    SDL_Surface* s = target.surface;
    f.pixels.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        std::copy(row, row + s->w, f.pixels.begin() + static_cast<std::ptrdiff_t>(y) * s->w);
    }
    return f;
}

int ChannelGap(uint32_t a, uint32_t b) {
    int gap = 0;
    for (int shift = 0; shift < 24; shift += 8)
        gap = std::max(
            gap, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return gap;
}

// Share of pixels whose colours differ by more than `tolerance` in some channel.
double ShareApart(const Frame& a, const Frame& b, int tolerance) {
    if (a.pixels.empty() || a.pixels.size() != b.pixels.size()) return 1;
    size_t apart = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) apart += ChannelGap(a.pixels[i], b.pixels[i]) > tolerance;
    return static_cast<double>(apart) / static_cast<double>(a.pixels.size());
}

// Graphics drivers that draw on the processor, by the names they give, and some that do not.
TEST(RenderPath, DriversThatDrawOnTheProcessorAreKnownByName) {
    struct Case {
        const char* name;
        bool processor;
    };
    for (Case c :
         {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
          Case{"Google SwiftShader", true},
          Case{"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)",
               true},
          Case{"Mesa X11 Software Rasterizer", true}, Case{"LLVMPIPE", true},
          Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
          Case{"NVIDIA GeForce RTX 3060/PCIe/SSE2", false}, Case{"AMD Radeon RX 6600 (radeonsi)", false},
          Case{"", false}}) {
        EXPECT_EQ(app::IsProcessorRasterizer(c.name), c.processor) << c.name;
    }
}

// The frames of each whole second, their median and the slowest: what --frame-rate prints.
TEST(RenderPath, FrameRateIsCountedSecondBySecond) {
    struct Case {
        std::vector<double> times;
        std::vector<int> perSecond;
        double median;
        int slowest;
    };
    auto steady = [](double fps, double seconds, double from = 0) {
        std::vector<double> t;
        for (int i = 0; i <= static_cast<int>(fps * seconds); ++i) t.push_back(from + i / fps);
        return t;
    };
    std::vector<double> uneven = steady(60, 2);
    for (double t : steady(30, 1, 2.0 + 1.0 / 30)) uneven.push_back(t);
    for (const Case& c :
         {Case{{}, {}, 0, 0}, Case{{5.0}, {}, 0, 0}, Case{steady(60, 3, 100), {60, 60, 60}, 60, 60},
          Case{uneven, {60, 60, 30}, 60, 30}, Case{{0, 0.5, 1.5, 2.5, 3.25, 4.0}, {2, 1, 1, 1}, 1, 1}}) {
        app::FrameRateMeter m;
        for (double t : c.times) m.Frame(t);
        SCOPED_TRACE(m.Summary());
        EXPECT_EQ(m.PerSecond(), c.perSecond);
        EXPECT_DOUBLE_EQ(m.Median(), c.median);
        EXPECT_EQ(m.Slowest(), c.slowest);
    }
}

TEST(RenderPath, SdlSoftwareRendererIsFoundOnce) {
    crowd::SoftwareTarget target(64, 64);
    ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
    EXPECT_EQ(app::DetectRenderPath(target.renderer), RenderPath::Software);
    EXPECT_EQ(app::DetectRenderPath(nullptr), RenderPath::Accelerated);
    app::SceneRenderer detected(target.renderer);
    EXPECT_EQ(detected.path(), RenderPath::Software);
    app::SceneRenderer chosen(target.renderer, RenderPath::Accelerated);
    EXPECT_EQ(chosen.path(), RenderPath::Accelerated);
}

// The benchmark's crowd: the software tricks change how the frame is drawn, not what it shows.
// Cut shapes are widened to whole pixels and the ground's tiles meet a pixel apart, so edges may
// differ a little; whole faces must not.
TEST(RenderPath, CrowdLooksTheSameWithAndWithoutTheSoftwareTricks) {
    const Frame software = DrawCrowd(50, RenderPath::Software);
    const Frame accelerated = DrawCrowd(50, RenderPath::Accelerated);
    const Frame emptyLane = DrawCrowd(0, RenderPath::Software);
    ASSERT_FALSE(software.pixels.empty());
    ASSERT_GE(software.models, 50u);
    ASSERT_EQ(accelerated.models, software.models);
    // The crowd is on the screen: a good part of the frame is not the empty lane.
    EXPECT_GT(ShareApart(software, emptyLane, 24), 0.05);
    EXPECT_GT(ShareApart(accelerated, emptyLane, 24), 0.05);
    // And both ways show it alike: what differs is a pixel along slanted edges (a single enemy's
    // face drawn or left out wrongly would be some thousands).
    EXPECT_LT(ShareApart(software, accelerated, 24), 0.001);
    EXPECT_LT(ShareApart(software, accelerated, 4), 0.002);
}

// On an accelerated renderer every call costs: the crowd's frame is drawn in a few batches.
TEST(RenderPath, AcceleratedCrowdFrameTakesFewDrawCalls) {
    const Frame accelerated = DrawCrowd(50, RenderPath::Accelerated);
    ASSERT_GE(accelerated.models, 50u);
    EXPECT_GT(accelerated.drawCalls, 0u);
    EXPECT_LE(accelerated.drawCalls, 100u);
}

}  // namespace
