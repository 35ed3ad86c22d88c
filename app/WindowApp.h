// The game in a window: SDL video, renderer, sound and haptics around the engine's frame loop,
// fed with real frame time and the pointer, for as long as the window is open (or `--seconds`).
#pragma once

#include <string>

#include "app/LaunchOptions.h"

namespace app {

// Brings up SDL's video on a real display. Without SDL_VIDEODRIVER set, SDL's offscreen and dummy
// drivers do not count as a display. False with the reason in *why.
bool StartVideo(std::string* why);

// Runs the game in a window (video already started). Returns the exit code.
int RunWindow(const LaunchOptions& options);

// Runs the game without a window, as fast as the machine allows, for `--seconds` (60 by default)
// of game time at 60 frames a second, seed 1 unless `--seed`; the results line goes to stdout.
// With `--screenshot` the last frame is drawn by SDL's software renderer into the file.
int RunHeadlessGame(const LaunchOptions& options);

}  // namespace app
