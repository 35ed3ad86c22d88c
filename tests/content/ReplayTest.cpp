// Recorded games: the file keeps everything a game was given, a damaged or foreign file is told
// apart and refused, a recorded game plays again to the same results line, and one that plays
// differently is caught at the first second it differs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "content/Autoplayer.h"
#include "content/HeadlessRunner.h"
#include "content/PlaySession.h"
#include "content/ReplayFile.h"
#include "content/ReplayPlayback.h"
#include "content/ReplayRecorder.h"
#include "content/Scenes.h"
#include "engine/engine.h"
#include "game/SceneNames.h"

namespace {

namespace fs = std::filesystem;
using content::Replay;
using content::ReplayEvent;
using content::ReplayEventKind;
using content::ReplayProblem;

// Owns a directory under the system's temporary folder for as long as the object lives. The
// process id in the name keeps test programs running at the same time apart, but two folders with
// the same tag in one process would share a path, and the second would wipe the first. It is
// handed on by reference because a copy's destructor would delete the directory too.
struct Folder {
    fs::path path;
    explicit Folder(const std::string& tag) {
        path = fs::temp_directory_path() / ("wavetap-replay-" + tag + "-" + std::to_string(::getpid()));
        // A run that ended before its destructor may have left a directory under the same process
        // id, so it is cleared before a new one is made.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        // The overload with an error code does not report a failed removal by throwing; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// Reads in binary, so zero bytes and line ends come through as they are. A file that cannot be
// opened gives an empty string, so a caller that needs the file has to check for that.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces what the file held. The stream is a temporary, so it is flushed and closed by the end
// of the statement and the bytes can be read back at once. A failed write goes unreported here.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Leaves the kind at its default, which stands for an input; the other kinds are built by Other.
ReplayEvent Input(int64_t frame, bool down, bool up, bool held, float x, float y, bool back = false) {
    ReplayEvent e;
    e.frame = frame;
    e.input.pointerDown = down;
    e.input.pointerUp = up;
    e.input.pointerHeld = held;
    e.input.pointerPosition = {x, y};
    e.input.backPressed = back;
    return e;
}

// Only a Screen event is given a size here; the other kinds keep the default one.
ReplayEvent Other(int64_t frame, ReplayEventKind kind, engine::Vec2 screen = {}) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = kind;
    e.screen = screen;
    return e;
}

// A replay with every kind of line, values that print badly as decimals, and a save file that is
// not text.
Replay Sample() {
    Replay r;
    // The largest 64-bit value: a seed passed through a signed integer or a double on its way to
    // the file and back would come out different.
    r.start.seed = 18446744073709551615ull;
    r.start.build = "a test";
    // The explicit length carries the string past its zero byte, where a plain C string would end.
    // The byte 0xff is not valid UTF-8, so the file format has to keep the record as bytes and not
    // as text.
    r.start.record = std::string("{\"PlayerXP\":5}\n\xff\x00 tail", 18);
    r.start.settings = "{\"Vibration\":1}";
    r.start.screen = {540, 960};
    // 270.125 is exact in binary, while 0.1f, 271.3f and 1e-7f are not and come back equal only if
    // enough digits are written. Three events share frame 60, so their order among themselves has
    // to survive as well.
    r.events = {Input(0, true, false, true, 270.125f, 0.1f),      Input(1, false, false, true, 271.3f, 1e-7f),
                Input(2, false, true, false, 271.3f, 1e-7f),      Other(60, ReplayEventKind::FocusLost),
                Other(60, ReplayEventKind::Screen, {1080, 2340}), Input(60, false, false, false, 0, 0, true),
                Other(700, ReplayEventKind::Background)};
    content::StateSample s;
    s.frame = 60;
    s.scene = "InfiniteScene";
    s.wave = 3;
    // The numbers sit at the edges of their types: a negative count, 4,000,000,000 kills, which is
    // more than a signed 32-bit integer holds, and a world value with all 32 bits set.
    s.xp = -2;
    s.health = 100;
    s.kills = 4000000000;
    s.world = 0xffffffffu;
    s.record = 0;
    r.samples = {s};
    // The second sample reuses the first, so it differs from it only in frame and world.
    s.frame = 120;
    s.world = 7;
    r.samples.push_back(s);
    r.frames = 720;
    r.ended = true;
    r.results = "{\"seed\":1,\"frames\":720}";
    return r;
}

// The text with its last line made right again for what comes before it (a value damaged in a way
// the check sum would otherwise catch first).
std::string Sealed(std::string text) {
    // The search starts one character before the closing newline, so it finds the newline that
    // ends the line before. The text must end in a newline, as WriteReplay leaves it.
    const size_t last = text.rfind('\n', text.size() - 2) + 1;
    const std::string body = text.substr(0, last);
    std::string end = text.substr(last);
    // The check sum is the last word of the last line and covers only the lines above it.
    // Everything up to the last space is kept, so a last line "a b old" becomes "a b new".
    end = end.substr(0, end.rfind(' ') + 1) + content::ReplayCheckSum(body) + "\n";
    return body + end;
}

// Changes the first match only. If the pattern is missing, the test fails here with the pattern
// named and the text goes back unchanged; that happens when the file format moves on and a damage
// case no longer fits it.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(ReplayFile, EverythingWrittenReadsBackToTheBit) {
    const Replay r = Sample();
    const std::string text = content::WriteReplay(r);
    content::ReplayRead read = content::ReadReplay(text);
    ASSERT_TRUE(read.replay) << read.error << "\n" << text;
    // A reference into read, which is assigned again further down, so back must not be used after
    // that.
    const Replay& back = *read.replay;
    EXPECT_EQ(back.start.seed, r.start.seed);
    EXPECT_EQ(back.start.build, r.start.build);
    EXPECT_EQ(back.start.record, r.start.record);
    EXPECT_EQ(back.start.settings, r.start.settings);
    EXPECT_EQ(back.start.screen, r.start.screen);
    EXPECT_EQ(back.events, r.events);
    EXPECT_EQ(back.samples, r.samples);
    EXPECT_EQ(back.frames, r.frames);
    EXPECT_TRUE(back.ended);
    EXPECT_EQ(back.results, r.results);
    // Writing what was read must give the same text again, which also covers whatever the
    // comparisons above do not look at.
    EXPECT_EQ(content::WriteReplay(back), text);

