// A process killed at any moment while it writes the save file leaves a file that reads as one
// whole record, the old one or the new one, never a mix and never nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/services.h"
#include "game/profile/PlayerSaveFile.h"
#include "game/profile/PlayerStatsJson.h"
#include "game/profile/SaveSession.h"
#include "profile/ProfileTestSupport.h"

namespace {

std::string MakeTempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "wavetap-crash-XXXXXX").string();
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    return std::string(mkdtemp(buf.data()));
}

// Two records of clearly different sizes, so a torn or mixed file could not pass for either.
PlayerStats RecordA() {
    PlayerStats s;
    s.PlayerXP = 1111;
    s.completedObjectives = std::vector<bool>(20, true);
    return s;
}

PlayerStats RecordB() {
    PlayerStats s = profile_test::DistinctRecord();
    s.PlayerXP = 2222;
    s.completedObjectives = std::vector<bool>(6000, false);  // tens of kilobytes
    return s;
}

void SleepMicros(long us) {
    timespec ts{us / 1000000, (us % 1000000) * 1000};
    nanosleep(&ts, nullptr);
}

// The writer holds the folder, as a game does (its saves go through a spare it rewrites in place),
// or not (each save makes a new temporary file).
class SaveFileCrash : public ::testing::TestWithParam<bool> {};

TEST_P(SaveFileCrash, AKilledWriterAlwaysLeavesAWholeOldOrNewRecord) {
    const bool holds = GetParam();
    const std::string dir = MakeTempDir();
    const PlayerStats a = RecordA();
    const PlayerStats b = RecordB();
    // How long one save takes on this machine and build, so that the kills are spread over whole
    // writes wherever they run (a sanitizer build is many times slower).
    long writeMicros = 0;
    {
        engine::FileStorage storage(dir);
        if (holds) {
            ASSERT_EQ(storage.ClaimFolder(), engine::FolderClaim::Held);
        }
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(PlayerSaveFile::Write(storage, b).ok);
            ASSERT_TRUE(PlayerSaveFile::Write(storage, a).ok);  // there is always an old file
        }
        auto spent = std::chrono::steady_clock::now() - start;
        writeMicros =
            std::max<long>(50, std::chrono::duration_cast<std::chrono::microseconds>(spent).count() / 6);
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<long> delayMicros(0, 2 * writeMicros);
    std::uniform_int_distribution<int> writesFirst(0, 1);
    int sawA = 0, sawB = 0;
    constexpr int kKills = 250;

    for (int i = 0; i < kKills; ++i) {
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The writer: alternate the two records for ever, reporting each finished save.
            close(done[0]);
            engine::FileStorage storage(dir);
            if (holds && storage.ClaimFolder() != engine::FolderClaim::Held) _exit(2);
            for (bool next = (i % 2) == 0;; next = !next) {
                PlayerSaveFile::Write(storage, next ? b : a);
                if (write(done[1], "w", 1) != 1) _exit(1);
            }
        }
        close(done[1]);
        // Let it finish a few saves (or none), then kill it somewhere in the next ones.
        char buf;
        for (int k = writesFirst(rng); k > 0; --k) ASSERT_EQ(read(done[0], &buf, 1), 1);
        SleepMicros(delayMicros(rng));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(done[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

        engine::FileStorage storage(dir);
        auto loaded = PlayerSaveFile::Load(storage);
        ASSERT_EQ(loaded.status, PlayerSaveFile::LoadStatus::Loaded)
            << "kill " << i << ": " << loaded.problem;
        ASSERT_TRUE(loaded.unreadMembers.empty()) << "kill " << i;
        if (profile_test::Differences(loaded.stats, a).empty())
            ++sawA;
        else if (profile_test::Differences(loaded.stats, b).empty())
            ++sawB;
        else
            FAIL() << "kill " << i << ": the file holds neither record";
    }
    EXPECT_EQ(sawA + sawB, kKills);
    // Both records turned up, so the kills did land between and inside real saves.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);

    // Writers killed mid-save left their temporary files (and a holder its spare); the next start
    // removes them, and only them.
    auto temporaries = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            n += e.path().filename().string().find(engine::FileStorage::kTemporaryInfix) != std::string::npos;
        return n;
    };
    EXPECT_GT(temporaries(), 0) << "no write was cut short";
    const std::string saveBefore = engine::FileStorage(dir).ReadAll(dir + "/PlayerStatsData.json").value();
    {
        engine::Engine next;
        next.SetStorage(std::make_unique<engine::FileStorage>(dir));
        SaveSession::Of(next).Load(next.storage());
    }
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(engine::FileStorage(dir).ReadAll(dir + "/PlayerStatsData.json"), saveBefore);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Writers, SaveFileCrash, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HoldingTheFolder" : "NotHoldingIt"; });

}  // namespace
