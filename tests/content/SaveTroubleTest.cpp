// The save file in trouble, with the whole game on top: a file that is damaged, partly readable,
// unreadable, absurd or not a file at all, a folder where nothing can be moved aside, a disk that
// refuses writes, a quit before the file was read. In every case the game starts and plays on,
// and the player's original bytes survive somewhere in the data folder (or saving is refused with
// one error line so that they stay where they are).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "content/Autoplayer.h"
#include "content/HeadlessRunner.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "game/objectives/ShippedObjectives.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerSaveFile.h"
#include "game/profile/PlayerStatsField.h"
#include "game/profile/PlayerStatsJson.h"
#include "game/profile/PlayerStatsLimits.h"
#include "game/profile/SaveSession.h"
#include "game/runscreen/UIManager.h"
#include "game/waves/InfiniteSpawner.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kSave = "PlayerStatsData.json";
const std::string kBadName = std::string(kSave) + ".bad";

class DataDir {
  public:
    DataDir() {
        std::string t = (fs::temp_directory_path() / "wavetap-savetrouble-XXXXXX").string();
        if (mkdtemp(t.data())) path_ = t;
    }
    ~DataDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::all, ec);
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A player's progress: a run at wave 40 with some of everything.
PlayerStats Wave40() {
    PlayerStats s;
    s.InfiniteWaveCount = 40;
    s.InfiniteHighscore = 44;
    s.PlayerXP = 900;
    s.PAtkDam = 9;
    s.PlayerMaxHealth = 180;
    s.PlayerHealth = 150;
    s.zombieKills = 321;
    s.commonGatesRolled = 3;
    return s;
}

std::string Wave40Text() {
    return PlayerStatsJson::Write(Wave40());
}

// The record's text with one member's value replaced (or the member removed when value is empty).
std::string WithMember(const std::string& name, const std::string& value) {
    std::string text = Wave40Text();
    const std::string key = "\"" + name + "\":";
    const auto at = text.find(key);
    // A vector's value is an object of its own: it ends at its closing brace.
    const auto end = text[at + key.size()] == '{' ? text.find('}', at + key.size()) + 1
                                                  : text.find_first_of(",}", at + key.size());
    if (value.empty()) return text.erase(at, end - at + 1);
    return text.replace(at + key.size(), end - at - key.size(), value);
}

// The data folder's storage with faults to switch on, as a failing or locked-down device gives them.
class FaultyStorage : public engine::FileStorage {
  public:
    using FileStorage::FileStorage;
    std::optional<std::string> failSaveReads;  // reads of the save file fail with this
    mutable int failSaveReadsTimes = -1;       // that many times (-1: always)
    std::optional<std::string> failRenames;
    std::optional<std::string> failWrites;

    std::optional<std::string> ReadAll(const std::string& path, std::string* error,
                                       std::uint64_t maxBytes) const override {
        if (failSaveReads && failSaveReadsTimes != 0 && path == PlayerSaveFile::Path(*this)) {
            if (failSaveReadsTimes > 0) --failSaveReadsTimes;
            if (error) *error = *failSaveReads;
            return std::nullopt;
        }
        return FileStorage::ReadAll(path, error, maxBytes);
    }
    bool Rename(const std::string& from, const std::string& to, std::string* error) override {
        if (failRenames) {
            if (error) *error = *failRenames;
            return false;
        }
        return FileStorage::Rename(from, to, error);
    }
    bool WriteAllAtomic(const std::string& path, std::string_view content, std::string* error) override {
        if (failWrites) {
            if (error) *error = *failWrites;
            return false;
        }
        return FileStorage::WriteAllAtomic(path, content, error);
    }
};

// The game as the headless runner sets it up, on a faulty storage, with the autoplayer continuing
// the saved game.
struct Game {
    engine::CapturingLog log;
    engine::Engine eng;
    FaultyStorage* storage = nullptr;
    std::unique_ptr<content::Autoplayer> bot;

