#include "app/desktop/BalanceCommand.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "app/GameSetup.h"
#include "content/BalanceReport.h"

namespace app {
namespace {

// Set by Ctrl-C (or a polite kill): the games in play stop, the finished ones stay in the tables.
std::atomic<bool> gStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int) {
    gStopRequested.store(true);
}

}  // namespace

int RunBalance(const LaunchOptions& options) {
    content::BalanceOptions b;
    b.seeds = options.seeds;
    b.seconds = options.seconds.value_or(1800.0f);
    if (!options.difficulties.empty()) b.difficulties = options.difficulties;
    if (options.tapInterval) b.tapInterval = *options.tapInterval;
    b.jobs =
        options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    b.outDir = options.out;
    std::string error;
    b.scratchDir = MakeScratchDataDir(&error);
    if (b.scratchDir.empty()) {
        std::fprintf(stderr, "wavetap: %s\n", error.c_str());
        return 1;
    }
    ScratchFolder scratch(b.scratchDir);
    b.stop = &gStopRequested;

    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESETHAND;  // a second Ctrl-C ends the program at once
    struct sigaction oldInt {
    }, oldTerm{};
    sigaction(SIGINT, &stop, &oldInt);
    sigaction(SIGTERM, &stop, &oldTerm);

    std::fprintf(
        stderr,
        "wavetap: balance report of %d seeds x %zu difficulties x %g s, %d games at a time, into %s\n",
        b.seeds, b.difficulties.size(), static_cast<double>(b.seconds), b.jobs, b.outDir.c_str());
    const int code = content::RunBalanceReport(b);

    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    if (code == 130)
        std::fprintf(stderr, "wavetap: stopped; the tables in %s hold the games that finished\n",
                     b.outDir.c_str());
    return code;
}

}  // namespace app
