// The save file on storage: its place, the write, and what a read does with a missing, damaged,
// oversized or partly readable file.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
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
// whole progress and may read again at the next start, so it stays where it is and nothing is
// written over it.
class UnreadableStorage : public MemoryStorage {
  public:
    using MemoryStorage::MemoryStorage;
    std::optional<std::string> ReadAll(const std::string&, std::string* error, std::uint64_t) const override {
        if (error) *error = "Permission denied";
        return std::nullopt;
    }
};

TEST(PlayerSaveFile, AFileThatCannotBeReadStaysWhereItIsAndBlocksSaving) {
    UnreadableStorage storage("/data");
    const std::string original = PlayerStatsJson::Write(profile_test::DistinctRecord());
    storage.files[kPath] = original;
    CapturingLog log;
    auto loaded = PlayerSaveFile::Load(storage);
    EXPECT_EQ(loaded.status, LoadStatus::Unreadable);
    EXPECT_EQ(loaded.problem, "Permission denied");
    EXPECT_TRUE(loaded.blocked);
    EXPECT_EQ(loaded.movedTo, "");
    EXPECT_EQ(storage.files.size(), 1u);
    EXPECT_EQ(storage.files.at(kPath), original);
    ASSERT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_NE(log.Lines().back().text.find("left where it is"), std::string::npos);
}

// A read error that goes away (a busy card) is tried again; one that stays is tried a few times.
class FlakyStorage : public MemoryStorage {
  public:
    using MemoryStorage::MemoryStorage;
    mutable int failuresLeft = 0;
    mutable int reads = 0;
    std::optional<std::string> ReadAll(const std::string& path, std::string* error,
                                       std::uint64_t maxBytes) const override {
        ++reads;
        if (failuresLeft > 0) {
            --failuresLeft;
            if (error) *error = "Input/output error";
            return std::nullopt;
        }
        return MemoryStorage::ReadAll(path, error, maxBytes);
    }
};

TEST(PlayerSaveFile, AReadErrorIsTriedAgain) {
    struct Case {
        int failures;
        LoadStatus status;
    };
    for (Case c :
         {Case{1, LoadStatus::Loaded}, Case{3, LoadStatus::Loaded}, Case{100, LoadStatus::Unreadable}}) {
        FlakyStorage storage("/data");
        const PlayerStats saved = profile_test::DistinctRecord();
        storage.files[kPath] = PlayerStatsJson::Write(saved);
        storage.failuresLeft = c.failures;
        CapturingLog log;
        auto loaded = PlayerSaveFile::Load(storage);
        EXPECT_EQ(loaded.status, c.status) << c.failures << " failures";
        EXPECT_EQ(storage.files.size(), 1u) << "nothing moved";
        if (c.status == LoadStatus::Loaded) {
            EXPECT_EQ(profile_test::Differences(loaded.stats, saved), std::vector<std::string>{});
            EXPECT_TRUE(log.Lines().empty());
        } else {
            EXPECT_EQ(storage.reads, 4) << "the first read and three more";
        }
    }
}

// The writer never leaves what the reader refuses: a record too large for a save file is not
// written at all, and numbers JSON cannot hold are written within the game's limits.
TEST(PlayerSaveFile, WritesNothingTheReaderWouldRefuse) {
    MemoryStorage storage("/data");
    const std::string old = PlayerStatsJson::Write(profile_test::DistinctRecord());
    storage.files[kPath] = old;
    PlayerStats huge;
    huge.completedObjectives = std::vector<bool>(PlayerStatsJson::kMaxBytes / 5, false);
    auto written = PlayerSaveFile::Write(storage, huge);
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.error.find("more than the 1048576 a save file may hold"), std::string::npos)
        << written.error;
    EXPECT_EQ(storage.files.at(kPath), old);

    struct Case {
        float value;
        float saved;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (Case c : {Case{inf, 1000}, Case{-inf, 0.001f}, Case{std::nanf(""), 1}}) {
        PlayerStats s;
        s.PAtkSpeed = c.value;
        s.PAtkRange.y = c.value;
        written = PlayerSaveFile::Write(storage, s);
        ASSERT_TRUE(written.ok);
        EXPECT_NE(written.adjusted.find("PAtkSpeed"), std::string::npos) << written.adjusted;
        const auto read = PlayerStatsJson::Read(storage.files.at(kPath));
        ASSERT_EQ(read.status, PlayerStatsJson::Status::Ok) << storage.files.at(kPath);
        EXPECT_EQ(read.stats.PAtkSpeed, c.saved);
        EXPECT_EQ(read.stats.PAtkRange.y, PlayerStats{}.PAtkRange.y) << "the box starts over";
    }
}