    Game(const std::string& dir, const std::function<void(FaultyStorage&)>& faults = {}) {
        content::SetUpGameEngine(eng, dir, 3);
        auto s = std::make_unique<FaultyStorage>(dir);
        storage = s.get();
        if (faults) faults(*storage);
        eng.SetStorage(std::move(s));
        EXPECT_NE(eng.LoadSceneNow("StartScreen"), nullptr);
        content::AutoplayerOptions o;
        o.continueGame = true;
        bot = std::make_unique<content::Autoplayer>(eng, o);
    }
    void Play(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) eng.Tick(1.0f / 60.0f, bot->NextInput());
    }
    bool PlayUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
            eng.Tick(1.0f / 60.0f, bot->NextInput());
        return done();
    }
    InfiniteSpawner* Spawner() { return eng.activeScene()->FindFirst<InfiniteSpawner>(); }
    int Wave() {
        InfiniteSpawner* s = Spawner();
        return s ? s->waveCounter : -1;
    }
    // Plays into the infinite scene and through its first wave start.
    void PlaysOn() {
        ASSERT_TRUE(PlayUntil([&] { return eng.ActiveSceneName() == "InfiniteScene" && Wave() >= 1; }, 15))
            << "scene " << eng.ActiveSceneName() << ", wave " << Wave();
        // Ten seconds on: kills, shop visits, the next wave. Enemies walk at some point, and fall.
        const double start = eng.time().time;
        const long long killsBefore = Kills();
        bool enemiesSeen = false;
        for (int i = 0; i < 600; ++i) {
            eng.Tick(1.0f / 60.0f, bot->NextInput());
            enemiesSeen = enemiesSeen || !eng.activeScene()->FindAllWithTag("Enemy").empty();
        }
        EXPECT_EQ(eng.ActiveSceneName(), "InfiniteScene");
        // (A death screen holds the time for a moment.)
        EXPECT_GT(eng.time().time, start + 5) << "the game stood still";
        EXPECT_TRUE(enemiesSeen) << "no enemies walked";
        EXPECT_GT(Kills(), killsBefore) << "no enemy fell";
    }
    long long Kills() {
        const PlayerStats& s = PlayerData::Instance()->playerStats;
        return 0LL + s.zombieKills + s.tankKills + s.goblinKills + s.wolfKills + s.dKnightKills +
               s.snakeKills + s.demonKills + s.statueKills;
    }
    std::vector<std::string> Problems() const {
        std::vector<std::string> out;
        for (const auto& l : log.Lines())
            if (l.level != engine::LogLevel::Info) out.push_back(l.text);
        return out;
    }
    bool Said(engine::LogLevel level, const std::string& part) const {
        for (const auto& l : log.Lines())
            if (l.level == level && l.text.find(part) != std::string::npos) return true;
        return false;
    }
};

// Every regular file under the folder holding exactly these bytes.
std::vector<std::string> FilesHolding(const std::string& dir, const std::string& bytes) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && !e.is_symlink() && ReadFile(e.path().string()) == bytes)
            out.push_back(e.path().filename().string());
    return out;
}

// What must be true of the folder once the game has quit.
enum class Kept {
    Original,       // the original bytes survive in some file of the data folder
    OddEntry,       // what stood at the save path (not a file) stands under an aside name
    SavingRefused,  // saving was refused: the file at the save path still holds the original
    Progress,       // nothing to keep aside: the save is the run's record
};

struct TroubleCase {
    const char* label;
    // Puts the trouble in place in the data folder; returns the save's original bytes, if any.
    std::function<std::string(const DataDir&)> prepare;
    std::function<void(FaultyStorage&)> faults;
    Kept kept;
    std::vector<std::string> problems;  // each must appear in a warning or error line
    // For Progress: a check of the saved record beyond its being whole.
    std::function<void(const json&)> saved = {};
};

std::string Put(const DataDir& d, const std::string& text) {
    WriteFile(d / kSave, text);
    return text;
}

// A value loaded beyond reach is saved within it at the quit (play may have moved it since).
std::function<void(const json&)> WithinReach(const char* member) {
    return [member](const json& saved) {
        PlayerStats record = PlayerStatsJson::Read(saved.dump()).stats;
        const auto changes = PlayerStatsLimits::Clamp(record);
        for (const auto& c : changes) EXPECT_NE(c.field, member) << c.from << " saved";
    };
}

class SaveTrouble : public ::testing::TestWithParam<TroubleCase> {};

