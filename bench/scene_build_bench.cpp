// Building and ending the game's scenes, as a gate does twice: the gate scene and, on leaving it,
// the infinite scene, each with its arena and run screen (about 420 objects and 1,000 components).
// BM_SceneBuild times the build alone (the scene before it ends untimed), BM_SceneBuildAndEnd a
// build and the end of the scene before it, as a scene switch in the game does. The counters give
// the objects built and the heap allocations one build makes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/AllocationCount.h"
#include "content/HeadlessRunner.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace {

// A game engine with the game's scenes registered, its save in a scratch folder removed with it.
class SceneHost {
  public:
    SceneHost() {
        std::string dir = (std::filesystem::temp_directory_path() / "wavetap-scenes-XXXXXX").string();
        if (!mkdtemp(dir.data())) return;
        dir_ = dir;
        previousSink_ = engine::Log::SetSink({});
        engine_ = std::make_unique<engine::Engine>();
        engine_->screenSize = {1080, 1920};
        content::SetUpGameEngine(*engine_, dir_, 1);
    }
    ~SceneHost() {
        engine_.reset();
        engine::Log::SetSink(std::move(previousSink_));
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    SceneHost(const SceneHost&) = delete;
    SceneHost& operator=(const SceneHost&) = delete;

    engine::Engine* engine() const { return engine_.get(); }

  private:
    std::string dir_;
    engine::Log::Sink previousSink_;
    std::unique_ptr<engine::Engine> engine_;
};

const char* const kScenes[] = {"CommonGate", "InfiniteScene"};

void Report(benchmark::State& state, double builds, double objects, double allocations) {
    if (builds == 0) return;
    state.counters["objects_per_build"] = objects / builds;
    state.counters["allocs_per_build"] = allocations / builds;
}

void BM_SceneBuild(benchmark::State& state) {
    SceneHost host;
    engine::Engine* e = host.engine();
    if (!e || !e->LoadSceneNow("InfiniteScene")) {
        state.SkipWithError("the game's scenes could not be set up");
        return;
    }
    double builds = 0, objects = 0, allocations = 0;
    int next = 0;
    for (auto _ : state) {
        // The scene before goes untimed, for an empty one: the build alone is measured.
        state.PauseTiming();
        e->LoadSceneNow("Empty", -1, {});
        state.ResumeTiming();
        const uint64_t a0 = alloc_count::ThisThread();
        engine::Scene* s = e->LoadSceneNow(kScenes[next]);
        allocations += static_cast<double>(alloc_count::ThisThread() - a0);
        next = 1 - next;
        if (!s) {
            state.SkipWithError("a scene could not be built");
            break;
        }
        objects += static_cast<double>(s->objects().size());
        ++builds;
    }
    Report(state, builds, objects, allocations);
}
BENCHMARK(BM_SceneBuild)->Unit(benchmark::kMicrosecond);

void BM_SceneBuildAndEnd(benchmark::State& state) {
    SceneHost host;
    engine::Engine* e = host.engine();
    if (!e || !e->LoadSceneNow("InfiniteScene")) {
        state.SkipWithError("the game's scenes could not be set up");
        return;
    }
    double builds = 0, objects = 0, allocations = 0;
    int next = 0;
    for (auto _ : state) {
        const uint64_t a0 = alloc_count::ThisThread();
        engine::Scene* s = e->LoadSceneNow(kScenes[next]);
        allocations += static_cast<double>(alloc_count::ThisThread() - a0);
        next = 1 - next;
        if (!s) {
            state.SkipWithError("a scene could not be built");
            break;
        }
        objects += static_cast<double>(s->objects().size());
        ++builds;
    }
    Report(state, builds, objects, allocations);
}
BENCHMARK(BM_SceneBuildAndEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
