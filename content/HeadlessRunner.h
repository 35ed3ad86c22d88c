// Runs the game without a window: the autoplayer (or nobody) plays with a fixed frame time, the
// game's log goes to stderr with one progress line per wave and gate event, and the run ends with
// one JSON line of results on stdout.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace content {

class Autoplayer;

// The longest run the runner counts frames for: a year of game time (under 2^31 frames at 60 a
// second).
constexpr float kMostHeadlessSeconds = 31'536'000.0f;

struct HeadlessOptions {
    bool bot = false;
    bool continueGame = false;
    float seconds = 60;
    uint64_t seed = 1;
    std::string dataDir;  // the per-user data folder; required
    // Called after the last frame, before the quit save (the front end draws its screenshot here).
    std::function<void(engine::Engine&)> afterLastFrame;
    // Progress lines; unset: one a line on stderr with the game time in front.
    std::function<void(const std::string&)> progress;
    // The difficulty id the record holds before the start screen opens (absent: as saved).
    std::optional<int> difficulty;
    double tapInterval = 0.12;  // the autoplayer's time between strikes, seconds
    // Called after frame 0 and every 60th frame (each second of play), with the frame's number.
    std::function<void(engine::Engine&, const Autoplayer&, int64_t frame)> everySecond;
    // Ends the run early when it turns true (checked every frame).
    const std::atomic<bool>* stop = nullptr;
};

struct HeadlessResult {
    bool ran = false;       // the start screen loaded and the run length could be counted
    bool finished = false;  // it ran its whole length (not stopped early)
    std::string summary;    // the results line
    // Why the run kept nothing: saves were tried and none was written. Empty when one was (or
    // none was tried).
    std::string noSave;
};

// Sets up an engine for the game: storage and preferences in dataDir, the seed, the fixed step and
// the scenes.
void SetUpGameEngine(engine::Engine& engine, const std::string& dataDir, uint64_t seed);

// The results line of a run (the JSON object, without a newline).
std::string RunSummaryJson(engine::Engine& engine, uint64_t seed, int deaths);

// Plays the run and answers its results line; empty when the start screen cannot be loaded or
// the run length cannot be counted.
std::string PlayHeadless(const HeadlessOptions& options);
// The same, telling also whether the run was stopped early.
HeadlessResult PlayHeadlessGame(const HeadlessOptions& options);

// Sets the difficulty id of the save file in the storage (a default record when there is none), as
// the difficulty menu would before a new game. False, with the reason, if it cannot be written.
bool SetSavedDifficulty(engine::Engine& engine, int difficulty, std::string* error);

// Whether the runner can count the frames of a run this long.
bool HeadlessRunLengthCounts(float seconds);

// PlayHeadless with the results line on stdout; the exit code of the run: 2 for a run length
// it cannot count, 1 for a run that could not start or could save nothing (the reason on stderr).
int RunHeadless(const HeadlessOptions& options);

}  // namespace content
