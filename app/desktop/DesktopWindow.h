// The game in a desktop window: SDL's video on a real display and the blocking frame loop that
// feeds the game real frame time and the pointer for as long as the window is open (or
// `--seconds`).
#pragma once

#include <string>

#include "app/LaunchOptions.h"

namespace app {

// Brings up SDL's video on a real display. Without SDL_VIDEODRIVER set, SDL's offscreen and dummy
// drivers do not count as a display. False with the reason in *why.
bool StartVideo(std::string* why);

// Runs the game in a window (video already started). Returns the exit code.
int RunWindow(const LaunchOptions& options);

}  // namespace app
