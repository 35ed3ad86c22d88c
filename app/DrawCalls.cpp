/*
 * Passes each drawing call on to SDL after adding one to a shared count, so a call SDL turns down
 * is counted too, and SDL's own result goes back to the caller. It also sorts a renderer into the
 * software or the accelerated path.
 */
#include "app/DrawCalls.h"

#include <cstring>

namespace app {

RenderPath DetectRenderPath(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Without a renderer, or when SDL cannot describe it, the accelerated path is the answer.
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return RenderPath::Accelerated;
    // Either sign is enough. The name may be null, so it is tested before strcmp reads it.
    const bool software =
        (info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.name && std::strcmp(info.name, "software") == 0);
    return software ? RenderPath::Software : RenderPath::Accelerated;
}

const char* RenderPathName(RenderPath path) {
    return path == RenderPath::Software ? "software" : "accelerated";
}

int DrawCalls::Geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int nv, const int* indices,
                        int ni) {
    ++count_;
    return SDL_RenderGeometry(renderer_, texture, vertices, nv, indices, ni);
}

int DrawCalls::Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst) {
    ++count_;
    return SDL_RenderCopy(renderer_, texture, src, dst);
}

int DrawCalls::Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst) {
    ++count_;
    return SDL_RenderCopyF(renderer_, texture, src, dst);
}

int DrawCalls::Fill(const SDL_Rect& r) {
    ++count_;
    return SDL_RenderFillRect(renderer_, &r);
}

int DrawCalls::Fill(const SDL_FRect& r) {
    ++count_;
    return SDL_RenderFillRectF(renderer_, &r);
}

int DrawCalls::Clear() {
    ++count_;
    return SDL_RenderClear(renderer_);
}

}  // namespace app
