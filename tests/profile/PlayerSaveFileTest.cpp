// The save file on storage: its place, the write, and what a read does with a missing, damaged,
// oversized or partly readable file.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/services.h"
#include "game/profile/PlayerSaveFile.h"
#include "game/profile/PlayerStatsJson.h"
#include "profile/ProfileTestSupport.h"

namespace {

using engine::CapturingLog;
using engine::LogLevel;
using engine::MemoryStorage;
using LoadStatus = PlayerSaveFile::LoadStatus;

const std::string kPath = "/data/PlayerStatsData.json";

TEST(PlayerSaveFile, LivesDirectlyInThePersistentDataDirectory) {
    MemoryStorage storage("/data");
    EXPECT_EQ(PlayerSaveFile::Path(storage), kPath);
}

TEST(PlayerSaveFile, WritesTheRecordsJsonAndReadsItBack) {
    MemoryStorage storage("/data");
    const PlayerStats saved = profile_test::DistinctRecord();
    auto written = PlayerSaveFile::Write(storage, saved);
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(storage.files.at(kPath), PlayerStatsJson::Write(saved));

    CapturingLog log;
    auto loaded = PlayerSaveFile::Load(storage);
    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_TRUE(loaded.unreadMembers.empty());
    EXPECT_EQ(profile_test::Differences(loaded.stats, saved), std::vector<std::string>{});
    EXPECT_TRUE(log.Lines().empty());
}

TEST(PlayerSaveFile, AMissingFileIsReportedAsMissingAndLogsNothing) {
    MemoryStorage storage("/data");
    CapturingLog log;
    EXPECT_EQ(PlayerSaveFile::Load(storage).status, LoadStatus::Missing);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(storage.files.empty());
}

TEST(PlayerSaveFile, AFailedWriteGivesTheFailuresMessageAndKeepsTheOldFile) {
    MemoryStorage storage("/data");
    ASSERT_TRUE(PlayerSaveFile::Write(storage, PlayerStats{}).ok);
    const std::string before = storage.files.at(kPath);
    storage.failWrites = "No space left on device";
    auto written = PlayerSaveFile::Write(storage, profile_test::DistinctRecord());
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error, "No space left on device");
    EXPECT_EQ(storage.files.at(kPath), before);
}