// A successful write leaves its text with the record it reads back as, so that the next load of the
// same bytes needs no parse: that record must be what parsing the text gives, to the bit, for the
// records play leaves and for the ones the writer has to bring within the limits.
TEST(PlayerSaveFile, AWrittenRecordIsKnownAsWhatItsTextReadsBackAs) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::pair<const char*, PlayerStats>> cases;
    cases.emplace_back("new record", PlayerStats{});
    cases.emplace_back("distinct", profile_test::DistinctRecord());
    PlayerStats signs;
    signs.PAtkRangeIncrease = -0.0f;
    signs.PAtkRangePosition = {-0.0f, 1e-45f, -999.9999f};
    signs.completedObjectives = std::vector<bool>{};
    cases.emplace_back("signed zero, smallest float, empty claims", signs);
    PlayerStats beyond = profile_test::DistinctRecord();
    beyond.PlayerXP = 2000000000;
    beyond.PlayerMaxHealth = -5;
    beyond.InfiniteWaveCount = 1e9f;
    beyond.PAtkSpeed = std::nanf("");
    beyond.PAtkRangeIncrease = inf;
    beyond.PAtkRange = {5000, 1, 1};
    beyond.completedObjectives.reset();
    cases.emplace_back("beyond the limits", beyond);

    for (const auto& [what, record] : cases) {
        MemoryStorage storage("/data");
        PlayerSaveFile::KnownText known;
        ASSERT_TRUE(PlayerSaveFile::Write(storage, record, &known).ok) << what;
        EXPECT_EQ(known.text, storage.files.at(kPath)) << what;
        const auto parsed = PlayerStatsJson::Read(known.text);
        EXPECT_EQ(parsed.status, known.read.status) << what;
        EXPECT_EQ(parsed.unreadMembers, known.read.unreadMembers) << what;
        EXPECT_EQ(profile_test::Differences(parsed.stats, known.read.stats), std::vector<std::string>{})
            << what;

        const auto fresh = PlayerSaveFile::Load(storage);
        const auto remembered = PlayerSaveFile::Load(storage, nullptr, false, &known);
        ASSERT_EQ(remembered.status, fresh.status) << what;
        EXPECT_EQ(profile_test::Differences(remembered.stats, fresh.stats), std::vector<std::string>{})
            << what;
        EXPECT_EQ(remembered.unreadMembers, fresh.unreadMembers) << what;
        EXPECT_EQ(remembered.clamped.size(), fresh.clamped.size()) << what;
        EXPECT_TRUE(fresh.clamped.empty()) << what << ": the writer left values to bring within reach";
    }
}

// The known text stands for its own bytes only: a file with other bytes (changed by another
// program, or a save of another run) is parsed, and then known in its turn.
TEST(PlayerSaveFile, ALoadTakesTheKnownRecordOnlyForTheSameBytes) {
    MemoryStorage storage("/data");
    PlayerStats saved;
    saved.PAtkDam = 5;
    PlayerSaveFile::KnownText known;
    ASSERT_TRUE(PlayerSaveFile::Write(storage, saved, &known).ok);
    // A stand-in that no parse of these bytes gives: seen only when the parse was skipped.
    known.read.stats.PAtkDam = 99;
    EXPECT_EQ(PlayerSaveFile::Load(storage, nullptr, false, &known).stats.PAtkDam, 99);

    PlayerStats edited = saved;
    edited.PAtkDam = 7;
    storage.files[kPath] = PlayerStatsJson::Write(edited);
    auto loaded = PlayerSaveFile::Load(storage, nullptr, false, &known);
    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(loaded.stats.PAtkDam, 7);
    EXPECT_EQ(known.text, storage.files.at(kPath));
    EXPECT_EQ(known.read.stats.PAtkDam, 7);

    // A damaged file is known as damaged, and still moved aside at each load that finds it.
    storage.files[kPath] = R"({"PAtkDam":)";
    for (int scene = 0; scene < 2; ++scene) {
        CapturingLog log;
        loaded = PlayerSaveFile::Load(storage, nullptr, false, &known);
        EXPECT_EQ(loaded.status, LoadStatus::Damaged) << scene;
        EXPECT_EQ(loaded.movedTo, kPath + (scene == 0 ? ".bad" : ".bad1")) << scene;
        storage.files[kPath] = R"({"PAtkDam":)";
    }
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
