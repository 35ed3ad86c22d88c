// Ending objects and scenes. BM_SceneEnd times the end of one of the game's scenes (the gate scene or
// the infinite scene, each with its arena and run screen: about 420 objects and 1,000 components),
// as a gate ends two; the build of the next one is not timed. BM_FrameDestroyingAFew times frames of
// the infinite scene in which, as in a fight, an enemy and two hit effects come and the three of the
// frame before go. The counters give the objects ended and the heap allocations a frame makes.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCount.h"
#include "bench/GameHost.h"
#include "content/Templates.h"
#include "engine/engine.h"
#include "engine/scene.h"

namespace {

// Walks `bytes` of memory of its own, so what the scene holds has left the caches, as it has in
// a game that played the scene for minutes before ending it.
void Evict(size_t bytes) {
    static std::vector<char> room;
    room.resize(bytes);
    for (size_t i = 0; i < bytes; i += 64) room[i] = static_cast<char>(room[i] + 1);
    benchmark::DoNotOptimize(room.data());
}

void BM_SceneEnd(benchmark::State& state) {
    bench::GameHost host("wavetap-teardown");
    engine::Engine* e = host.engine();
    const char* const scenes[] = {"CommonGate", "InfiniteScene"};
    double ended = 0, objects = 0;
    int next = 0;
    for (auto _ : state) {
        // The scene is built and played a few frames untimed; its end alone is measured.
        state.PauseTiming();
        engine::Scene* s = e->LoadSceneNow(scenes[next]);
        next = 1 - next;
        if (!s) {
            state.SkipWithError("a scene could not be built");
            break;
        }
        for (int i = 0; i < 3; ++i) e->Tick(1.0f / 60.0f);
        objects += static_cast<double>(s->objects().size());
        if (state.range(0) > 0) Evict(static_cast<size_t>(state.range(0)) << 20);
        state.ResumeTiming();
        e->LoadSceneNow("Empty", -1, {});
        ++ended;
    }
    if (ended > 0) state.counters["objects_per_end"] = objects / ended;
}
BENCHMARK(BM_SceneEnd)->Arg(0)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_FrameDestroyingAFew(benchmark::State& state) {
    bench::GameHost host("wavetap-teardown");
    engine::Engine* e = host.engine();
    engine::Scene* s = e ? e->LoadSceneNow("InfiniteScene") : nullptr;
    if (!s) {
        state.SkipWithError("the infinite scene could not be built");
        return;
    }
    for (int i = 0; i < 10; ++i) e->Tick(1.0f / 60.0f);
    const engine::Template enemy = content::EnemyTemplate(1);
    const engine::Template hit = content::HitEffectTemplate();
    std::array<engine::Ref<engine::GameObject>, 3> last{};
    double frames = 0, allocations = 0;
    float x = -2.0f;
    for (auto _ : state) {
        const uint64_t a0 = alloc_count::ThisThread();
        for (auto& r : last)
            if (engine::GameObject* o = r.get()) s->Destroy(o);
        // Far down the lane, so the walker meets nothing before it goes.
        x = x > 2.0f ? -2.0f : x + 0.5f;
        last[0] = s->Instantiate(enemy, {x, 0, -30}, engine::Quat::Identity());
        last[1] = s->Instantiate(hit, {x, 1, -30}, engine::Quat::Identity());
        last[2] = s->Instantiate(hit, {-x, 1, -30}, engine::Quat::Identity());
        e->Tick(1.0f / 60.0f);
        allocations += static_cast<double>(alloc_count::ThisThread() - a0);
        ++frames;
    }
    if (frames > 0) state.counters["allocs_per_frame"] = allocations / frames;
}
BENCHMARK(BM_FrameDestroyingAFew)->Unit(benchmark::kMicrosecond);

}  // namespace
