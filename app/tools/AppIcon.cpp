// wavetap_icon SIZE FILE.png: the app's icon for a phone's home screen, drawn by the game's own
// renderer (the shapes of its HUD pictures) with SDL's software renderer, no display needed. The
// web app's manifest names two of them (192 and 512 pixels); the picture keeps inside the middle
// four fifths so a launcher may cut it to a circle.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/DrawCalls.h"
#include "app/GeometryBatch.h"
#include "app/IconPainter.h"
#include "app/Screenshot.h"
#include "app/TextRenderer.h"

namespace {

void Draw(SDL_Renderer* renderer, int size) {
    app::DrawCalls calls(renderer);
    const app::RenderPath path = app::DetectRenderPath(renderer);
    app::GeometryBatch batch(calls, path);
    app::TextRenderer text(calls, path);
    app::IconPainter icons(batch, text);
    const float s = static_cast<float>(size);
    // The field's green under the menu's night blue, as in the game.
    batch.Rect({0, 0, s, s}, SDL_Color{27, 35, 48, 255});
    batch.Ellipse({s * 0.08f, s * 0.08f, s * 0.84f, s * 0.84f}, SDL_Color{86, 150, 72, 255}, 64);
    batch.Ring({s * 0.08f, s * 0.08f, s * 0.84f, s * 0.84f}, s * 0.035f, SDL_Color{224, 169, 46, 255}, 64);
    icons.Draw("goblin", {s * 0.22f, s * 0.2f, s * 0.56f, s * 0.56f}, engine::Color{1, 1, 1, 1});
    icons.Draw("sword", {s * 0.5f, s * 0.5f, s * 0.3f, s * 0.3f}, engine::Color{1, 1, 1, 1});
    batch.Flush();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[1]) < 16 || std::atoi(argv[1]) > 4096) {
        std::fprintf(stderr, "usage: wavetap_icon SIZE FILE.png (SIZE from 16 to 4096 pixels)\n");
        return 2;
    }
    const int size = std::atoi(argv[1]);
    IMG_Init(IMG_INIT_PNG);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "wavetap_icon: no software renderer: %s\n", SDL_GetError());
        return 1;
    }
    Draw(renderer, size);
    std::string why;
    const bool ok = app::SaveScreenshot(renderer, argv[2], &why);
    if (!ok) std::fprintf(stderr, "wavetap_icon: %s not written: %s\n", argv[2], why.c_str());
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    IMG_Quit();
    SDL_Quit();
    return ok ? 0 : 1;
}
