// A recorded game: what it started from (the build, the seed, the save file's and the settings'
// bytes, the canvas size), every input that reached it with its frame number, and a sample of its
// state every second of play, so that it can be played again frame for frame and checked as it
// goes. The file is text: a first line naming the format, the start as one JSON line, then a short
// line per event and per second, the end with its results line, and a last line with the frame
// count and a check sum over everything before it (a changed byte or a cut-short copy is told apart
// from a replay that plays differently).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/services.h"

namespace content {

// The layout of the file.
constexpr int kReplayFormat = 1;
// The rules of play this build keeps: the same input gives the same game only between builds of
// the same rules. Raise it when the game plays differently on purpose (with the golden lines) and
// record the replays under tests/replays again (scripts/record-test-replays).
constexpr int kReplayRules = 2;
// The most frames a replay may hold: a year of play at 60 frames a second.
constexpr int64_t kMostReplayFrames = int64_t{60} * 31'536'000;
// The largest replay file read (a 30-minute game takes a few hundred KiB).
constexpr std::size_t kMostReplayBytes = std::size_t{64} << 20;

// The state of the game after a frame: the fields a player sees and hashes of the rest.
struct StateSample {
    int64_t frame = 0;
    std::string scene;  // printable characters only (others read as '_')
    int64_t wave = 0, xp = 0, health = 0, kills = 0;
    uint32_t world = 0;   // the clock and every enemy's place, in scene order
    uint32_t record = 0;  // the player's whole record as the save file would hold it
    bool operator==(const StateSample&) const = default;
};

// What one sample differs in from another, for a person to read ("wave 12 recorded, 13 now").
std::string DescribeDifference(const StateSample& recorded, const StateSample& now);

enum class ReplayEventKind {
    Input,       // the frame's pointer and back key
    FocusLost,   // another window took the focus
    Background,  // the system sent the game to the background
    Screen,      // the canvas changed size (pixels)
};

// An event reaches the game before the frame of its number is played.
struct ReplayEvent {
    int64_t frame = 0;
    ReplayEventKind kind = ReplayEventKind::Input;
    engine::FrameInput input;  // Input
    engine::Vec2 screen;       // Screen
    bool operator==(const ReplayEvent&) const = default;
};

struct ReplayStart {
    int rules = kReplayRules;
    std::string build;  // the source revision and compiler that recorded it (for people)
    uint64_t seed = 0;
    std::optional<std::string> record;    // the save file's bytes; none: no save file
    std::optional<std::string> settings;  // the stored preferences' bytes; none: no file
    engine::Vec2 screen{1080, 1920};      // the canvas size in pixels at the start
};

struct Replay {
    ReplayStart start;
    std::vector<ReplayEvent> events;   // in frame order
    std::vector<StateSample> samples;  // in frame order
    int64_t frames = 0;                // frames played when the file was written
    bool ended = false;                // the game ended (quit) after `frames` frames
    std::string results;               // its results line, when ended
};

// This build's identity as a replay names it.
std::string ReplayBuildName();

// Builds the file's text piece by piece as the game is played; Text() is a whole file at any time.
class ReplayWriter {
  public:
    explicit ReplayWriter(const ReplayStart& start);
    void Add(const ReplayEvent& e);
    void Add(const StateSample& s);
    // The game ended after `frames` frames with this results line.
    void End(int64_t frames, const std::string& results);
    // The whole file, its game played for `frames` frames so far.
    std::string Text(int64_t frames) const;
    std::size_t size() const { return body_.size(); }

  private:
    void Line(char code, int64_t frame, std::string_view rest);

    std::string body_;
    int64_t last_ = 0;
    bool ended_ = false;
    int64_t endFrames_ = 0;
};

std::string WriteReplay(const Replay& replay);

enum class ReplayProblem {
    None,
    NotAReplay,  // not this game's replay at all
    OtherBuild,  // a replay another build wrote or recorded
    Damaged,     // cut short, changed bytes, or a value out of place
};

struct ReplayRead {
    std::optional<Replay> replay;
    ReplayProblem problem = ReplayProblem::None;
    std::string error;  // what is wrong, for a person
};

// Reads a replay file's bytes; never throws. `checkSum` false reads a file whose last line does
// not hold the right check sum (only for tests of what comes after the check).
ReplayRead ReadReplay(std::string_view bytes, bool checkSum = true);

// The check sum the last line holds (FNV-1a, 64 bits, over the bytes before it), in hex.
std::string ReplayCheckSum(std::string_view bytes);

}  // namespace content
