// Save and load of a full player record: the text writer and reader alone, and the whole save
// point and scene-start load through storage.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/services.h"
#include "game/profile/PlayerSaveFile.h"
#include "game/profile/PlayerStatsField.h"
#include "game/profile/PlayerStatsJson.h"

namespace {

// Every field away from its default, and an objective list of a realistic size.
PlayerStats FullRecord() {
    PlayerStats s;
    int n = 0;
    for (const auto& f : PlayerStatsField::All()) {
        ++n;
        if (bool* b = f.In<bool>(s)) *b = (n % 2) == 0;
        if (int* i = f.In<int>(s)) *i = 123456 + n * 1009;
        if (float* x = f.In<float>(s)) *x = -0.8699999f * static_cast<float>(n);
        if (engine::Vec3* v = f.In<engine::Vec3>(s)) *v = {1.6f * n, 0.12f, 5.2f / n};
    }
    s.completedObjectives = std::vector<bool>(60, true);
    return s;
}

void BM_ProfileWriteText(benchmark::State& state) {
    const PlayerStats s = FullRecord();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = PlayerStatsJson::Write(s);
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ProfileWriteText);

void BM_ProfileReadText(benchmark::State& state) {
    const std::string text = PlayerStatsJson::Write(FullRecord());
    for (auto _ : state) {
        auto read = PlayerStatsJson::Read(text);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ProfileReadText);

void BM_ProfileSaveToMemory(benchmark::State& state) {
    engine::MemoryStorage storage("/data");
    const PlayerStats s = FullRecord();
    for (auto _ : state) benchmark::DoNotOptimize(PlayerSaveFile::Write(storage, s));
}
BENCHMARK(BM_ProfileSaveToMemory);

void BM_ProfileLoadFromMemory(benchmark::State& state) {
    engine::MemoryStorage storage("/data");
    PlayerSaveFile::Write(storage, FullRecord());
    for (auto _ : state) benchmark::DoNotOptimize(PlayerSaveFile::Load(storage));
}
BENCHMARK(BM_ProfileLoadFromMemory);

// On disk each save is flushed before it replaces the old file; this is what a save point costs.
class DiskFixture : public benchmark::Fixture {
  public:
    void SetUp(const benchmark::State&) override {
        std::string t = (std::filesystem::temp_directory_path() / "wavetap-bench-XXXXXX").string();
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        dir = mkdtemp(buf.data());
    }
    void TearDown(const benchmark::State&) override { std::filesystem::remove_all(dir); }
    std::string dir;
};

// Every save point of a game brings other bytes (a save of the bytes on the disk writes nothing),
// so two records take turns. Arg 1: the storage holds its folder, as the game's does, and saves
// through its spare; arg 0: it does not, and each save makes a new temporary file.
BENCHMARK_DEFINE_F(DiskFixture, BM_ProfileSaveToDisk)(benchmark::State& state) {
    engine::FileStorage storage(dir);
    if (state.range(0) != 0 && storage.ClaimFolder() != engine::FolderClaim::Held) {
        state.SkipWithError("the folder could not be claimed");
        return;
    }
    PlayerStats records[2] = {FullRecord(), FullRecord()};
    records[1].PlayerXP += 1;
    int turn = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PlayerSaveFile::Write(storage, records[turn ^= 1]));
}
BENCHMARK_REGISTER_F(DiskFixture, BM_ProfileSaveToDisk)->Arg(0)->Arg(1);

BENCHMARK_F(DiskFixture, BM_ProfileLoadFromDisk)(benchmark::State& state) {
    engine::FileStorage storage(dir);
    PlayerSaveFile::Write(storage, FullRecord());
    for (auto _ : state) benchmark::DoNotOptimize(PlayerSaveFile::Load(storage));
}

}  // namespace
