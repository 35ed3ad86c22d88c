// One rendered frame of a crowded lane (see CrowdScene.h) with 50 enemies, drawn both ways the
// renderer knows: with the software renderer's tricks and as it draws for an accelerated
// renderer. Both run here on SDL's software renderer; the draw calls a frame issues are a
// property of our own calls and are counted on any renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "app/SceneRenderer.h"
#include "bench/CrowdScene.h"

namespace {

// The crowded lane, drawn over and over. With `movingCamera` the camera sways a hair every frame,
// so nothing of the backdrop can be reused from the frame before (the game's cameras stand
// still; this is what a frame costs when one does not).
void RenderCrowd(benchmark::State& state, app::RenderPath path, bool movingCamera) {
    const int enemies = static_cast<int>(state.range(0));
    crowd::SoftwareTarget target(1080, 1920);
    if (!target.renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    crowd::CrowdScene crowd(enemies);
    engine::Scene* scene = crowd.scene();
    if (!scene) {
        state.SkipWithError("no crowd scene");
        return;
    }
    app::SceneRenderer renderer(target.renderer, path);
    // A frame first, so every text picture is cached.
    renderer.Render(*scene);
    engine::Transform* camera = scene->mainCamera() ? &scene->mainCamera()->transform() : nullptr;
    const engine::Vec3 rest = camera ? camera->localPosition : engine::Vec3{};
    size_t models = 0, polygons = 0, drawCalls = 0, frame = 0;
    for (auto _ : state) {
        if (movingCamera && camera)
            camera->localPosition = rest + engine::Vec3{0.001f * static_cast<float>(++frame % 2), 0, 0};
        renderer.Render(*scene);
        models = renderer.stats().models;
        polygons = renderer.stats().worldPolygons;
        drawCalls = renderer.stats().drawCalls;
    }
    // Models actually drawn and world polygons, to show the crowd was on screen, not culled; and
    // the geometry, copy, fill and clear calls of the last frame.
    state.counters["models"] = static_cast<double>(models);
    state.counters["polygons"] = static_cast<double>(polygons);
    state.counters["drawCalls"] = static_cast<double>(drawCalls);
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
BENCHMARK(BM_RenderFrame)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameMovingCamera)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameAccelerated)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameAcceleratedMovingCamera)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