    // No save file and no settings are told apart from empty ones.
    Replay none = r;
    none.start.record.reset();
    none.start.settings = "";
    read = content::ReadReplay(content::WriteReplay(none));
    ASSERT_TRUE(read.replay) << read.error;
    EXPECT_FALSE(read.replay->start.record);
    EXPECT_EQ(read.replay->start.settings, std::optional<std::string>(""));
}

// One way to spoil a good file and the refusal expected for it. The damage is a plain function
// pointer, so the lambdas in the table cannot capture anything.
struct DamageCase {
    const char* name;
    std::string (*damage)(const std::string& text);
    ReplayProblem problem;
    const char* says;  // part of the error a person reads
};

// GoogleTest finds this by argument lookup, so it has to stay in the same namespace as DamageCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplayDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ReplayDamage, IsRefusedWithItsReason) {
    const DamageCase& c = GetParam();
    const std::string text = content::WriteReplay(Sample());
    const std::string damaged = c.damage(text);
    // A damage that changed nothing would leave a good file, and the checks below would then blame
    // the reader for accepting it.
    ASSERT_NE(damaged, text);
    const content::ReplayRead read = content::ReadReplay(damaged);
    EXPECT_FALSE(read.replay);
    EXPECT_EQ(read.problem, c.problem) << read.error;
    EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
}