TEST_P(SaveTrouble, TheGamePlaysOnAndTheProgressSurvives) {
    const TroubleCase& c = GetParam();
    DataDir dir;
    const std::string original = c.prepare(dir);
    std::string record;  // the record the run ended with, as the save file would hold it
    {
        Game game(dir.path(), c.faults);
        game.PlaysOn();
        game.eng.Quit();
        // Within the game's limits: the writer never writes what its reader would correct.
        PlayerStats bounded = PlayerData::Instance()->playerStats;
        PlayerStatsLimits::Clamp(bounded);
        record = PlayerStatsJson::Write(bounded);
        for (const auto& p : c.problems) {
            bool found = false;
            for (const auto& line : game.Problems()) found = found || line.find(p) != std::string::npos;
            EXPECT_TRUE(found) << "no warning or error about \"" << p << "\"";
        }
        // Each trouble is told once, not at every scene start or save point.
        std::vector<std::string> lines = game.Problems();
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end()) << "a problem told twice";
        if (c.kept == Kept::SavingRefused) {
            EXPECT_TRUE(game.Said(engine::LogLevel::Error, "saving is off for the rest of this run"));
            EXPECT_FALSE(game.Said(engine::LogLevel::Info, "Game Saved"));
        }
    }
    const std::string save = dir / kSave;
    switch (c.kept) {
        case Kept::Original:
            EXPECT_FALSE(FilesHolding(dir.path(), original).empty()) << "the original bytes are gone";
            break;
        case Kept::OddEntry: {
            const auto kind = fs::symlink_status(dir / (std::string(kSave) + ".bad")).type();
            EXPECT_TRUE(kind == fs::file_type::directory || kind == fs::file_type::fifo ||
                        kind == fs::file_type::symlink)
                << "the entry was not kept aside";
            break;
        }
        case Kept::SavingRefused:
            EXPECT_EQ(ReadFile(save), original);
            break;
        case Kept::Progress:
            break;
    }
    // Whatever happened, the save path now holds the run's own record (or the untouched original).
    if (c.kept != Kept::SavingRefused) {
        EXPECT_EQ(ReadFile(save), record) << "the quit did not save the run";
        if (c.saved) c.saved(json::parse(ReadFile(save)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveTrouble,
    ::testing::Values(
        // Damaged files: moved aside whole.
        TroubleCase{"Truncated",
                    [](const DataDir& d) { return Put(d, Wave40Text().substr(0, 100)); },
                    {},
                    Kept::Original,
                    {"is damaged"}},
        TroubleCase{"NulPadded",
                    [](const DataDir& d) { return Put(d, Wave40Text() + std::string(4096, '\0')); },
                    {},
                    Kept::Original,
                    {"contains NUL bytes"}},
        TroubleCase{"Huge",
                    [](const DataDir& d) { return Put(d, Wave40Text() + std::string(2 << 20, ' ')); },
                    {},
                    Kept::Original,
                    {"larger than"}},
        TroubleCase{"Empty", [](const DataDir& d) { return Put(d, ""); }, {}, Kept::Original, {"is damaged"}},
        // Partly readable: play goes on with new-game values for those members, and the file's own
        // bytes are kept aside before the first save replaces them.
        TroubleCase{"WrongType",
                    [](const DataDir& d) { return Put(d, WithMember("PlayerXP", "\"lots\"")); },
                    {},
                    Kept::Original,
                    {"PlayerXP"}},
        TroubleCase{"OutOfRange",
                    [](const DataDir& d) { return Put(d, WithMember("PAtkDam", "3000000000")); },
                    {},
                    Kept::Original,
                    {"PAtkDam"}},
        TroubleCase{"MissingMember",
                    [](const DataDir& d) { return Put(d, WithMember("zombieKills", "")); },
                    {},
                    Kept::Original,
                    {"zombieKills"}},
        // Unreadable (a read error that stays; see also the on-disk permission test below): it may
        // read at the next start, so it stays where it is and is never written over.
        TroubleCase{"ReadError",
                    [](const DataDir& d) { return Put(d, Wave40Text()); },
                    [](FaultyStorage& s) { s.failSaveReads = "Input/output error"; },
                    Kept::SavingRefused,
                    {"Could not read the save file", "Input/output error"}},
        // A read error that goes away at the next try: the game plays on from the save.
        TroubleCase{"OneReadError",
                    [](const DataDir& d) { return Put(d, Wave40Text()); },
                    [](FaultyStorage& s) {
                        s.failSaveReads = "Input/output error";
                        s.failSaveReadsTimes = 1;
                    },
                    Kept::Progress,
                    {},
                    [](const json& saved) { EXPECT_GE(saved["InfiniteWaveCount"].get<float>(), 40.0f); }},
        TroubleCase{"DamagedAndNoRename",
                    [](const DataDir& d) { return Put(d, "{\"IsNewGame\":"); },
                    [](FaultyStorage& s) { s.failRenames = "Operation not permitted"; },
                    Kept::SavingRefused,
                    {"is damaged"}},
        // The aside names: whatever kind of entry takes them, a free one is found.
        TroubleCase{"AsideNameIsAFolder",
                    [](const DataDir& d) {
                        fs::create_directory(d / kBadName);
                        return Put(d, "garbage");
                    },
                    {},
                    Kept::Original,
                    {"json.bad1"}},
        TroubleCase{"AThousandAsideFiles",
                    [](const DataDir& d) {
                        WriteFile(d / kBadName, "old 0");
                        for (int n = 1; n < 1000; ++n) WriteFile(d / (kBadName + std::to_string(n)), "old");
                        return Put(d, "garbage");
                    },
                    {},
                    Kept::Original,
                    {".bad-"}},
        // Not a file at the save path: kept aside, one warning, no hang.
        TroubleCase{"SavePathIsAFolder",
                    [](const DataDir& d) {
                        fs::create_directory(d / kSave);
                        return std::string();
                    },
                    {},
                    Kept::OddEntry,
                    {"a folder, not a file"}},
        TroubleCase{"SavePathIsAFifo",
                    [](const DataDir& d) {
                        EXPECT_EQ(mkfifo((d / kSave).c_str(), 0644), 0);
                        return std::string();
                    },
                    {},
                    Kept::OddEntry,
                    {"not a regular file"}},
        TroubleCase{"SavePathIsADanglingLink",
                    [](const DataDir& d) {
                        fs::create_symlink(d / "gone.json", d / kSave);
                        return std::string();
                    },
                    {},
                    Kept::OddEntry,
                    {"No such file or directory"}},
        // Not a file at the preferences' path: one warning, the save untouched by it.
        TroubleCase{"PreferencesIsAFifo",
                    [](const DataDir& d) {
                        EXPECT_EQ(mkfifo((d / "preferences.json").c_str(), 0644), 0);
                        return Put(d, Wave40Text());
                    },
                    {},
                    Kept::Progress,
                    {"Preferences file"}},
        TroubleCase{"PreferencesIsAFolder",
                    [](const DataDir& d) {
                        fs::create_directory(d / "preferences.json");
                        return Put(d, Wave40Text());
                    },
                    {},
                    Kept::Progress,
                    {"Preferences file"}},
        TroubleCase{"PreferencesHuge",
                    [](const DataDir& d) {
                        WriteFile(d / "preferences.json",
                                  "{\"Highscore\":1" + std::string(1 << 20, ' ') + "}");
                        return Put(d, Wave40Text());
                    },
                    {},
                    Kept::Progress,
                    {"larger than"}},
        // Absurd but well typed: brought within what play reaches, reported once, the file's own
        // bytes kept aside.
        TroubleCase{"WaveBeyondFloats",
                    [](const DataDir& d) { return Put(d, WithMember("InfiniteWaveCount", "3e38")); },
                    {},
                    Kept::Original,
                    {"beyond what play can reach", "InfiniteWaveCount 3e+38 to 10000"},
                    WithinReach("InfiniteWaveCount")},
        TroubleCase{"WaveAtTheLastWholeFloat",
                    [](const DataDir& d) { return Put(d, WithMember("InfiniteWaveCount", "16777216")); },
                    {},
                    Kept::Original,
                    {"InfiniteWaveCount 16777216 to 10000"},
                    WithinReach("InfiniteWaveCount")},
        TroubleCase{"WaveFarBelowZero",
                    [](const DataDir& d) { return Put(d, WithMember("InfiniteWaveCount", "-3e38")); },
                    {},
                    Kept::Original,
                    {"InfiniteWaveCount -3e+38 to -0.5"},
                    WithinReach("InfiniteWaveCount")},
        TroubleCase{
            "KillsAtTheLimit",
            [](const DataDir& d) { return Put(d, WithMember("zombieKills", std::to_string(INT_MAX))); },
            {},
            Kept::Original,
            {"zombieKills 2147483647 to 1000000000"},
            WithinReach("zombieKills")},
        TroubleCase{"DamageBelowAnyHit",
                    [](const DataDir& d) { return Put(d, WithMember("PAtkDam", std::to_string(INT_MIN))); },
                    {},
                    Kept::Original,
                    {"PAtkDam -2147483648 to 1"},
                    WithinReach("PAtkDam")},
        TroubleCase{
            "RangeUpgradesBelowZero",
            [](const DataDir& d) { return Put(d, WithMember("PAtkRangeCount", std::to_string(INT_MIN))); },
            {},
            Kept::Original,
            {"PAtkRangeCount -2147483648 to 1"},
            WithinReach("PAtkRangeCount")},
        TroubleCase{"NoMaxHealth",
                    [](const DataDir& d) { return Put(d, WithMember("PlayerMaxHealth", "0")); },
                    {},
                    Kept::Original,
                    {"PlayerMaxHealth 0 to 100"},
                    WithinReach("PlayerMaxHealth")},
        TroubleCase{"AttackBoxFarAway",
                    [](const DataDir& d) {
                        return Put(d, WithMember("PAtkRangePosition", R"({"x":3e38,"y":0,"z":0})"));
                    },
                    {},
                    Kept::Original,
                    {"PAtkRangePosition (3e+38, 0, 0) to (-0.8699999, 0.12, 0.036)"},
                    WithinReach("PAtkRangePosition")},
        // A claim array far longer than the objective list is cut to it at load: the file stays
        // small enough to be read back.
        TroubleCase{"ClaimsBeyondTheObjectives",
                    [](const DataDir& d) {
                        std::string claims = "[true";
                        while (claims.size() < PlayerStatsJson::kMaxBytes - 4096) claims += ",false";
                        return Put(d, WithMember("completedObjectives", claims + "]"));
                    },
                    {},
                    Kept::Progress,
                    {},
                    [](const json& saved) {
                        EXPECT_EQ(saved["completedObjectives"].size(), ShippedObjectives().size());
                        EXPECT_TRUE(saved["completedObjectives"][0].get<bool>())
                            << "the claim that fits stays";
                    }}),
    [](const auto& info) { return std::string(info.param.label); });

// Saves no game can reach, every member of a kind at once: the autoplayer's headless game from
// each plays on and kills enemies, with one warning naming what was brought within reach and
// nothing else to report (the sanitizer build stops at any overflow).
struct AbsurdCase {
    const char* label;
    std::function<void(json&)> edit;
};

void EveryMember(json& j, PlayerStatsFieldType type, const json& value) {
    for (const auto& f : PlayerStatsField::All()) {
        if (f.type() != type) continue;
        if (type == PlayerStatsFieldType::Vector)
            j[std::string(f.name)] = {{"x", value}, {"y", value}, {"z", value}};
        else
            j[std::string(f.name)] = value;
    }
}

class AbsurdSave : public ::testing::TestWithParam<AbsurdCase> {};

TEST_P(AbsurdSave, TheHeadlessGamePlaysOnAndKills) {
    DataDir dir;
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(Wave40Text());
    json edited = j;
    GetParam().edit(edited);
    WriteFile(dir / kSave, edited.dump());
    content::HeadlessOptions o;
    o.bot = true;
    o.continueGame = true;
    o.seconds = 60;
    o.dataDir = dir.path();
    o.progress = [](const std::string&) {};
    engine::CapturingLog log;
    const content::HeadlessResult run = content::PlayHeadlessGame(o);
    ASSERT_TRUE(run.ran);
    EXPECT_TRUE(run.noSave.empty()) << run.noSave;
    const json line = json::parse(run.summary);
    EXPECT_GT(line["kills"].get<long long>(), 0) << run.summary;
    std::vector<std::string> told;
    for (const auto& l : log.Lines()) {
        if (l.level == engine::LogLevel::Warning &&
            l.text.find("beyond what play can reach") != std::string::npos)
            told.push_back(l.text);
        EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
    }
    EXPECT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    // What the game saved reads whole, and the file it replaced is kept aside once.
    EXPECT_EQ(PlayerStatsJson::Read(ReadFile(dir / kSave)).status, PlayerStatsJson::Status::Ok);
    EXPECT_EQ(FilesHolding(dir.path(), edited.dump()), std::vector<std::string>{kBadName});

    // The game's own save plays on without a word, and keeps nothing more aside.
    engine::CapturingLog again;
    ASSERT_TRUE(content::PlayHeadlessGame(o).ran);
    for (const auto& l : again.Lines()) EXPECT_EQ(l.level, engine::LogLevel::Info) << l.text;
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
        aside += e.path().filename().string().rfind(kBadName, 0) == 0;
    EXPECT_EQ(aside, 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryMember, AbsurdSave,
    ::testing::Values(
        AbsurdCase{"FloatsAt3e38", [](json& j) { EveryMember(j, PlayerStatsFieldType::Float, 3e38); }},
        AbsurdCase{"FloatsAtMinus3e38", [](json& j) { EveryMember(j, PlayerStatsFieldType::Float, -3e38); }},
        AbsurdCase{"VectorsAt3e38", [](json& j) { EveryMember(j, PlayerStatsFieldType::Vector, 3e38); }},
        AbsurdCase{"VectorsAtMinus3e38",
                   [](json& j) { EveryMember(j, PlayerStatsFieldType::Vector, -3e38); }},
        AbsurdCase{"IntsAtIntMin", [](json& j) { EveryMember(j, PlayerStatsFieldType::Int, INT_MIN); }},
        AbsurdCase{"IntsAtIntMax", [](json& j) { EveryMember(j, PlayerStatsFieldType::Int, INT_MAX); }},
        AbsurdCase{"NoMaxHealth",
                   [](json& j) {
                       j["PlayerMaxHealth"] = 0;
                       j["PlayerHealth"] = 0;
                   }}),
    [](const auto& info) { return std::string(info.param.label); });

// A quit before the scene's store has read the file (the first frame, or the frame the game scene
// starts) leaves the file as it was: the store's start values are not the player's progress.
struct EarlyQuitCase {
    const char* label;
    float seconds;
};

class QuitBeforeTheFileIsRead : public ::testing::TestWithParam<EarlyQuitCase> {};

TEST_P(QuitBeforeTheFileIsRead, LeavesItAsItWas) {
    DataDir dir;
    const std::string original = Put(dir, Wave40Text());
    content::HeadlessOptions o;
    o.continueGame = true;
    o.seconds = GetParam().seconds;
    o.dataDir = dir.path();
    o.progress = [](const std::string&) {};
    engine::CapturingLog log;
    EXPECT_FALSE(content::PlayHeadless(o).empty());
    EXPECT_EQ(ReadFile(dir / kSave), original);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "Failed to save data"));
}

INSTANTIATE_TEST_SUITE_P(Runs, QuitBeforeTheFileIsRead,
                         ::testing::Values(EarlyQuitCase{"NoFrame", 0.001f},
                                           EarlyQuitCase{"FirstFrameOfTheGameScene", 0.3333f}),
                         [](const auto& info) { return std::string(info.param.label); });

// Any host: a game scene built and quit at once, without a frame, writes nothing.
TEST(QuitBeforeTheFileIsRead, InAGameSceneQuitAtOnce) {
    DataDir dir;
    const std::string original = Put(dir, Wave40Text());
    engine::Engine eng;
    content::SetUpGameEngine(eng, dir.path(), 1);
    ASSERT_NE(eng.LoadSceneNow("InfiniteScene"), nullptr);
    eng.Quit();
    EXPECT_EQ(ReadFile(dir / kSave), original);
}

// With no file there is nothing to lose: a quit before the load saves, as every quit does.
TEST(QuitBeforeTheFileIsRead, WithNoFileSaves) {
    DataDir dir;
    engine::Engine eng;
    content::SetUpGameEngine(eng, dir.path(), 1);
    ASSERT_NE(eng.LoadSceneNow("InfiniteScene"), nullptr);
    eng.Quit();
    const auto saved = PlayerStatsJson::Read(ReadFile(dir / kSave));
    ASSERT_EQ(saved.status, PlayerStatsJson::Status::Ok);
    EXPECT_EQ(saved.stats.PlayerHealth, 100);
}

// Two games on one data folder: the second says so and plays on without saving; the first's
// saves, and its temporary files, are untouched by it.
TEST(SaveTroubleFolder, ASecondGameOnTheFolderPlaysWithoutSaving) {
    DataDir dir;
    Put(dir, Wave40Text());
    Game first(dir.path());
    ASSERT_TRUE(first.PlayUntil([&] { return first.Wave() >= 41; }, 30));
    const std::string inFlight = dir / (std::string(kSave) + engine::FileStorage::kTemporaryInfix + "Ab12Cd");
    WriteFile(inFlight, "the first game's save in progress");
    {
        Game second(dir.path());
        second.PlaysOn();
        EXPECT_TRUE(second.Said(engine::LogLevel::Error, "another game is using the data folder"));
        EXPECT_GE(second.Wave(), 40) << "the second game plays on from the save";
        second.eng.Quit();
        EXPECT_FALSE(second.Said(engine::LogLevel::Info, "Game Saved"));
        EXPECT_EQ(SaveSession::Of(second.eng).CurrentTrouble(), SaveSession::Trouble::FolderInUse);
    }
    EXPECT_TRUE(fs::exists(inFlight)) << "the second game removed the first's temporary file";
    fs::remove(inFlight);
    first.Play(1);
    first.eng.Quit();
    EXPECT_TRUE(first.Said(engine::LogLevel::Info, "Game Saved"));
    EXPECT_EQ(ReadFile(dir / kSave), PlayerStatsJson::Write(PlayerData::Instance()->playerStats))
        << "the first game's quit did not save";
}

// The start screen tells the player what became of the save, above everything else.
struct NoticeCase {
    const char* label;
    std::function<void(const DataDir&)> prepare;
    std::function<void(FaultyStorage&)> faults;
    std::vector<std::string> says;  // empty: no notice
    bool offersRestore;
};

struct StartScreenGame {
    engine::CapturingLog log;
    engine::Engine eng;
    std::unique_ptr<engine::FileStorage> other;  // another game's hold on the folder
    StartScreenGame(const DataDir& dir, const std::function<void(FaultyStorage&)>& faults) {
        content::SetUpGameEngine(eng, dir.path(), 1);
        auto s = std::make_unique<FaultyStorage>(dir.path());
        if (faults) faults(*s);
        eng.SetStorage(std::move(s));
        EXPECT_NE(eng.LoadSceneNow("StartScreen"), nullptr);
        Frames(3);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng.Tick(1.0f / 60.0f, {});
    }
    // "MenuUI/Play": a child by name under an object by name.
    engine::GameObject* Find(const std::string& path) {
        const auto slash = path.find('/');
        engine::GameObject* o = eng.activeScene()->FindByName(path.substr(0, slash), true);
        if (o && slash != std::string::npos) o = o->transform.Find(path.substr(slash + 1));
        return o;
    }
    bool Shown(const std::string& name) {
        engine::GameObject* o = Find(name);
        return o && o->activeInHierarchy();
    }
    std::string Message() {
        engine::GameObject* panel = Find("SaveNotice");
        engine::GameObject* m = panel ? panel->transform.Find("Message") : nullptr;
        return m ? m->GetComponent<engine::Text>()->text : std::string();
    }
    engine::Button* ButtonOf(const std::string& name) {
        engine::GameObject* panel = Find("SaveNotice");
        engine::GameObject* b = panel ? panel->transform.Find(name) : nullptr;
        return b ? b->GetComponent<engine::Button>() : nullptr;
    }
};

class StartScreenNotice : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(StartScreenNotice, TellsThePlayer) {
    const NoticeCase& c = GetParam();
    DataDir dir;
    c.prepare(dir);
    // Another game already holds the folder when its label says so.
    std::unique_ptr<engine::FileStorage> other;
    if (std::string(c.label) == "AnotherGame") {
        other = std::make_unique<engine::FileStorage>(dir.path());
        ASSERT_EQ(other->ClaimFolder(), engine::FolderClaim::Held);
    }
    StartScreenGame game(dir, c.faults);
    EXPECT_EQ(game.Shown("SaveNotice"), !c.says.empty());
    const std::string message = game.Message();
    for (const auto& part : c.says) EXPECT_NE(message.find(part), std::string::npos) << message;
    if (c.says.empty()) return;
    engine::Button* restore = game.ButtonOf("Restore");
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->gameObject().activeInHierarchy(), c.offersRestore);
    // Read and closed: it stays closed, and the menu takes taps again.
    game.ButtonOf("OK")->Click();
    game.Frames(2);
    EXPECT_FALSE(game.Shown("SaveNotice"));
}

