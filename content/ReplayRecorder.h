// Records a game as it is played (see ReplayFile.h) into a file that is replaced whole, as the save
// is, every ten seconds of play, whenever the player leaves the game and when it ends: a crash or a
// killed app leaves the recording of all but its last seconds.
#pragma once

#include <cstdint>
#include <string>

#include "content/ReplayFile.h"
#include "engine/engine.h"

namespace content {

class ReplayRecorder {
  public:
    // Frames between two writes of the file.
    static constexpr int64_t kWriteEveryFrames = 600;

    // Records into `path` (replaced whole each time, through the engine's storage). The start holds
    // the seed given, the canvas size and the bytes of the save file and the settings in the
    // engine's data folder as they are now: make it before the first scene loads.
    ReplayRecorder(engine::Engine& engine, std::string path, uint64_t seed);

    void Add(const ReplayEvent& e);
    void Add(const StateSample& s);
    // The input of frame `frame` (0 the first), recorded where it is not the one the frame before
    // leads to by itself.
    void Input(int64_t frame, const engine::FrameInput& input);
    // After each frame: a write when one is due.
    void FrameDone(int64_t framesPlayed);
    // The game ended after `frames` frames with this results line; the file is written.
    void End(int64_t frames, const std::string& results);
    // Writes the file now. False, with the reason logged once, if it could not be written.
    bool Write(int64_t framesPlayed);

    const std::string& path() const { return path_; }
    std::size_t size() const { return writer_.size(); }

  private:
    engine::Engine& engine_;
    std::string path_;
    ReplayWriter writer_;
    engine::FrameInput expected_;
    int64_t lastWrite_ = 0;
    bool failed_ = false;
};

// The input the frame after `input` gets when nothing new happens: the pointer stays as it is,
// nothing goes down or up, no back key.
engine::FrameInput NextQuietInput(const engine::FrameInput& input);

// The ring of the last games in the storage's data folder: replays/last-game.replay is the newest,
// then last-game-2.replay and last-game-3.replay. Moves each one up (the oldest goes), removes the
// temporary files of writes a crash cut short, and answers the path for the game about to start.
// Empty with the reason in *error when the folder cannot be made, or when another game holds the
// data folder (its ring is its own). Nothing else in the data folder is touched.
std::string StartLastGameRing(engine::Storage& storage, std::string* error);
// How many games the ring keeps.
constexpr int kLastGamesKept = 3;

}  // namespace content