// Cases wrapped in Sealed carry a right check sum, so the reader gets past it to the damaged value
// itself. Frames in the file count from the line before: the Background event at 700 follows the
// sample at 120 and is written b580, and the screen change at the same frame as its forerunner is
// s0. A negative step such as i-1 therefore means going back in time.
INSTANTIATE_TEST_SUITE_P(
    ReplayFile, ReplayDamage,
    ::testing::Values(
        DamageCase{"Empty", [](const std::string&) { return std::string(); }, ReplayProblem::NotAReplay,
                   "not a wavetap replay"},
        DamageCase{"ASaveFileInstead", [](const std::string&) { return std::string("{\"PlayerXP\":1}"); },
                   ReplayProblem::NotAReplay, "not a wavetap replay"},
        DamageCase{"CutInTheFirstLine", [](const std::string& t) { return t.substr(0, 16); },
                   ReplayProblem::Damaged, "cut short"},
        DamageCase{"CutInTheMiddle", [](const std::string& t) { return t.substr(0, t.size() / 2); },
                   ReplayProblem::Damaged, "cut short"},
        DamageCase{"CutAtALineEnd",
                   [](const std::string& t) { return t.substr(0, t.rfind('\n', t.size() - 2) + 1); },
                   ReplayProblem::Damaged, "cut short"},
        DamageCase{"LastByteLost", [](const std::string& t) { return t.substr(0, t.size() - 1); },
                   ReplayProblem::Damaged, "cut short"},
        DamageCase{"ABitFlippedInAnInput",
                   [](const std::string& t) {
                       std::string d = t;
                       // From the newline, four characters on skips the "i", the frame step 0 and
                       // a space, and lands on the flags of the first input. The text is not
                       // sealed again, so the old check sum gives the change away.
                       d[t.find("\ni") + 4] ^= 0x04;
                       return d;
                   },
                   ReplayProblem::Damaged, "check sum"},
        DamageCase{"ABitFlippedInTheSeed",
                   [](const std::string& t) {
                       std::string d = t;
                       // The pattern is seven characters long, so eight lands on the second
                       // character of the value. Flipping the lowest bit of a digit gives another
                       // digit, 8 becoming 9 for instance, so the line still looks well formed and
                       // the check sum has to catch it.
                       d[t.find("\"seed\":") + 8] ^= 0x01;
                       return d;
                   },
                   ReplayProblem::Damaged, "check sum"},
        DamageCase{
            "AnotherFormat",
            [](const std::string& t) { return Replace(t, "wavetap replay 1\n", "wavetap replay 2\n"); },
            ReplayProblem::OtherBuild, "format 2"},
        DamageCase{"AnotherBuildsRules",
                   [](const std::string& t) {
                       // Sealed, so that the rules number is the only thing wrong. The case above
                       // it is not sealed and still reports its format, which means the first line
                       // is judged before the check sum.
                       return Sealed(Replace(t, "{\"rules\":" + std::to_string(content::kReplayRules) + ",",
                                             "{\"rules\":77,"));
                   },
                   ReplayProblem::OtherBuild, "rules 77"},
        DamageCase{"AFrameGoingBack",
                   [](const std::string& t) { return Sealed(Replace(t, "\ni1 ", "\ni-1 ")); },
                   ReplayProblem::Damaged, "line 4"},
        DamageCase{"AnInputOutOfRange",
                   [](const std::string& t) { return Sealed(Replace(t, "\ni1 4 ", "\ni1 16 ")); },
                   ReplayProblem::Damaged, "a damaged input"},
        DamageCase{"APositionNoNumber",
                   [](const std::string& t) { return Sealed(Replace(t, " 270.125 ", " nan ")); },
                   ReplayProblem::Damaged, "a damaged input"},
        DamageCase{"ACanvasOfNoSize",
                   [](const std::string& t) { return Sealed(Replace(t, "s0 1080 2340", "s0 0 2340")); },
                   ReplayProblem::Damaged, "canvas"},
        DamageCase{"AnEventAfterTheLastFrame",
                   [](const std::string& t) { return Sealed(Replace(t, "\nb580\n", "\nb581\n")); },
                   ReplayProblem::Damaged, "beyond the frames"},
        DamageCase{"AnUnknownLine",
                   [](const std::string& t) { return Sealed(Replace(t, "\nb580\n", "\nx580\n")); },
                   ReplayProblem::Damaged, "unknown"},
        DamageCase{
            "ResultsNoObject",
            [](const std::string& t) { return Sealed(Replace(t, "{\"seed\":1,\"frames\":720}", "[1]")); },
            ReplayProblem::Damaged, "results"},
        DamageCase{"NoSeed",
                   [](const std::string& t) { return Sealed(Replace(t, "\"seed\":", "\"sead\":")); },
                   ReplayProblem::Damaged, "no seed"}),
    case_names::Printed());

