// The contact pass under a crowd: N small boxes with bodies, each in its own lane of a
// ceil(sqrt N) × ceil(sqrt N) grid of lanes, walk along +x through one big static volume that
// counts their start and end reports. One benchmark iteration is one fixed step of a 600-step run;
// the run is rebuilt, untimed, whenever it is over. BM_Lanes times the physics step alone;
// BM_LanesTick drives the same run through whole engine frames (one fixed step each) with a
// component on every box that takes its own reports, which is what a game pays per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/AllocationCount.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "physics_world.h"

namespace {

using namespace engine;

constexpr int kStepsPerRun = 600;
constexpr float kFixedStep = 1.0f / 60.0f;
constexpr float kBoxSize = 0.5f;
constexpr float kSpeed = 10.0f;

class PassCounter : public Component {
  public:
    int enters = 0;
    int exits = 0;
    void OnContactStart(Collider&) override { ++enters; }
    void OnContactEnd(Collider&) override { ++exits; }
};

// Sits on every walker and counts the reports the walker itself receives.
class WalkerTally : public Component {
  public:
    int enters = 0;
    int exits = 0;
    void OnContactStart(Collider&) override { ++enters; }
    void OnContactEnd(Collider&) override { ++exits; }
};

class LanesRun {
  public:
    LanesRun(int n, bool wholeFrames) : n_(n), wholeFrames_(wholeFrames) {
        engine_.time().fixedDeltaTime = kFixedStep;
        Build();
    }

    void Build() {
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n_))));
        const float halfSide = static_cast<float>(side) / 2.0f;
        counter_ = nullptr;
        walkers_.clear();
        engine_.LoadSceneNow("lanes", 0, [&](Scene& scene) {
            for (int i = 0; i < n_; ++i) {
                GameObject& box = scene.CreateObject("walker");
                box.transform.localPosition = {-10.0f - static_cast<float>(i % 7),
                                               static_cast<float>(i % side) - halfSide,
                                               static_cast<float>(i / side) - halfSide};
                box.AddComponent<Collider>().size = {kBoxSize, kBoxSize, kBoxSize};
                box.AddComponent<Body>().velocity = {kSpeed, 0, 0};
                if (wholeFrames_) walkers_.push_back(&box.AddComponent<WalkerTally>());
            }
            GameObject& wall = scene.CreateObject("wall");
            wall.AddComponent<Collider>().size = {10.0f, 2.0f * side, 2.0f * side};
            counter_ = &wall.AddComponent<PassCounter>();
        });
        steps_ = 0;
    }

    PhysicsWorld& physics() { return engine_.activeScene()->physics(); }
    bool Done() const { return steps_ >= kStepsPerRun; }
    void Step() {
        if (wholeFrames_)
            engine_.Tick(kFixedStep);  // exactly one fixed step a frame
        else
            physics().Step(kFixedStep);
        ++steps_;
    }
    // Tallies a finished run: every walker must enter and leave exactly once.
    void Tally() {
        ++runs_;
        lastEnters_ = counter_->enters;
        lastExits_ = counter_->exits;
        if (lastEnters_ != n_ || lastExits_ != n_) ++badRuns_;
        for (const WalkerTally* w : walkers_)
            if (w->enters != 1 || w->exits != 1) {
                ++badRuns_;
                break;
            }
    }
    void Report(benchmark::State& state) const {
        state.counters["enters"] = lastEnters_;
        state.counters["exits"] = lastExits_;
        state.counters["runs"] = runs_;
        state.counters["bad_runs"] = badRuns_;
        if (badRuns_ > 0) state.SkipWithError("a run did not see every walker enter and leave once");
    }

  private:
    int n_;
    bool wholeFrames_;
    Engine engine_;
    PassCounter* counter_ = nullptr;
    std::vector<WalkerTally*> walkers_;
    int steps_ = 0;
    int runs_ = 0;
    int badRuns_ = 0;
    int lastEnters_ = -1;
    int lastExits_ = -1;
};

void RunLanes(benchmark::State& state, bool allPairs, bool wholeFrames = false) {
    const int n = static_cast<int>(state.range(0));
    auto run = std::make_unique<LanesRun>(n, wholeFrames);
    run->physics().useBruteForce = allPairs;
    // Allocations of the steps themselves (a run's rebuild is not counted).
    uint64_t allocations = 0;
    for (auto _ : state) {
        if (run->Done()) {
            state.PauseTiming();
            run->Tally();
            run->Build();
            run->physics().useBruteForce = allPairs;
            state.ResumeTiming();
        }
        const uint64_t a0 = alloc_count::ThisThread();
        run->Step();
        allocations += alloc_count::ThisThread() - a0;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    // Finish the run in progress outside the timing so its counts can be checked too. A large
    // all-pairs run is finished by the grid search, which finds the same contacts much sooner.
    if (allPairs && n > 2000) run->physics().useBruteForce = false;
    while (!run->Done()) run->Step();
    run->Tally();
    run->Report(state);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Lanes(benchmark::State& state) {
    RunLanes(state, false);
}
void BM_LanesAllPairs(benchmark::State& state) {
    RunLanes(state, true);
}
void BM_LanesTick(benchmark::State& state) {
    RunLanes(state, false, true);
}

}  // namespace

BENCHMARK(BM_Lanes)->Arg(1000)->Iterations(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lanes)->Arg(10000)->Iterations(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanesTick)->Arg(1000)->Iterations(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanesTick)->Arg(10000)->Iterations(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanesAllPairs)->Arg(1000)->Iterations(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanesAllPairs)->Arg(10000)->Iterations(30)->Unit(benchmark::kMillisecond);
