// The headless game as the balance report plays it: the autoplayer through a seeded game of the
// given length, in a scratch data folder, without progress lines or log. One iteration is one
// whole game; the counters give game seconds per wall second and per second of the thread's CPU
// (game_s_per_cpu_s is the game's speed against real time on one core: 20,000 or more for the
// 30-minute game) and the heap allocations a frame makes on average.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/AllocationCount.h"
#include "content/HeadlessRunner.h"
#include "engine/log.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_HeadlessGame(benchmark::State& state) {
    const float seconds = static_cast<float>(state.range(0));
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("wavetap-bench-headless-" + std::to_string(::getpid()));
    engine::Log::Sink previous = engine::Log::SetSink({});
    double wall = 0, cpu = 0, played = 0, frames = 0, allocations = 0;
    long games = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        content::HeadlessOptions o;
        o.bot = true;
        o.seconds = seconds;
        o.seed = seed++;
        o.dataDir = root.string();
        o.progress = [](const std::string&) {};
        state.ResumeTiming();

        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ThreadCpuSeconds();
        const uint64_t a0 = alloc_count::ThisThread();
        content::HeadlessResult r = content::PlayHeadlessGame(o);
        allocations += static_cast<double>(alloc_count::ThisThread() - a0);
        cpu += ThreadCpuSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        state.PauseTiming();
        if (!r.ran || !r.finished) {
            state.SkipWithError("the game did not run to its end");
            break;
        }
        // The run clock: frames of 1/60 s, whatever the game's own time scale did.
        const double gameFrames = nlohmann::json::parse(r.summary).at("frames").get<double>();
        frames += gameFrames;
        played += gameFrames / 60.0;
        ++games;
        state.ResumeTiming();
    }
    engine::Log::SetSink(std::move(previous));
    std::filesystem::remove_all(root);
    if (games > 0) {
        state.counters["game_s_per_wall_s"] = played / wall;
        state.counters["game_s_per_cpu_s"] = played / cpu;
        state.counters["cpu_s_per_game"] = cpu / static_cast<double>(games);
        // Every allocation of the game, its start, scene loads, spawns and saves included.
        state.counters["allocs_per_frame"] = allocations / frames;
    }
}

}  // namespace

BENCHMARK(BM_HeadlessGame)->Arg(600)->Arg(1800)->Unit(benchmark::kMillisecond)->UseRealTime();
