// The game in a desktop window: SDL's video on a real display and the blocking frame loop that
// feeds the game real time and the pointer for as long as the window is open (or `--seconds`),
// and the replay of a recorded game in a window.
#pragma once

#include <string>

#include "app/LaunchOptions.h"

namespace app {

// Brings up SDL's video on a real display. Without SDL_VIDEODRIVER set, SDL's offscreen and dummy
// drivers do not count as a display. False with the reason in *why.
bool StartVideo(std::string* why);

// Runs the game in a window (video already started), recording it, and prints its results line on
// stdout when it ends. Returns the exit code.
int RunWindow(const LaunchOptions& options);

// `--replay F --window`: the recorded game in a window at its own speed (Space pauses, 4 plays it
// four times as fast); the results line on stdout. 2 for a file that cannot be replayed, 1 when it
// drifts.
int RunReplayWindow(const LaunchOptions& options);

}  // namespace app
