// The start of a run, shared by the window and the headless game: where the player's data lives,
// the game's scenes and services, the seed and the autoplayer.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "app/LaunchOptions.h"
#include "engine/engine.h"

namespace app {

using Autoplayer = std::function<engine::FrameInput(engine::Engine&)>;

// `--data-dir`, else SDL's per-user preference folder for "wavetap"; created if missing. Empty
// with the reason in *error when neither can be made.
std::string ResolveDataDir(const LaunchOptions& options, std::string* error);

// A fresh folder for a run whose save must not touch the player's own: the autoplayer starts a
// new game, which would overwrite the real progress. Empty with the reason in *error on failure.
std::string MakeScratchDataDir(std::string* error);

// Removes a scratch data folder when the run that used it is over (declare it before the engine).
struct ScratchFolder {
    std::string path;
    ScratchFolder() = default;
    explicit ScratchFolder(std::string p) : path(std::move(p)) {}
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();
};

// Where this run keeps its save: `--data-dir` when given; a scratch folder when the autoplayer
// plays; the player's own folder otherwise. *scratch tells which.
std::string DataDirFor(const LaunchOptions& options, bool* scratch, std::string* error);

// The seed of the run: `--seed`, else one from the clock.
uint64_t SeedFor(const LaunchOptions& options);

// Storage and preferences in the data folder, the game's scenes, the event system, the seed.
void SetUpGame(engine::Engine& engine, const std::string& dataDir, uint64_t seed);

// Loads the start screen (the scene of build index 0). False when it cannot be loaded.
bool LoadFirstScene(engine::Engine& engine);

// The autoplayer, asked once a frame for that frame's pointer input.
Autoplayer MakeBot(engine::Engine& engine, bool continueGame);

}  // namespace app
