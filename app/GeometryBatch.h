// Collects coloured (and textured) triangles and hands them to SDL_RenderGeometry in as few calls
// as possible: a new call only when the texture or the blending changes. Opaque shapes go without
// blending, which the software renderer fills much faster.
//
// On SDL's software renderer a one-colour shape is cut for the way that renderer spends its time:
// a triangle costs its whole bounding box, an upright opaque fill is a few times cheaper per pixel
// when its rows start and end on whole 16-byte blocks, and a translucent upright fill is cheapest
// as a copy of a flat colour tile with its opacity. So a large shape is cut into horizontal slabs
// at its corners' heights, each slab into an upright middle and two thin slanted edges, wherever
// that is cheaper than its triangles. The pieces meet on whole pixel lines, so a translucent
// shape still covers every pixel exactly once.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

namespace app {

class GeometryBatch {
  public:
    explicit GeometryBatch(SDL_Renderer* renderer);
    ~GeometryBatch();
    GeometryBatch(const GeometryBatch&) = delete;
    GeometryBatch& operator=(const GeometryBatch&) = delete;

    // A convex polygon as a fan, one colour.
    void Polygon(const SDL_FPoint* points, int n, SDL_Color color);
    // A convex polygon that shares no side with another translucent shape (a shadow, a splat on
    // the ground): drawn like Polygon, but when translucent it may still be cut into cheaper
    // pieces, whose outline can differ from the exact one by a pixel at the cuts. Neighbouring
    // translucent shapes (the segments of a ring) must keep exact sides, or their seams would
    // blend twice.
    void LonePolygon(const SDL_FPoint* points, int n, SDL_Color color);
    // A convex polygon with a colour per corner.
    void Polygon(const SDL_FPoint* points, const SDL_Color* colors, int n);
    // A convex polygon of a texture (uv per corner), tinted.
    void TexturedPolygon(SDL_Texture* texture, const SDL_FPoint* points, const SDL_FPoint* uv, int n,
                         SDL_Color tint);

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
    // Starts a frame's count; colour tiles unused for a while are released.
    void ResetStats();
    // Whether shapes are cut for SDL's software renderer.
    bool software() const { return software_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // Counts frames (one per ResetStats).
    uint64_t frame() const { return frame_; }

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
    void Triangle(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_Color color);
    // Triangles covering a convex polygon (corner indices), n - 2 of them.
    static int Strip(const SDL_FPoint* p, int n, int (*out)[3]);
    // A one-colour convex polygon, cut for the software renderer.
    void Convex(const SDL_FPoint* p, int n, SDL_Color c, bool alone);
    // The part of a slab left of (or right of) an upright line, up to two triangles.
    void Edge(float ya, float yb, float outer0, float inner, float outer1, SDL_Color c);
    // Whole pixels: columns x .. x + w - 1, rows y .. y + h - 1.
    void PixelRect(int x, int y, int w, int h, SDL_Color c);
    // An opaque fill in the colour already set.
    void Fill(int x, int y, int w, int h);
    // A flat colour tile for translucent rectangles (drawn as a copy with the shape's opacity).
    SDL_Texture* Tile(SDL_Color c);
    SDL_Rect Bounds() const;

    SDL_Renderer* renderer_;
    bool software_ = false;
    SDL_Texture* texture_ = nullptr;
    bool blend_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    size_t drawCalls_ = 0;

    struct CachedTile {
        SDL_Texture* texture = nullptr;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<uint32_t, CachedTile> tiles_;
    uint64_t frame_ = 0;
};

}  // namespace app