INSTANTIATE_TEST_SUITE_P(
    Troubles, StartScreenNotice,
    ::testing::Values(NoticeCase{"AllWell", [](const DataDir& d) { Put(d, Wave40Text()); }, {}, {}, false},
                      NoticeCase{"NoSaveYet", [](const DataDir&) {}, {}, {}, false},
                      NoticeCase{"DamagedWithAWholeCopyAside",
                                 [](const DataDir& d) {
                                     WriteFile(d / kBadName, Wave40Text());
                                     WriteFile(d / (kBadName + "1"),
                                               "{\"PlayerXP\":5}");  // newer, but not whole
                                     Put(d, "garbage");
                                 },
                                 {},
                                 {"damaged", "PlayerStatsData.json.bad2",
                                  "PlayerStatsData.json.bad\n(wave 40, 900 XP)"},
                                 true},
                      NoticeCase{"DamagedWithNothingAside",
                                 [](const DataDir& d) { Put(d, "garbage"); },
                                 {},
                                 {"damaged", "PlayerStatsData.json.bad", "no whole copy"},
                                 false},
                      NoticeCase{"Unreadable",
                                 [](const DataDir& d) { Put(d, Wave40Text()); },
                                 [](FaultyStorage& s) { s.failSaveReads = "Input/output error"; },
                                 {"could not be read", "Input/output error", "NOT be saved"},
                                 false},
                      NoticeCase{"DamagedAndStuck",
                                 [](const DataDir& d) { Put(d, "garbage"); },
                                 [](FaultyStorage& s) { s.failRenames = "Operation not permitted"; },
                                 {"could\nnot be put aside", "NOT be saved"},
                                 false},
                      NoticeCase{"AnotherGame",
                                 [](const DataDir& d) { Put(d, Wave40Text()); },
                                 {},
                                 {"Another wavetap game", "NOT be saved"},
                                 false}),
    [](const auto& info) { return std::string(info.param.label); });

