// Which of SDL's renderers draws the window. A graphics card's renderer is the first choice, but
// a graphics driver that rasterises on the processor itself (as a machine without a GPU or a
// virtual display has) is slower than SDL's software renderer with the game's own software path,
// which leaves out hidden faces and keeps still pictures: there the software renderer is taken.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>

namespace app {

// Whether a graphics driver's renderer name (OpenGL's GL_RENDERER) is one that draws on the
// processor: llvmpipe, softpipe, lavapipe, SwiftShader, Mesa's old software rasteriser.
bool IsProcessorRasterizer(std::string_view driverName);

struct ChosenRenderer {
    SDL_Renderer* renderer = nullptr;
    std::string description;  // which one and why, for the log
};

// `request` is "auto", "accelerated" or "software" (the --renderer option). nullptr in
// `renderer` when none could be made; SDL_GetError says why.
ChosenRenderer ChooseRenderer(SDL_Window* window, std::string_view request);

}  // namespace app
