// The one door every drawing call of the renderer goes through, counted, and the way a frame is
// drawn on the renderer SDL gave us, decided once.
#pragma once

#include <SDL.h>

#include <cstddef>

namespace app {

// How shapes reach the screen. SDL's software renderer pays for work a graphics card does for
// free (every pixel of a triangle's box is tested, blending is slow, tinting is slower), so on it
// large shapes are cut into upright fills, faces painted over by nearer ones are left out, and
// still pictures are kept. An accelerated renderer pays per call instead: it gets big batches.
enum class RenderPath { Accelerated, Software };

// The path SDL's renderer calls for: the software one when it says it is (by its flag or name).
RenderPath DetectRenderPath(SDL_Renderer* renderer);
const char* RenderPathName(RenderPath path);

// SDL's drawing calls, each counted once: geometry, copies, fills and clears.
class DrawCalls {
  public:
    explicit DrawCalls(SDL_Renderer* renderer) : renderer_(renderer) {}
    SDL_Renderer* renderer() const { return renderer_; }

    int Geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int nv, const int* indices, int ni);
    int Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst);
    int Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst);
    int Fill(const SDL_Rect& r);
    int Fill(const SDL_FRect& r);
    int Clear();

    // Calls since the last Restart.
    size_t count() const { return count_; }
    void Restart() { count_ = 0; }

  private:
    SDL_Renderer* renderer_;
    size_t count_ = 0;
};

}  // namespace app