namespace {

// A game the autoplayer plays through a session with a recorder, as the window plays it: the canvas
// changes size after ten seconds and the window loses the focus near the end. A copy of the file is
// taken after 1,300 frames, as a crash would leave it.
struct RecordedGame {
    // Stays empty if the start screen could not be loaded; the first test on the game checks for
    // that.
    std::string results;
    std::string file, cutShort;
};

// Forty seconds of play at 60 frames a second. It has to stay above 2300, the last frame at which
// Record does something.
constexpr int kGameFrames = 2400;

// The engine is declared first and so outlives the session, the recorder and the autoplayer, which
// all work on it. The replay files lie beside the data folder and not in it, so the game's own
// files and the recordings do not mix.
RecordedGame Record(const Folder& dir, uint64_t seed) {
    RecordedGame g;
    g.file = dir / "game.replay";
    g.cutShort = dir / "cut.replay";
    const std::string data = dir / "data";
    fs::create_directories(data);
    engine::Engine e;
    content::SetUpGameEngine(e, data, seed);
    e.screenSize = {540, 960};
    content::PlaySession session(e, seed);
    content::ReplayRecorder recorder(e, g.file, seed);
    session.SetRecorder(&recorder);
    if (!e.LoadSceneNow(scenes::kStartScreen)) return g;
    content::AutoplayerOptions quiet;
    quiet.progress = [](const std::string&) {};
    content::Autoplayer bot(e, quiet);
    // Resizing and losing the focus come before the frame they belong to, so they take effect from
    // that frame on.
    for (int f = 0; f < kGameFrames; ++f) {
        if (f == 600) session.Resize({720, 1280});
        if (f == 2300) session.Away(content::Away::FocusLost);
        // Frames 0 to 1299 have been played at this point. The recorder writes every 600 frames,
        // so the copy holds the write made at 1200 and lacks the last 100 frames.
        if (f == 1300) fs::copy_file(g.file, g.cutShort);
        session.Frame(bot.NextInput());
    }
    session.Quit();
    g.results = session.Results();
    // The results are taken after Quit and handed to the recorder, so the file ends with the same
    // line the tests compare against.
    recorder.End(session.frame(), g.results);
    return g;
}

// An empty drift means that the playback agreed with the recorded samples.
struct Played {
    std::string results, drift;
    int64_t frames = 0;
};

// Plays the replay to its end in a data folder of its own. Callers sharing a Folder must each pass
// a different name, and not "data" beside a recorded game, or a play would start on files that an
// earlier one left.
Played Play(const Replay& r, const Folder& dir, const std::string& name) {
    Played p;
    const std::string data = dir / name;
    fs::create_directories(data);
    content::ReplayPlayback play(r);
    std::string why;
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(play.Start(data, &why)) << why;
    while (!play.Done()) play.Step();
    p.frames = play.frame();
    p.results = play.Finish();
    p.drift = play.drift();
    return p;
}

// A file that does not load fails the test here and gives an empty replay, so the caller goes on
// with something valid to look at.
Replay Load(const std::string& path) {
    std::string why;
    std::optional<Replay> r = content::LoadReplay(path, &why);
    EXPECT_TRUE(r) << why;
    return r ? *r : Replay{};
}

// The game is recorded once and shared by the tests of this suite, since playing it takes 2,400
// frames. Tests must leave the files as they are; one that needs a changed replay alters the copy
// that Load returns.
class ReplayGame : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new Folder("game");
        // The folder must exist first, as Record writes into it.
        game_ = new RecordedGame(Record(*dir_, 5));
    }
    static void TearDownTestSuite() {
        delete game_;
        delete dir_;
    }
    static Folder* dir_;
    static RecordedGame* game_;
};
Folder* ReplayGame::dir_ = nullptr;
RecordedGame* ReplayGame::game_ = nullptr;

}  // namespace

