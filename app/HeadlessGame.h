// The headless game of the window binary (`wavetap --headless`, and the demo without a display).
#pragma once

#include <string>

#include "app/LaunchOptions.h"
#include "engine/engine.h"

namespace app {

// Runs the game without a window, as fast as the machine allows, for `--seconds` (60 by default)
// of game time at 60 frames a second, seed 1 unless `--seed`; the results line goes to stdout.
// With `--screenshot` the last frame is drawn by SDL's software renderer into the file.
int RunHeadlessGame(const LaunchOptions& options);

// `--replay F`: the recorded game headless as fast as the machine allows (content::RunReplay), with
// `--screenshot-at` drawn by SDL's software renderer.
int RunReplayHeadless(const LaunchOptions& options);

// Draws the engine's scene at its screen size into a PNG without a display. False with the reason.
bool DrawToPng(engine::Engine& engine, const std::string& file, std::string* why);

}  // namespace app
