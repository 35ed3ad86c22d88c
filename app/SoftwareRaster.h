// The tricks that pay only on SDL's software renderer, in one place. The renderer makes one of
// these when it finds itself on the software renderer and none otherwise; whatever asks for a
// trick goes through it.
//
// That renderer tests every pixel of a triangle's bounding box and blends slowly, while an
// upright opaque fill is a few times cheaper per pixel when its rows start and end on whole
// 16-byte blocks, and a translucent upright fill is cheapest as a copy of a flat colour tile at
// an opacity. So a large one-colour shape is cut into horizontal slabs at its corners' heights,
// each slab into an upright middle and two thin slanted edges, wherever that is cheaper than its
// triangles. The pieces meet on whole pixel lines, so a translucent shape still covers every
// pixel exactly once.
//
// And a crowd hides most of its back rows: the painted tiles say which parts of the world's frame
// nearer opaque faces paint over entirely, so what lies only there is not drawn at all.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/DrawCalls.h"

namespace app {

// Which 8 x 8 pixel tiles of an area are wholly painted by opaque polygons still to be drawn; a
// shape that lies only on such tiles cannot be seen and is skipped.
class PaintedTiles {
  public:
    static constexpr int kTile = 8;
    void Reset(const SDL_Rect& area);
    // Whether every pixel the polygon can touch lies on painted tiles (or outside the area).
    bool Hides(const SDL_FPoint* p, int n) const;
    // Marks the tiles wholly inside an opaque polygon.
    void Add(const SDL_FPoint* p, int n);
    // An opaque polygon about to be drawn: true, with level lines, when above `top` and below
    // `bottom` it lies on painted tiles only (it need only be drawn between them); then its own
    // tiles are marked, as Add does.
    bool Claim(const SDL_FPoint* p, int n, float& top, float& bottom);

    // A model's opaque boxes paint their whole outlines on the screen (a box's front faces fill
    // it without a gap), which hides what lies behind better than its faces one by one; the
    // outlines count once the front-to-back walk has passed all of the model's faces.
    uint32_t NewModel();
    void AddFace(uint32_t model) { ++models_[model].facesLeft; }
    // An opaque box wholly in front of the lens, by its eight corners on the screen.
    void AddBox(uint32_t model, const SDL_FPoint* corners);
    void FacePassed(uint32_t model);

  private:
    // Marks the tiles of rows r0 .. r1 that a polygon spanning minY .. maxY wholly covers, from
    // its sides on each band's edges moved out by the slack.
    void MarkInside(int r0, int r1, float minY, float maxY, const float* loA, const float* hiA,
                    const float* loB, const float* hiB);
    int x0_ = 0, y0_ = 0, cols_ = 0, rows_ = 0;
    std::vector<uint8_t> tiles_;
    struct Model {
        uint32_t facesLeft = 0;
        uint32_t firstOutline = 0, outlines = 0;
    };
    struct Outline {
        SDL_FPoint p[8];
        int n = 0;
    };
    std::vector<Model> models_;
    std::vector<Outline> outlines_;
};

// A one-colour convex polygon cut into pieces: upright fills of whole pixels, and triangles.
struct SlabCut {
    std::vector<SDL_Rect> fills;
    std::vector<SDL_FPoint> corners;
    std::vector<int> triangles;  // three corners each
    void Clear() {
        fills.clear();
        corners.clear();
        triangles.clear();
    }
};

class SoftwareRaster {
  public:
    explicit SoftwareRaster(DrawCalls& calls) : calls_(calls) {}
    ~SoftwareRaster();
    SoftwareRaster(const SoftwareRaster&) = delete;
    SoftwareRaster& operator=(const SoftwareRaster&) = delete;

    // Cuts a one-colour convex polygon for drawing inside `clip`: into slabs where that is
    // cheaper, else into triangles that zig-zag along its long side. False when nothing of it can
    // show. A translucent polygon that shares a side with another (`alone` false) keeps its exact
    // outline: the cuts widen it to whole pixels, and a seam would blend twice.
    static bool Cut(const SDL_FPoint* p, int n, bool translucent, bool alone, const SDL_Rect& clip,
                    SlabCut& out);
    // Triangles covering a convex polygon (corner indices), n - 2 of them, each spanning only the
    // gap between neighbouring corners of its two sides.
    static int Strip(const SDL_FPoint* p, int n, int (*out)[3]);

    // Whole pixels: columns x .. x + w - 1, rows y .. y + h - 1.
    void PixelRect(int x, int y, int w, int h, SDL_Color c);
    // Where drawing lands now: the clip rectangle, else the whole output.
    SDL_Rect Bounds() const;

    // Starts a frame: colour tiles unused for a while are released.
    void NewFrame();
    PaintedTiles& tiles() { return tiles_; }

  private:
    // An opaque fill in the colour already set.
    void Fill(int x, int y, int w, int h);
    // A flat colour tile for translucent rectangles (drawn as a copy with the shape's opacity).
    SDL_Texture* Tile(SDL_Color c);

    DrawCalls& calls_;
    PaintedTiles tiles_;
    struct CachedTile {
        SDL_Texture* texture = nullptr;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<uint32_t, CachedTile> colourTiles_;
    uint64_t frame_ = 0;
};

}  // namespace app
