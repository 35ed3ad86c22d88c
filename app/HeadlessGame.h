// The headless game of the window binary (`wavetap --headless`, and the demo without a display).
#pragma once

#include "app/LaunchOptions.h"

namespace app {

// Runs the game without a window, as fast as the machine allows, for `--seconds` (60 by default)
// of game time at 60 frames a second, seed 1 unless `--seed`; the results line goes to stdout.
// With `--screenshot` the last frame is drawn by SDL's software renderer into the file.
int RunHeadlessGame(const LaunchOptions& options);

}  // namespace app
