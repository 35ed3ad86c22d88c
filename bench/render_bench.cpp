// One rendered frame of a crowded lane (see CrowdScene.h) with 50 enemies, drawn both ways the
// renderer knows: with the software renderer's tricks and as it draws for an accelerated
// renderer. Both run on SDL's software renderer into memory; the draw calls a frame issues are a
// property of our own calls and are counted on any renderer. With a display (xvfb-run will do)
// both ways are also drawn in a hidden window by the accelerated renderer SDL picks there.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/SceneRenderer.h"
#include "bench/AllocationCount.h"
#include "bench/CrowdScene.h"

namespace {

// The crowded lane, drawn over and over. With `movingCamera` the camera sways a hair every frame,
// so nothing of the backdrop can be reused from the frame before (the game's cameras stand
// still; this is what a frame costs when one does not).
void DrawCrowd(benchmark::State& state, SDL_Renderer* target, app::RenderPath path, bool movingCamera,
               bool present) {
    const int enemies = static_cast<int>(state.range(0));
    crowd::CrowdScene crowd(enemies);
    engine::Scene* scene = crowd.scene();
    if (!scene) {
        state.SkipWithError("no crowd scene");
        return;
    }
    app::SceneRenderer renderer(target, path);
    // A frame first, so every text picture is cached.
    renderer.Render(*scene);
    engine::Transform* camera = scene->mainCamera() ? &scene->mainCamera()->transform() : nullptr;
    const engine::Vec3 rest = camera ? camera->localPosition : engine::Vec3{};
    size_t models = 0, polygons = 0, drawCalls = 0, frame = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        if (movingCamera && camera)
            camera->localPosition = rest + engine::Vec3{0.001f * static_cast<float>(++frame % 2), 0, 0};
        const uint64_t a0 = alloc_count::ThisThread();
        renderer.Render(*scene);
        allocations += alloc_count::ThisThread() - a0;
        if (present) SDL_RenderPresent(target);
        models = renderer.stats().models;
        polygons = renderer.stats().worldPolygons;
        drawCalls = renderer.stats().drawCalls;
    }
    // Models actually drawn and world polygons, to show the crowd was on screen, not culled; and
    // the geometry, copy, fill and clear calls of the last frame.
    state.counters["models"] = static_cast<double>(models);
    state.counters["polygons"] = static_cast<double>(polygons);
    state.counters["drawCalls"] = static_cast<double>(drawCalls);
    // Heap allocations of our own drawing code (and SDL's) per drawn frame.
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

void RenderCrowd(benchmark::State& state, app::RenderPath path, bool movingCamera) {
    crowd::SoftwareTarget target(1080, 1920);
    if (!target.renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    DrawCrowd(state, target.renderer, path, movingCamera, false);
}

// In a hidden window of a phone's size, by the renderer SDL picks for it; each frame is shown.
void RenderCrowdInWindow(benchmark::State& state, app::RenderPath path) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("wavetap bench", 0, 0, 1080, 1920, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 ||
        app::DetectRenderPath(renderer) != app::RenderPath::Accelerated) {
        state.SkipWithError("no accelerated renderer");
    } else {
        state.SetLabel(std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") + " " +
                       (info.name ? info.name : ""));
        DrawCrowd(state, renderer, path, false, true);
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_RenderFrame(benchmark::State& state) {
    RenderCrowd(state, app::RenderPath::Software, false);
}
void BM_RenderFrameMovingCamera(benchmark::State& state) {
    RenderCrowd(state, app::RenderPath::Software, true);
}
void BM_RenderFrameAccelerated(benchmark::State& state) {
    RenderCrowd(state, app::RenderPath::Accelerated, false);
}
void BM_RenderFrameAcceleratedMovingCamera(benchmark::State& state) {
    RenderCrowd(state, app::RenderPath::Accelerated, true);
}
void BM_RenderFrameInWindow(benchmark::State& state) {
    RenderCrowdInWindow(state, app::RenderPath::Accelerated);
}
void BM_RenderFrameInWindowSoftwareTricks(benchmark::State& state) {
    RenderCrowdInWindow(state, app::RenderPath::Software);
}
BENCHMARK(BM_RenderFrame)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameMovingCamera)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameAccelerated)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameAcceleratedMovingCamera)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameInWindow)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameInWindowSoftwareTricks)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
