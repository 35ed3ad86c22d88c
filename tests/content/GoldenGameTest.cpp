// The same seed plays the same game on every machine the game ships to: the results lines of three
// seeded 600 s autoplayer games and a hash of a crowded wave's enemy positions, pinned in
// GoldenGames.jsonl beside this file. A change that alters the autoplayer's game on purpose (a rule,
// a layout the autoplayer taps through) replaces the lines it changes in the same commit and says
// why in the commit message; any other difference is a fault to find, not a line to replace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "content/Autoplayer.h"
#include "content/HeadlessRunner.h"
#include "engine/engine.h"
#include "engine/portable.h"
#include "game/enemies/BaseEnemy.h"
#include "game/waves/InfiniteSpawner.h"

namespace {

const char* const kGoldenFile = WAVETAP_SOURCE_DIR "/tests/content/GoldenGames.jsonl";

// A fresh data folder for one run, removed when the run is over.
struct TempDataDir {
    std::filesystem::path path;
    explicit TempDataDir(const std::string& tag) {
        path = std::filesystem::temp_directory_path() /
               ("wavetap-golden-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDataDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The pinned line whose `key` member equals `value`; nothing when no line has it.
std::optional<std::string> GoldenLine(const std::string& key, const nlohmann::json& value) {
    std::ifstream in(kGoldenFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        nlohmann::json j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (j.is_object() && j.contains(key) && j[key] == value) return line;
    }
    return std::nullopt;
}

// What a failed comparison shows: both lines in full, ready to paste.
std::string Difference(const std::string& what, const std::optional<std::string>& golden,
                       const std::string& now) {
    return what + " differs from its line in " + kGoldenFile + "\n  pinned: " + golden.value_or("(none)") +
           "\n  now:    " + now +
           "\nIf the game changed on purpose, put the new line in the file and say why in the commit "
           "message.";
}

// FNV-1a over 32-bit words.
struct Fnv1a {
    uint64_t h = 0xcbf29ce484222325ull;
    void Add(uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            h ^= (word >> (8 * i)) & 0xffu;
            h *= 0x100000001b3ull;
        }
    }
    void Add(float f) { Add(engine::BitCast<uint32_t>(f)); }
    std::string Hex() const {
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
        return buf;
    }
};

// A crowded wave: a new record in the infinite waves with every wave eighty strong, the autoplayer
// striking, 10,000 frames. The line names the wave reached and how many enemies stand at the end,
// and hashes the bits of every enemy's world position, in the scene's order, every 100th frame up
// to the last: enemies still walking, halted at the player and struck down all count.
constexpr uint64_t kCrowdSeed = 3;
constexpr int kCrowdPerWave = 80;
constexpr int kCrowdFrames = 10000;
constexpr int kCrowdSampleEvery = 100;

std::string CrowdLine() {
    TempDataDir dir("crowd");
    engine::Engine e;
    content::SetUpGameEngine(e, dir.path.string(), kCrowdSeed);
    if (!e.LoadSceneNow("InfiniteScene")) return "the infinite waves cannot be loaded";
    InfiniteSpawner* spawner = e.activeScene()->FindFirst<InfiniteSpawner>();
    if (!spawner) return "the infinite waves have no spawner";
    spawner->enemiesPerWave = kCrowdPerWave;

    content::Autoplayer bot(e);
    Fnv1a hash;
    std::size_t standing = 0;
    for (int frame = 1; frame <= kCrowdFrames; ++frame) {
        e.Tick(1.0f / 60.0f, bot.NextInput());
        if (frame % kCrowdSampleEvery != 0) continue;
        const std::vector<BaseEnemy*> enemies = e.activeScene()->FindAll<BaseEnemy>();
        standing = enemies.size();
        hash.Add(static_cast<uint32_t>(standing));
        for (BaseEnemy* enemy : enemies) {
            const engine::Vec3 p = enemy->transform().position();
            hash.Add(p.x);
            hash.Add(p.y);
            hash.Add(p.z);
        }
    }
    nlohmann::ordered_json j;
    j["crowd"] = kCrowdSeed;
    j["perWave"] = kCrowdPerWave;
    j["frames"] = kCrowdFrames;
    j["wave"] = spawner->waveCounter;
    j["enemies"] = standing;
    j["positions"] = hash.Hex();
    return j.dump();
}

class GoldenGame : public testing::TestWithParam<uint64_t> {};

// The whole results line of `wavetap --headless --bot --seconds 600 --seed N` on a new data folder.
TEST_P(GoldenGame, SeededAutoplayerGameGivesItsPinnedLine) {
    const uint64_t seed = GetParam();
    TempDataDir dir("seed" + std::to_string(seed));
    content::HeadlessOptions o;
    o.bot = true;
    o.seconds = 600;
    o.seed = seed;
    o.dataDir = dir.path.string();
    o.progress = [](const std::string&) {};
    const std::string now = content::PlayHeadless(o);
    const std::optional<std::string> golden = GoldenLine("seed", seed);
    EXPECT_EQ(golden.value_or(""), now)
        << Difference("The 600 s game of seed " + std::to_string(seed), golden, now);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GoldenGame, testing::Values(1u, 7u, 11u),
                         [](const testing::TestParamInfo<uint64_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

// Every enemy of a crowded wave stands where it stood when the line was pinned, to the bit: a
// float difference in walking, contacts or knock-back cannot hide behind a results line that
// happens to agree.
TEST(GoldenCrowd, EnemyPositionsAfterTenThousandFramesMatchTheirHash) {
    const std::string now = CrowdLine();
    const std::optional<std::string> golden = GoldenLine("crowd", kCrowdSeed);
    EXPECT_EQ(golden.value_or(""), now) << Difference("The crowded wave", golden, now);
}

}  // namespace