// The restore puts the newest whole copy back (the damaged file stays aside) and Continue plays on
// from it.
TEST(StartScreenNotice, RestoreBringsTheCopyBackAndContinuePlaysIt) {
    DataDir dir;
    WriteFile(dir / kBadName, Wave40Text());
    Put(dir, "garbage");
    StartScreenGame game(dir, {});
    ASSERT_TRUE(game.Shown("SaveNotice"));
    game.ButtonOf("Restore")->Click();
    game.Frames(1);
    EXPECT_EQ(ReadFile(dir / kSave), Wave40Text());
    EXPECT_EQ(ReadFile(dir / (kBadName + "1")), "garbage") << "the damaged file stays aside";
    EXPECT_NE(game.Message().find("restored from\nPlayerStatsData.json.bad"), std::string::npos)
        << game.Message();
    EXPECT_FALSE(game.ButtonOf("Restore")->gameObject().activeInHierarchy());
    game.ButtonOf("OK")->Click();
    game.Frames(1);
    game.Find("MenuUI/Play")->GetComponent<engine::Button>()->Click();
    game.Frames(1);
    engine::Button* cont = game.Find("StartUI/Continue")->GetComponent<engine::Button>();
    ASSERT_TRUE(cont->IsInteractable()) << "Continue does not see the restored save";
    cont->Click();
    game.Frames(30);
    ASSERT_EQ(game.eng.ActiveSceneName(), "InfiniteScene");
    EXPECT_EQ(PlayerData::Instance()->playerStats.PlayerXP, 900);
    InfiniteSpawner* spawner = game.eng.activeScene()->FindFirst<InfiniteSpawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_GE(spawner->waveCounter, 40);
}

