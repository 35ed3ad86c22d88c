// Collects coloured (and textured) triangles and hands them to SDL_RenderGeometry in as few calls
// as possible: a new call only when the texture or the blending changes. Opaque shapes go without
// blending, which the software renderer fills much faster.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/math.h"

namespace frontend {

class GeometryBatch {
public:
    explicit GeometryBatch(SDL_Renderer* renderer) : renderer_(renderer) {}

    // A convex polygon as a fan, one colour.
    void Polygon(const SDL_FPoint* points, int n, SDL_Color color);
    // A convex polygon with a colour per corner.
    void Polygon(const SDL_FPoint* points, const SDL_Color* colors, int n);
    // A convex polygon of a texture (uv per corner), tinted.
    void TexturedPolygon(SDL_Texture* texture, const SDL_FPoint* points, const SDL_FPoint* uv, int n, SDL_Color tint);

    // A convex polygon of ready-made vertices (positions, colours and, with a texture, uv).
    void Vertices(SDL_Texture* texture, const SDL_Vertex* v, int n);

    void Rect(SDL_FRect r, SDL_Color c);
    void RoundedRect(SDL_FRect r, float radius, SDL_Color c);
    void Ellipse(SDL_FRect r, SDL_Color c, int segments = 28);
    void Ring(SDL_FRect r, float thickness, SDL_Color c, int segments = 32);
    // A thick line segment.
    void Line(SDL_FPoint a, SDL_FPoint b, float width, SDL_Color c);

    // Draws everything collected so far.
    void Flush();
    size_t drawCalls() const { return drawCalls_; }
    void ResetStats() { drawCalls_ = 0; }

    // How a convex polygon is cut into triangles. SDL's software renderer tests every pixel of a
    // triangle's bounding box, so a long slanted face cut along its diagonal costs several times
    // its area; cut into horizontal slabs, each slab's box is close to its area. The slabs are
    // taken only where they are cheaper than the fan (each triangle also costs a fixed amount).
    static bool SlabsAreCheaper(const SDL_FPoint* p, int n);
    // The slabs of a convex polygon: for each, its top y, bottom y and the x ranges at both.
    struct Slab {
        float y0, y1, l0, r0, l1, r1;
    };
    static int Slabs(const SDL_FPoint* p, int n, Slab* out);

private:
    void Begin(SDL_Texture* texture, bool blend);
    void Fan(const SDL_Vertex* v, int n);
    void SlabFill(const SDL_FPoint* p, int n, SDL_Color c);

    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    bool blend_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    size_t drawCalls_ = 0;
};

}  // namespace frontend
