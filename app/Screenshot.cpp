/*
 * Copies a renderer's current output into a temporary surface, makes it opaque and saves it as a
 * PNG. Each failure returns false, with the reason stored if the caller passed somewhere to put
 * it.
 */
#include "app/Screenshot.h"

#include <SDL_image.h>

namespace app {

bool SaveScreenshot(SDL_Renderer* renderer, const std::string& path, std::string* error) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) {
        if (error) *error = SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
    if (!ok && error) *error = SDL_GetError();
    if (ok) {
        // The picture is opaque whatever the renderer left in its alpha channel.
        for (int y = 0; y < h; ++y) {
            // Rows are stepped by pitch, since a surface may pad them beyond w * 4 bytes. RGBA32
            // fixes the byte order on any platform, so alpha is byte 3 of each pixel.
            auto* row =
                static_cast<Uint8*>(shot->pixels) + static_cast<size_t>(y) * static_cast<size_t>(shot->pitch);
            for (int x = 0; x < w; ++x) row[x * 4 + 3] = 255;
        }
        ok = IMG_SavePNG(shot, path.c_str()) == 0;
        if (!ok && error) *error = IMG_GetError();
    }
    SDL_FreeSurface(shot);
    return ok;
}

}  // namespace app
