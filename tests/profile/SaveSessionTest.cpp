// The run's memory of the save file across scene loads: a partly readable file is kept aside once,
// before the first save replaces it; a failed save's record is what the next scene loads until a
// save succeeds; a file that can neither be read nor moved aside is never written.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "game/profile/PlayerStatsJson.h"
#include "game/profile/SaveSession.h"
#include "profile/ProfileTestSupport.h"

namespace {

using engine::MemoryStorage;
using LoadStatus = PlayerSaveFile::LoadStatus;

const std::string kPath = "/data/PlayerStatsData.json";

struct GameRun {
    engine::Engine eng;
    MemoryStorage* storage = nullptr;
    GameRun() {
        auto s = std::make_unique<MemoryStorage>("/data");
        storage = s.get();
        eng.SetStorage(std::move(s));
    }
    SaveSession& session() { return SaveSession::Of(eng); }
    PlayerSaveFile::LoadResult Load() { return session().Load(*storage); }
    PlayerSaveFile::WriteResult Save(const PlayerStats& s) { return session().Save(*storage, s); }
};

TEST(SaveSession, APartlyReadableFileIsKeptAsideOnceBeforeTheFirstSave) {
    GameRun run;
    const std::string partial = R"({"PlayerXP":"lots","PAtkDam":7})";
    run.storage->files[kPath] = partial;
    engine::CapturingLog log;
    // Every scene start reads it again; it is reported once and nothing is written yet.
    for (int scene = 0; scene < 3; ++scene) {
        auto loaded = run.Load();
        ASSERT_EQ(loaded.status, LoadStatus::Loaded);
        EXPECT_EQ(loaded.stats.PAtkDam, 7);
    }
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1);
    EXPECT_EQ(run.storage->files.size(), 1u);

    PlayerStats next;
    next.PAtkDam = 8;
    ASSERT_TRUE(run.Save(next).ok);
    EXPECT_EQ(run.storage->files.at(kPath + ".bad"), partial);
    EXPECT_EQ(run.storage->files.at(kPath), PlayerStatsJson::Write(next));
    ASSERT_TRUE(run.Save(next).ok);
    EXPECT_EQ(run.storage->files.size(), 2u) << "kept aside once, not at every save";
}

TEST(SaveSession, AFailedSaveIsWhatTheNextSceneLoadsUntilASaveSucceeds) {
    GameRun run;
    PlayerStats old;
    old.InfiniteWaveCount = 40;
    run.storage->files[kPath] = PlayerStatsJson::Write(old);
    PlayerStats newer = old;
    newer.InfiniteWaveCount = 50;
    run.storage->failWrites = "No space left on device";
    auto written = run.Save(newer);
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(written.refused);
    EXPECT_EQ(written.error, "No space left on device");
    EXPECT_TRUE(run.session().HoldsUnsavedRecord());
    EXPECT_EQ(run.Load().stats.InfiniteWaveCount, 50) << "the next scene went back to the file";

    run.storage->failWrites.reset();
    ASSERT_TRUE(run.Save(newer).ok);
    EXPECT_FALSE(run.session().HoldsUnsavedRecord());
    run.storage->files[kPath] = PlayerStatsJson::Write(old);  // the file is the truth again
    EXPECT_EQ(run.Load().stats.InfiniteWaveCount, 40);
}

// Reads and renames that fail, as on a file the player may not touch.
class LockedStorage : public MemoryStorage {
  public:
    using MemoryStorage::MemoryStorage;
    std::optional<std::string> ReadAll(const std::string&, std::string* error, std::uint64_t) const override {
        if (error) *error = "Input/output error";
        return std::nullopt;
    }
    bool Rename(const std::string&, const std::string&, std::string* error) override {
        if (error) *error = "Operation not permitted";
        return false;
    }
};

TEST(SaveSession, AFileThatCanNeitherBeReadNorMovedIsNeverWritten) {
    engine::Engine eng;
    auto owned = std::make_unique<LockedStorage>("/data");
    LockedStorage& storage = *owned;
    eng.SetStorage(std::move(owned));
    storage.files[kPath] = "the player's progress";
    SaveSession& session = SaveSession::Of(eng);
    engine::CapturingLog log;
    auto loaded = session.Load(storage);
    EXPECT_TRUE(loaded.blocked);
    EXPECT_TRUE(session.SavingOff());
    ASSERT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
    EXPECT_NE(log.Lines().back().text.find("saving is off for the rest of this run"), std::string::npos);

    PlayerStats played;
    played.PlayerXP = 77;
    auto written = session.Save(storage, played);
    EXPECT_FALSE(written.ok);
    EXPECT_TRUE(written.refused);
    EXPECT_EQ(storage.files.at(kPath), "the player's progress");
    EXPECT_EQ(storage.writeCount, 0);
    // The run's progress still passes from scene to scene, and nothing more is logged.
    EXPECT_EQ(session.Load(storage).stats.PlayerXP, 77);
    EXPECT_EQ(log.Lines().size(), 2u);  // the error, and the note that the newest record is used
}

}  // namespace