TEST(PlayerSaveFile, APartlyReadableFileLoadsWithOneWarningNamingTheMembers) {
    MemoryStorage storage("/data");
    storage.files[kPath] = R"({"PlayerXP":3000000000,"PAtkDam":7,"DifficultyID":"hard","futureMember":1})";
    CapturingLog log;
    auto loaded = PlayerSaveFile::Load(storage);
    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(loaded.stats.PAtkDam, 7);
    EXPECT_EQ(loaded.stats.PlayerXP, 0);
    EXPECT_EQ(loaded.stats.DifficultyID, 1);
    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1);
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& warning = log.Lines()[0].text;
    EXPECT_NE(warning.find("PlayerXP"), std::string::npos) << warning;
    EXPECT_NE(warning.find("DifficultyID"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("PAtkDam"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("futureMember"), std::string::npos) << warning;
    // The file is ours and readable: it stays where it is.
    EXPECT_TRUE(storage.Exists(kPath));
}

struct DamagedFileCase {
    const char* label;
    std::string content;
};

class DamagedFile : public ::testing::TestWithParam<DamagedFileCase> {};

TEST_P(DamagedFile, IsMovedAsideWithOneWarningAndItsContentKept) {
    MemoryStorage storage("/data");
    storage.files[kPath] = GetParam().content;
    CapturingLog log;
    auto loaded = PlayerSaveFile::Load(storage);
    EXPECT_EQ(loaded.status, LoadStatus::Damaged);
    EXPECT_FALSE(loaded.problem.empty());
    EXPECT_EQ(loaded.movedTo, kPath + ".bad");
    EXPECT_FALSE(storage.Exists(kPath));
    ASSERT_TRUE(storage.Exists(kPath + ".bad"));
    EXPECT_EQ(storage.files.at(kPath + ".bad"), GetParam().content);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFile,
    ::testing::Values(DamagedFileCase{"Empty", ""},
                      DamagedFileCase{"Truncated", PlayerStatsJson::Write(PlayerStats{}).substr(0, 100)},
                      DamagedFileCase{"NulPadded",
                                      PlayerStatsJson::Write(PlayerStats{}) + std::string(4096, '\0')},
                      DamagedFileCase{"NotJson", "garbage"}, DamagedFileCase{"NotAnObject", "[1,2,3]"},
                      DamagedFileCase{"TooLarge", std::string(PlayerStatsJson::kMaxBytes + 1, ' ')}),
    [](const auto& info) { return std::string(info.param.label); });

// Each damaged file gets its own name, so an older one that may still be recovered is never
// overwritten.
TEST(PlayerSaveFile, EarlierDamagedFilesAreNeverOverwritten) {
    MemoryStorage storage("/data");
    storage.files[kPath] = "first";
    EXPECT_EQ(PlayerSaveFile::Load(storage).movedTo, kPath + ".bad");
    storage.files[kPath] = "second";
    EXPECT_EQ(PlayerSaveFile::Load(storage).movedTo, kPath + ".bad1");
    storage.files[kPath] = "third";
    EXPECT_EQ(PlayerSaveFile::Load(storage).movedTo, kPath + ".bad2");
    EXPECT_EQ(storage.files.at(kPath + ".bad"), "first");
    EXPECT_EQ(storage.files.at(kPath + ".bad1"), "second");
    EXPECT_EQ(storage.files.at(kPath + ".bad2"), "third");
}

// Storage whose reads fail (a permission problem, an I/O error). The file may hold the player's
// whole progress, so it is moved aside unread (a rename needs no read permission) rather than left
// for the next save to replace with a record that did not come from it.
class UnreadableStorage : public MemoryStorage {
  public:
    using MemoryStorage::MemoryStorage;
    std::optional<std::string> ReadAll(const std::string&, std::string* error, std::uint64_t) const override {
        if (error) *error = "Permission denied";
        return std::nullopt;
    }
};

TEST(PlayerSaveFile, AFileThatCannotBeReadIsMovedAsideUnread) {
    UnreadableStorage storage("/data");
    const std::string original = PlayerStatsJson::Write(profile_test::DistinctRecord());
    storage.files[kPath] = original;
    CapturingLog log;
    auto loaded = PlayerSaveFile::Load(storage);
    EXPECT_EQ(loaded.status, LoadStatus::Unreadable);
    EXPECT_EQ(loaded.problem, "Permission denied");
    EXPECT_FALSE(loaded.blocked);
    EXPECT_EQ(loaded.movedTo, kPath + ".bad");
    EXPECT_FALSE(storage.Exists(kPath));
    EXPECT_EQ(storage.files.at(kPath + ".bad"), original);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

// An oversized file is judged by its size, before anything is read into memory.
class CountingStorage : public MemoryStorage {
  public:
    using MemoryStorage::MemoryStorage;
    mutable int reads = 0;
    std::optional<std::string> ReadAll(const std::string& path, std::string* error,
                                       std::uint64_t maxBytes) const override {
        ++reads;
        return MemoryStorage::ReadAll(path, error, maxBytes);
    }
};

TEST(PlayerSaveFile, AnOversizedFileIsNotReadIntoMemory) {
    CountingStorage storage("/data");
    storage.files[kPath] = std::string(PlayerStatsJson::kMaxBytes + 1, ' ');
    EXPECT_EQ(PlayerSaveFile::Load(storage).status, LoadStatus::Damaged);
    EXPECT_EQ(storage.reads, 0);
}

// ---------------- on disk ----------------

std::string MakeTempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "wavetap-profile-XXXXXX").string();
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    return std::string(mkdtemp(buf.data()));
}

TEST(PlayerSaveFileOnDisk, WritesReadsAndMovesADamagedFileAside) {
    const std::string dir = MakeTempDir();
    engine::FileStorage storage(dir);
    const PlayerStats saved = profile_test::DistinctRecord();
    ASSERT_TRUE(PlayerSaveFile::Write(storage, saved).ok);
    const std::string path = dir + "/PlayerStatsData.json";
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_EQ(ss.str(), PlayerStatsJson::Write(saved));
    }
    auto loaded = PlayerSaveFile::Load(storage);
    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(profile_test::Differences(loaded.stats, saved), std::vector<std::string>{});

    // A power cut left the file padded with zero bytes.
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << std::string(512, '\0');
    }
    CapturingLog log;
    loaded = PlayerSaveFile::Load(storage);
    EXPECT_EQ(loaded.status, LoadStatus::Damaged);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(path + ".bad"));
    EXPECT_EQ(std::filesystem::file_size(path + ".bad"), PlayerStatsJson::Write(saved).size() + 512);
    std::filesystem::remove_all(dir);
}

TEST(PlayerSaveFileOnDisk, AWriteThatFailsPartWaySaysWhyAndLeavesTheOldFile) {
    const std::string dir = MakeTempDir();
    engine::FileStorage storage(dir);
    const PlayerStats old = profile_test::DistinctRecord();
    ASSERT_TRUE(PlayerSaveFile::Write(storage, old).ok);
    // A file size limit makes the write fail part way, as a full disk would.
    struct rlimit previousLimit {};
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    struct sigaction ignore {
    }, previousAction{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previousAction);
    struct rlimit small = previousLimit;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto written = PlayerSaveFile::Write(storage, PlayerStats{});
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    sigaction(SIGXFSZ, &previousAction, nullptr);

    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(written.error.empty());
    auto loaded = PlayerSaveFile::Load(storage);
    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(profile_test::Differences(loaded.stats, old), std::vector<std::string>{});
    std::filesystem::remove_all(dir);
}

}  // namespace
