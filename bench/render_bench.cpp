// One rendered frame of a crowded lane: the infinite scene with 50 enemies of all eight kinds
// walking in (box models posed by their walk state, each with its health bar), the backdrop, the
// player and the run screen's HUD, drawn at a phone's 1080 x 1920 by SDL's software renderer into
// memory.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/SceneRenderer.h"
#include "content/HeadlessRunner.h"
#include "content/Templates.h"
#include "engine/engine.h"

namespace {

struct SoftwareTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SoftwareTarget(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~SoftwareTarget() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

// The crowded lane, drawn over and over. With `movingCamera` the camera sways a hair every frame,
// so nothing of the backdrop can be reused from the frame before (the game's cameras stand
// still; this is what a frame costs when one does not).
void RenderCrowd(benchmark::State& state, bool movingCamera) {
    const int enemies = static_cast<int>(state.range(0));
    SoftwareTarget target(1080, 1920);
    if (!target.renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "wavetap-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("no scratch folder");
        return;
    }
    {
        engine::Engine eng;
        eng.screenSize = {1080, 1920};
        content::SetUpGameEngine(eng, dir, 7);
        engine::Scene& scene = *eng.LoadSceneNow("InfiniteScene");
        for (int i = 0; i < 10; ++i) eng.Tick(1.0f / 60.0f);
        // The crowd, spread over the lane in front of the player.
        for (int i = 0; i < enemies; ++i) {
            float x = -2.4f + 4.8f * static_cast<float>(i % 10) / 9.0f;
            float z = -9.0f + 1.2f * static_cast<float>(i / 10);
            scene.Instantiate(content::EnemyTemplate(1 + i % 8), {x, 0, z}, engine::Quat::Identity());
        }
        // A few frames so the walkers are under way and every text picture is cached.
        for (int i = 0; i < 5; ++i) eng.Tick(1.0f / 60.0f);

        app::SceneRenderer renderer(target.renderer);
        engine::Transform* camera = scene.mainCamera() ? &scene.mainCamera()->transform() : nullptr;
        const engine::Vec3 rest = camera ? camera->localPosition : engine::Vec3{};
        size_t models = 0, polygons = 0, frame = 0;
        for (auto _ : state) {
            if (movingCamera && camera)
                camera->localPosition = rest + engine::Vec3{0.001f * static_cast<float>(++frame % 2), 0, 0};
            renderer.Render(scene);
            models = renderer.stats().models;
            polygons = renderer.stats().worldPolygons;
        }
        // Models actually drawn and world polygons, to show the crowd was on screen, not culled.
        state.counters["models"] = static_cast<double>(models);
        state.counters["polygons"] = static_cast<double>(polygons);
    }
    std::filesystem::remove_all(dir);
}

void BM_RenderFrame(benchmark::State& state) {
    RenderCrowd(state, false);
}
void BM_RenderFrameMovingCamera(benchmark::State& state) {
    RenderCrowd(state, true);
}
BENCHMARK(BM_RenderFrame)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameMovingCamera)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