TEST_F(ReplayGame, PlaysAgainToTheSameResultsLine) {
    ASSERT_FALSE(game_->results.empty());
    const Replay r = Load(game_->file);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.results, game_->results);
    EXPECT_EQ(r.frames, kGameFrames);
    const Played p = Play(r, *dir_, "again");
    EXPECT_EQ(p.drift, "");
    EXPECT_EQ(p.results, game_->results);
    EXPECT_NE(game_->results.find("\"frames\":2400"), std::string::npos) << game_->results;
    // The comma closes the number, so only a count of exactly zero matches.
    EXPECT_EQ(game_->results.find("\"kills\":0,"), std::string::npos)
        << "the autoplayer struck nothing: a game without play proves little\n"
        << game_->results;

    // Compact: at this rate (the autoplayer strikes eight times a second) a 30-minute game stays
    // well under a megabyte.
    const auto bytes = fs::file_size(game_->file);
    // Thirty minutes are 108,000 frames, 45 times this game, so the file may take up to 13,333
    // bytes. The division is in whole numbers: a kGameFrames that does not divide 108,000 would
    // round the factor down and loosen the limit.
    EXPECT_LT(bytes * (30 * 3600 / kGameFrames), 600'000u)
        << bytes << " bytes for " << kGameFrames << " frames";
}

// The file a crash leaves (its last write, every ten seconds of play) plays to its last frame.
TEST_F(ReplayGame, ACutShortRecordingPlaysToItsLastWrite) {
    const Replay r = Load(game_->cutShort);
    EXPECT_FALSE(r.ended);
    // The copy was taken at frame 1300, and the last write before it was at 1200, two times ten
    // seconds.
    EXPECT_EQ(r.frames, 1200);
    const Played p = Play(r, *dir_, "cut");
    EXPECT_EQ(p.drift, "");
    EXPECT_EQ(p.frames, 1200);
    EXPECT_NE(p.results.find("\"frames\":1200"), std::string::npos) << p.results;
}

// Played from another seed, the same taps make another game: the first second that differs is
// named with what differs, and the game still plays to its end.
TEST_F(ReplayGame, ADriftNamesTheFirstSecondThatDiffers) {
    Replay r = Load(game_->file);
    // Only the seed in memory changes; the inputs and the recorded samples stay, so the samples
    // are what the new game is held against.
    r.start.seed += 1;
    const Played p = Play(r, *dir_, "drift");
    // Searching backwards from position 0 can match only there, so this asks whether the text
    // begins with "second ".
    ASSERT_EQ(p.drift.rfind("second ", 0), 0u) << p.drift;
    const size_t what = p.drift.find("): ");
    ASSERT_NE(what, std::string::npos) << p.drift;
    // The mark "): " is three characters long, so something has to follow it.
    EXPECT_GT(p.drift.size(), what + 3) << "the drift does not say what differs: " << p.drift;
    EXPECT_EQ(p.frames, kGameFrames);

    // A tap lost from the middle of the game: the game plays the same up to it.
    r = Load(game_->file);
    // Looks for the first press after frame 1500, 25 seconds in. Events that are not inputs have
    // no pointer down and are passed over.
    size_t tap = 0;
    while (tap < r.events.size() && !(r.events[tap].frame > 1500 && r.events[tap].input.pointerDown)) ++tap;
    ASSERT_LT(tap, r.events.size());
    const int64_t lost = r.events[tap].frame;
    // Events in memory carry their full frame number, unlike the steps in the file, so taking one
    // out does not shift those after it.
    r.events.erase(r.events.begin() + static_cast<std::ptrdiff_t>(tap));
    const Played q = Play(r, *dir_, "lost");
    ASSERT_FALSE(q.drift.empty());
    // Skips the seven characters of "second "; the conversion then stops at the first character
    // that is not a digit.
    const int64_t second = std::stoll(q.drift.substr(7));
    // Second n is compared at frame n times 60. With a tap lost at frame 1510, second 25 (frame
    // 1500) would be too early to differ, and 26 (frame 1560) is the first that may.
    EXPECT_GT(second * 60, lost) << q.drift;
}

