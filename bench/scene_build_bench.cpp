// Building and ending the game's scenes, as a gate does twice: the gate scene and, on leaving it,
// the infinite scene, each with its arena and run screen (about 420 objects and 1,000 components).
// BM_SceneBuild times the build alone (the scene before it ends untimed), BM_SceneBuildAndEnd a
// build and the end of the scene before it, as a scene switch in the game does. The counters give
// the objects built and the heap allocations one build makes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/AllocationCount.h"
#include "bench/GameHost.h"
#include "engine/engine.h"
#include "engine/scene.h"

namespace {

const char* const kScenes[] = {"CommonGate", "InfiniteScene"};

void Report(benchmark::State& state, double builds, double objects, double allocations) {
    if (builds == 0) return;
    state.counters["objects_per_build"] = objects / builds;
    state.counters["allocs_per_build"] = allocations / builds;
}

// Builds the gate scene and the infinite scene in turn. endUntimed: the scene before each build is
// ended untimed (for an empty one), so the build alone is measured.
void BuildScenes(benchmark::State& state, bool endUntimed) {
    bench::GameHost host("wavetap-scenes");
    engine::Engine* e = host.engine();
    if (!e || !e->LoadSceneNow("InfiniteScene")) {
        state.SkipWithError("the game's scenes could not be set up");
        return;
    }
    double builds = 0, objects = 0, allocations = 0;
    int next = 0;
    for (auto _ : state) {
        if (endUntimed) {
            state.PauseTiming();
            e->LoadSceneNow("Empty", -1, {});
            state.ResumeTiming();
        }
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

void BM_SceneBuild(benchmark::State& state) {
    BuildScenes(state, true);
}
BENCHMARK(BM_SceneBuild)->Unit(benchmark::kMicrosecond);

void BM_SceneBuildAndEnd(benchmark::State& state) {
    BuildScenes(state, false);
}
BENCHMARK(BM_SceneBuildAndEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
