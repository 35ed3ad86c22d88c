// Plays a recorded game again, frame by frame, in a scratch data folder that starts with the
// recorded save file and settings, and checks every second of it against the recording. The
// headless replay plays it as fast as the machine allows; the window shows it at its own speed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "content/PlaySession.h"
#include "content/ReplayFile.h"
#include "engine/engine.h"

namespace content {

class ReplayPlayback {
  public:
    explicit ReplayPlayback(Replay replay);
    ~ReplayPlayback();
    ReplayPlayback(const ReplayPlayback&) = delete;
    ReplayPlayback& operator=(const ReplayPlayback&) = delete;

    // Puts the recorded save file and settings into `dataDir` (an empty folder), sets the game up as
    // it started and loads its first scene. False with the reason in *error.
    bool Start(const std::string& dataDir, std::string* error);
    // Every recorded frame has been played.
    bool Done() const;
    // Plays the next frame with what reached it when it was recorded.
    void Step();
    // The game ends as it ended when recorded (with the quit); answers the results line.
    std::string Finish();

    engine::Engine& engine() { return *engine_; }
    const Replay& replay() const { return replay_; }
    int64_t frame() const { return session_ ? session_->frame() : 0; }
    // Where the game first plays differently from the recording ("second 12 (frame 720): wave 3
    // recorded, 4 now"); empty while it plays the same.
    const std::string& drift() const { return drift_; }

  private:
    Replay replay_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<PlaySession> session_;
    size_t nextEvent_ = 0;
    size_t nextSample_ = 0;
    engine::FrameInput last_;
    std::string drift_;
};

struct ReplayRunOptions {
    std::string dataDir;  // an empty scratch folder the replay plays in; required
    // Called once the frame at `shotSeconds` of play has been played (the front end draws it).
    std::optional<double> shotSeconds;
    std::function<bool(engine::Engine&)> atShot;
};

// Reads the replay file at `path`, plays it headless and prints its results line on stdout.
// Exit code 0 when it played as recorded, 1 when it drifted (the first difference named on
// stderr), 2 when the file cannot be read, is damaged or comes from another build.
int RunReplay(const std::string& path, const ReplayRunOptions& options);

// Reads a replay file; on failure the reason (naming the file) in *error.
std::optional<Replay> LoadReplay(const std::string& path, std::string* error);

}  // namespace content
