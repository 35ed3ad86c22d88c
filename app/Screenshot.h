// Writes what the renderer has drawn (before it is presented) to a PNG file.
#pragma once

#include <SDL.h>

#include <string>

namespace app {

// False with the reason in *error.
bool SaveScreenshot(SDL_Renderer* renderer, const std::string& path, std::string* error);

}  // namespace app
