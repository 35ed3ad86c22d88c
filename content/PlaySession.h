// One game as the player plays it, frame by frame: the window (and a replay of a recorded game)
// hand it the canvas size, the player's coming and going and each frame's input; it plays the
// frame, counts what the results line needs and, when a recorder is attached, records it all.
// Every frame is 1/60 s long, so the same start and the same input give the same game.
#pragma once

#include <cstdint>
#include <string>

#include "content/PlayerAway.h"
#include "content/ReplayFile.h"
#include "engine/engine.h"

namespace content {

class ReplayRecorder;

// The length of every frame of play.
constexpr float kPlayFrameSeconds = 1.0f / 60.0f;
// Frames between two state samples: a second of play.
constexpr int64_t kSampleEveryFrames = 60;

// The state of the running game after `frame` frames, as a replay samples it.
StateSample SampleState(engine::Engine& engine, int64_t frame);

class PlaySession {
  public:
    PlaySession(engine::Engine& engine, uint64_t seed);
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // Records everything from here on (nullptr: stop recording). Call before the first scene loads.
    void SetRecorder(ReplayRecorder* recorder);

    // The canvas in pixels (the window's drawable size); a change reaches the game before the next
    // frame.
    void Resize(engine::Vec2 pixels);
    // The player left without quitting (content::OnPlayerAway).
    void Away(content::Away how);
    // Plays one frame with this input.
    void Frame(const engine::FrameInput& input);
    // The game ends: a scene too young to have read the save file yet runs its first frames (with
    // nothing drawn) so the quit does not write start-of-scene values over the player's progress;
    // then every quit hook runs. Once only.
    void Quit();

    // The profile store reads the save file one frame after its scene starts; before that, a save
    // would write the store's fresh values over the file.
    bool ProgressLoaded() const { return sceneFrames_ >= 2; }
    int sceneFrames() const { return sceneFrames_; }
    int64_t frame() const { return frame_; }
    int deaths() const { return deaths_; }
    bool quit() const { return quit_; }
    uint64_t seed() const { return seed_; }
    // The results line, as the headless runner prints it.
    std::string Results();

  private:
    void Tick(float seconds, const engine::FrameInput& input);

    engine::Engine& engine_;
    uint64_t seed_;
    ReplayRecorder* recorder_ = nullptr;
    int64_t frame_ = 0;
    int sceneFrames_ = 0;
    int deaths_ = 0;
    bool deathShown_ = false;
    bool quit_ = false;
};

}  // namespace content