// A crash mid-write leaves a temporary file beside a ring's replay; the next start removes it.
// A second game on a folder another game holds leaves that game's ring alone.
TEST(ReplayRing, KeepsTheLastThreeGamesAndNothingElse) {
    Folder dir("ring");
    WriteFile(dir / "PlayerStatsData.json", "the save");
    fs::create_directories(dir / "replays");
    WriteFile(dir / "replays/notes.txt", "mine");
    engine::FileStorage storage(dir.path.string());
    // Each start moves the older games down one place and hands back the path for the new one.
    // After four starts the newest place holds game 4, then come 3 and 2, and game 1 has dropped
    // out.
    for (int game = 1; game <= 4; ++game) {
        std::string why;
        const std::string path = content::StartLastGameRing(storage, &why);
        ASSERT_EQ(path, dir / "replays/last-game.replay") << why;
        WriteFile(path, "game " + std::to_string(game));
        WriteFile(path + engine::FileStorage::kTemporaryInfix + "a1b2c3", "cut short");
    }
    EXPECT_FALSE(fs::exists(
        dir / ("replays/last-game-2.replay" + std::string(engine::FileStorage::kTemporaryInfix) + "a1b2c3")));
    // The first storage is still alive and holds the folder, so this one is refused with an empty
    // path and a reason. The ring must then read as the fourth start left it, which the checks
    // below confirm.
    engine::FileStorage second(dir.path.string());
    std::string why;
    EXPECT_EQ(content::StartLastGameRing(second, &why), "");
    EXPECT_NE(why.find("another game"), std::string::npos) << why;
    EXPECT_EQ(ReadFile(dir / "replays/last-game.replay"), "game 4");
    EXPECT_EQ(ReadFile(dir / "replays/last-game-2.replay"), "game 3");
    EXPECT_EQ(ReadFile(dir / "replays/last-game-3.replay"), "game 2");
    EXPECT_FALSE(fs::exists(dir / "replays/last-game-4.replay"));
    EXPECT_EQ(ReadFile(dir / "PlayerStatsData.json"), "the save");
    EXPECT_EQ(ReadFile(dir / "replays/notes.txt"), "mine");
}

// Games played in a real window by synthetic clicks and key presses (scripts/record-test-replays),
// each with the results line the window printed: played again here, on every processor the tests
// run on, they give that line and never drift.
class RecordedWindowGame : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordedWindowGame, PlaysToTheResultsLineTheWindowPrinted) {
    const std::string base = std::string(WAVETAP_SOURCE_DIR) + "/tests/replays/" + GetParam();
    // The window's output ends in a newline, while the results kept in the replay do not, so line
    // ends are stripped before the two are compared.
    std::string printed = ReadFile(base + ".results");
    while (!printed.empty() && printed.back() == '\n') printed.pop_back();
    // Also catches a missing file, which ReadFile gives back as empty.
    ASSERT_FALSE(printed.empty()) << base << ".results";
    const Replay r = Load(base + ".replay");
    ASSERT_TRUE(r.ended);
    // Compares the two stored files before anything is played, so a replay and a results line from
    // different recordings are told apart from a game that now plays differently.
    EXPECT_EQ(r.results, printed);
    Folder dir(std::string("window-") + GetParam());
    const Played p = Play(r, dir, "data");
    EXPECT_EQ(p.drift, "") << "If the game plays differently on purpose, record the games again: "
                              "scripts/record-test-replays build/bin/wavetap tests/replays";
    EXPECT_EQ(p.results, printed);
}

INSTANTIATE_TEST_SUITE_P(ReplayFile, RecordedWindowGame, ::testing::Values("new-game", "continue"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores in a test
                             // name, and "new-game" has a hyphen, so the name is converted.
                             return case_names::FromText(info.param);
                         });