// A disk that refuses writes: each save point fails with its cause and leaves the old file, but
// the run does not go back to it at the next scene; once the disk takes writes again, the next
// save point writes the newest record.
TEST(SaveTroubleDisk, AFailedSaveKeepsTheNewestRecordForTheNextScene) {
    DataDir dir;
    const std::string original = Put(dir, Wave40Text());
    Game game(dir.path());
    ASSERT_TRUE(game.PlayUntil([&] { return game.Wave() >= 42; }, 120)) << "wave " << game.Wave();
    game.storage->failWrites = "Read-only file system";
    UIManager* ui = game.eng.activeScene()->FindFirst<UIManager>();
    ASSERT_NE(ui, nullptr);
    ui->MainMenu();  // a save point, then the start screen
    const float reached = PlayerData::Instance()->playerStats.InfiniteWaveCount;
    EXPECT_TRUE(game.Said(engine::LogLevel::Error, "Failed to save data: Read-only file system"));
    EXPECT_EQ(ReadFile(dir / kSave), original) << "the old file stays whole";
    ASSERT_TRUE(game.PlayUntil([&] { return game.eng.ActiveSceneName() == "StartScreen"; }, 2));
    game.Play(0.5f);  // the start screen's store has loaded
    EXPECT_EQ(PlayerData::Instance()->playerStats.InfiniteWaveCount, reached) << "the run went back";

    // Continue: the game scene picks up the newest record too.
    ASSERT_TRUE(game.PlayUntil([&] { return game.eng.ActiveSceneName() == "InfiniteScene"; }, 10));
    game.Play(0.5f);
    EXPECT_GE(game.Wave(), static_cast<int>(reached));

    game.storage->failWrites.reset();
    game.eng.Quit();
    const json saved = json::parse(ReadFile(dir / kSave));
    EXPECT_GE(saved["InfiniteWaveCount"].get<float>(), reached) << "the retry wrote the newest record";
}

// Mode 000 for a player who is not the owner's superuser: the real open fails with "Permission
// denied" at every try, and the file stays where it is with saving off. Run as root, the check
// drops to an unprivileged user in a child process, so that it exercises the real failure there too.
TEST(SaveTroubleDisk, AFileThePlayerMayNotReadStaysWhereItIs) {
    DataDir dir;
    const std::string original = Put(dir, Wave40Text());
    ASSERT_EQ(chmod((dir / kSave).c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);  // the unprivileged player could rename in it
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        engine::FileStorage storage(dir.path());
        engine::CapturingLog log;
        auto loaded = PlayerSaveFile::Load(storage);
        const bool denied = loaded.status == PlayerSaveFile::LoadStatus::Unreadable &&
                            loaded.problem == "Permission denied" && loaded.blocked && loaded.movedTo.empty();
        _exit(denied ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // A superuser that cannot become an ordinary user (an unmapped user in a container) cannot
    // meet the failure at all.
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the file was read, or moved";
    EXPECT_FALSE(fs::exists(dir / (std::string(kSave) + ".bad")));
    ASSERT_EQ(chmod((dir / kSave).c_str(), 0644), 0);
    EXPECT_EQ(ReadFile(dir / kSave), original);
}

}  // namespace
