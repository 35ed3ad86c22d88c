// The difficulty a headless game or the balance report starts with: set in the save file as the
// difficulty menu would, keeping everything else the file holds.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/HeadlessRunner.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerSaveFile.h"

namespace {

// Runs SetSavedDifficulty against an in-memory storage, once per row of a table giving the save
// text beforehand and the outcome expected. Each row gets its own engine, so no file carries over
// from one to the next. A row that expects no write ends after comparing the raw text; the others
// load the save back and check its difficulty, its XP and whether the old text survives under
// another name.
struct Case {
    const char* name;
    std::optional<std::string> fileBefore;  // the save file's text, or no file
    int difficulty;
    bool written;    // the save file is (re)written
    int xpAfter;     // the record's XP after
    bool keptAside;  // the old text was kept beside the save
};

PlayerStats WithXpAndDifficulty(int xp, int difficulty) {
    PlayerStats s;
    s.PlayerXP = xp;
    s.DifficultyID = difficulty;
    return s;
}

// Lets the game's own writer produce the text in a throwaway engine, then takes the first file in
// its storage, so the record must be the first entry there.
std::string RecordText(const PlayerStats& s) {
    engine::Engine e;
    EXPECT_TRUE(PlayerData::WriteRecord(e.storage(), s).ok);
    auto& files = static_cast<engine::MemoryStorage&>(e.storage()).files;
    return files.begin()->second;
}

TEST(SavedDifficulty, IsSetInTheSaveFileAndNothingElseIsLost) {
    const Case cases[] = {
        {"no file: a new record with the difficulty", std::nullopt, 3, true, 0, false},
        {"no file and the new record's difficulty: nothing written", std::nullopt, 1, false, 0, false},
        {"a saved game keeps its progress", RecordText(WithXpAndDifficulty(77, 1)), 2, true, 77, false},
        {"already at that difficulty: the file stays as it is", RecordText(WithXpAndDifficulty(77, 3)), 3,
         false, 77, false},
        {"a file with members it cannot read is kept aside first", std::string(R"({"PlayerXP":55})"), 3, true,
         55, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::CapturingLog log;
        engine::Engine e;
        auto& storage = static_cast<engine::MemoryStorage&>(e.storage());
        const std::string path = PlayerSaveFile::Path(storage);
        // Goes straight into the map before writeCount is read, so this setup cannot pass for a
        // write by the call under test.
        if (c.fileBefore) storage.files[path] = *c.fileBefore;
        const int writesBefore = storage.writeCount;

        std::string why;
        ASSERT_TRUE(content::SetSavedDifficulty(e, c.difficulty, &why)) << why;

        EXPECT_EQ(storage.writeCount > writesBefore && storage.files.count(path), c.written);
        if (!c.written) {
            // Checks count first because operator[] would insert an empty entry for a missing
            // file. With no file before, both sides must be nullopt: none was created.
            EXPECT_EQ(
                storage.files.count(path) ? std::optional<std::string>(storage.files[path]) : std::nullopt,
                c.fileBefore);
            continue;
        }
        PlayerSaveFile::LoadResult after = PlayerSaveFile::Load(storage);
        ASSERT_EQ(after.status, PlayerSaveFile::LoadStatus::Loaded);
        EXPECT_EQ(after.stats.DifficultyID, c.difficulty);
        EXPECT_EQ(after.stats.PlayerXP, c.xpAfter);
        bool aside = false;
        // Searches by content, so the test does not depend on the name the copy gets.
        for (auto& [name, text] : storage.files)
            aside = aside || (name != path && c.fileBefore && text == *c.fileBefore);
        EXPECT_EQ(aside, c.keptAside);
    }
}

}  // namespace
