// Collects coloured (and textured) triangles and hands them to SDL_RenderGeometry in as few calls
// as possible: a new call only when the texture or the blending changes. On SDL's software
// renderer opaque shapes go without blending, which it fills much faster, and one-colour shapes
// are cut by its tricks (see SoftwareRaster.h). On an accelerated renderer every shape blends (an
// opaque colour blends to itself), so opaque and translucent shapes share calls, and upright
// rectangles join the batch like any other shape.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/DrawCalls.h"
#include "app/SoftwareRaster.h"
#include "engine/math.h"

namespace app {

class GeometryBatch {
  public:
    GeometryBatch(DrawCalls& calls, RenderPath path);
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
    // Starts a frame.
    void NewFrame();
    // The software renderer's tricks, or none on an accelerated renderer.
    SoftwareRaster* software() const { return software_.get(); }
    RenderPath path() const { return software_ ? RenderPath::Software : RenderPath::Accelerated; }
    DrawCalls& calls() const { return calls_; }
    SDL_Renderer* renderer() const { return calls_.renderer(); }
    // Counts frames (one per NewFrame).
    uint64_t frame() const { return frame_; }

  private:
    void Begin(SDL_Texture* texture, bool blend);
    void Fan(const SDL_Vertex* v, int n);
    // A one-colour convex polygon, cut for the software renderer.
    void Convex(const SDL_FPoint* p, int n, SDL_Color c, bool alone);

    DrawCalls& calls_;
    std::unique_ptr<SoftwareRaster> software_;
    SDL_Texture* texture_ = nullptr;
    bool blend_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SlabCut cut_;
    uint64_t frame_ = 0;
};

}  // namespace app
