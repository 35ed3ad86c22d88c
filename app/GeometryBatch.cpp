/*
 * Collects shapes as indexed triangles and sends them to SDL in one call when the texture or blend
 * mode changes, or on Flush; whatever is still collected is not drawn until then. The null or set
 * software_ pointer picks the path everywhere. On the software path flat convex shapes are cut
 * into pixel rectangles that are drawn at once, so the batch is flushed before them to keep the
 * painting order. The rounder shapes are all built from Rect and Polygon.
 */
#include "app/GeometryBatch.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

GeometryBatch::GeometryBatch(DrawCalls& calls, RenderPath path) : calls_(calls) {
    if (path == RenderPath::Software) software_ = std::make_unique<SoftwareRaster>(calls_);
}

GeometryBatch::~GeometryBatch() = default;

void GeometryBatch::NewFrame() {
    ++frame_;
    if (software_) software_->NewFrame();
}

void GeometryBatch::Begin(SDL_Texture* texture, bool blend) {
    // A graphics card blends for next to nothing and an opaque colour blends to itself: one
    // blend mode for every shape keeps opaque and translucent ones in the same call.
    if (!software_) blend = true;
    // Flush draws with the old texture and blend mode, so both are changed only after it.
    if (texture != texture_ || blend != blend_) {
        Flush();
        texture_ = texture;
        blend_ = blend;
    }
}

void GeometryBatch::Flush() {
    if (!indices_.empty()) {
        // Only untextured shapes take the renderer's blend mode; SDL draws textured geometry with
        // the mode set on the texture itself.
        if (!texture_)
            SDL_SetRenderDrawBlendMode(renderer(), blend_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        calls_.Geometry(texture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                        static_cast<int>(indices_.size()));
    }
    vertices_.clear();
    indices_.clear();
}

// Joins the first corner to each following edge, giving n - 2 triangles. Five corners at base 10
// give 10-11-12, 10-12-13 and 10-13-14. This covers the shape properly only if it is convex.
void GeometryBatch::Fan(const SDL_Vertex* v, int n) {
    int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), v, v + n);
    for (int i = 1; i + 1 < n; ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
}

// For the software path only, as it uses software_ without a test. Cut splits the shape into
// upright fills and leftover triangles in cut_; when it answers false nothing is drawn.
void GeometryBatch::Convex(const SDL_FPoint* p, int n, SDL_Color c, bool alone) {
    if (n < 3 || c.a == 0) return;
    const bool blend = c.a < 255;
    if (!SoftwareRaster::Cut(p, n, blend, alone, software_->Bounds(), cut_)) return;
    if (!cut_.fills.empty()) {
        // The upright pieces first, after whatever was collected before this shape.
        Flush();
        for (const SDL_Rect& r : cut_.fills) software_->PixelRect(r.x, r.y, r.w, r.h, c);
    }
    Begin(nullptr, blend);
    // Read after Begin, which may have flushed and emptied the vertices. The triangles number
    // their corners from 0 within cut_, so each index is shifted by this base.
    int base = static_cast<int>(vertices_.size());
    for (const SDL_FPoint& q : cut_.corners) vertices_.push_back({q, c, {0, 0}});
    for (int i : cut_.triangles) indices_.push_back(base + i);
}

void GeometryBatch::Polygon(const SDL_FPoint* p, int n, SDL_Color c) {
    if (n < 3 || c.a == 0) return;
    if (software_) {
        Convex(p, n, c, false);
        return;
    }
    Begin(nullptr, c.a < 255);
    SDL_Vertex v[64];
    // The local array sets the limit: on this path corners past the 64th are dropped.
    n = std::min(n, 64);
    for (int i = 0; i < n; ++i) v[i] = {p[i], c, {0, 0}};
    Fan(v, n);
}

// Differs from Polygon only on the software path, where Cut is told that the shape stands alone.
void GeometryBatch::LonePolygon(const SDL_FPoint* p, int n, SDL_Color c) {
    if (n < 3 || c.a == 0) return;
    if (software_) {
        Convex(p, n, c, true);
        return;
    }
    Polygon(p, n, c);
}

// One translucent corner is enough to blend the whole shape. With a colour per corner it is not
// cut into fills, which take a single colour, and stays triangles on both paths.
void GeometryBatch::Polygon(const SDL_FPoint* p, const SDL_Color* c, int n) {
    if (n < 3) return;
    bool blend = false;
    for (int i = 0; i < n; ++i) blend = blend || c[i].a < 255;
    Begin(nullptr, blend);
    int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < n; ++i) vertices_.push_back({p[i], c[i], {0, 0}});
    for (int i = 1; i + 1 < n; ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
}

void GeometryBatch::TexturedPolygon(SDL_Texture* texture, const SDL_FPoint* p, const SDL_FPoint* uv, int n,
                                    SDL_Color tint) {
    if (n < 3 || !texture || tint.a == 0) return;
    // Blended even with an opaque tint, since the texture's own pixels may be translucent.
    Begin(texture, true);
    int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < n; ++i) vertices_.push_back({p[i], tint, uv[i]});
    for (int i = 1; i + 1 < n; ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
}

void GeometryBatch::Vertices(SDL_Texture* texture, const SDL_Vertex* v, int n) {
    if (n < 3) return;
    bool blend = texture != nullptr;
    bool uniform = true;
    for (int i = 0; i < n; ++i) {
        blend = blend || v[i].color.a < 255;
        const SDL_Color& a = v[i].color;
        const SDL_Color& b = v[0].color;
        uniform = uniform && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }
    // An untextured shape of one colour can be cut into fills like a polygon. More than 64 corners
    // would not fit the local array, so those stay a fan.
    if (!texture && uniform && software_ && n <= 64) {
        SDL_FPoint p[64];
        for (int i = 0; i < n; ++i) p[i] = v[i].position;
        Convex(p, n, v[0].color, false);
        return;
    }
    Begin(texture, blend);
    Fan(v, n);
}

void GeometryBatch::Rect(SDL_FRect r, SDL_Color c) {
    // Written as "not greater than 0" so that a NaN size is turned away along with zero and
    // negative ones.
    if (c.a == 0 || !(r.w > 0) || !(r.h > 0)) return;
    if (!software_) {
        // Two triangles in the batch like any other shape: a call of its own costs far more.
        SDL_FPoint q[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
        Polygon(q, 4, c);
        return;
    }
    // On the software renderer upright rectangles go through its rectangle fill: several times
    // faster than the same area in triangles.
    Flush();
    // Within these bounds the conversion to int cannot overflow; a NaN position fails the test as
    // well. Fractions are cut off, so x 10.7 and width 3.9 fill three pixels from 10, and a width
    // of 0.4 still gets one.
    if (std::fabs(r.x) < 1e6f && std::fabs(r.y) < 1e6f && r.w < 1e6f && r.h < 1e6f) {
        // The pixels the renderer's own fill would cover.
        software_->PixelRect(static_cast<int>(r.x), static_cast<int>(r.y), std::max(1, static_cast<int>(r.w)),
                             std::max(1, static_cast<int>(r.h)), c);
        return;
    }
    // Rectangles too large for that go to SDL's own float fill, which needs the blend mode and
    // colour set first.
    SDL_SetRenderDrawBlendMode(renderer(), c.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer(), c.r, c.g, c.b, c.a);
    calls_.Fill(r);
}

void GeometryBatch::RoundedRect(SDL_FRect r, float radius, SDL_Color c) {
    // No more than half of either side, and whole: a 100 by 30 panel asked for radius 20 gets 15.
    // The middle rectangle then has no height, and Rect skips it.
    radius = std::floor(std::min({radius, r.w * 0.5f, r.h * 0.5f}));
    if (radius < 2.0f) {
        Rect(r, c);
        return;
    }
    if (c.a == 0) return;
    // The body as three rectangles that do not overlap (so a translucent panel blends once), the
    // corners as quarter discs.
    Rect({r.x, r.y + radius, r.w, r.h - 2 * radius}, c);
    Rect({r.x + radius, r.y, r.w - 2 * radius, radius}, c);
    Rect({r.x + radius, r.y + r.h - radius, r.w - 2 * radius, radius}, c);
    // Larger corners get more steps: radius 15 gives 5. The most, 10 steps, makes 11 points on the
    // arc plus the centre, which exactly fills pts.
    int steps = std::clamp(static_cast<int>(radius / 3.0f), 3, 10);
    const float cx[4] = {r.x + r.w - radius, r.x + radius, r.x + radius, r.x + r.w - radius};
    const float cy[4] = {r.y + radius, r.y + radius, r.y + r.h - radius, r.y + r.h - radius};
    for (int corner = 0; corner < 4; ++corner) {
        SDL_FPoint pts[12];
        int n = 0;
        pts[n++] = {cx[corner], cy[corner]};
        // Corners run top right, top left, bottom left, bottom right. The angle falls by a quarter
        // turn for each, and as y grows downwards, 0 to -90 degrees is the top right one.
        float start = -kPi * 0.5f * static_cast<float>(corner);
        for (int i = 0; i <= steps; ++i) {
            float a = start - kPi * 0.5f * static_cast<float>(i) / static_cast<float>(steps);
            pts[n++] = {cx[corner] + std::cos(a) * radius, cy[corner] + std::sin(a) * radius};
        }
        Polygon(pts, n, c);
    }
}

void GeometryBatch::Ellipse(SDL_FRect r, SDL_Color c, int segments) {
    // At least 6 corners, and no more than pts holds, which is also Polygon's limit on the
    // accelerated path.
    segments = std::clamp(segments, 6, 64);
    SDL_FPoint pts[64];
    float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
    for (int i = 0; i < segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        pts[i] = {cx + std::cos(a) * r.w * 0.5f, cy + std::sin(a) * r.h * 0.5f};
    }
    Polygon(pts, segments, c);
}

// A ring is not convex, so it is drawn as one four-cornered piece per segment, neighbours sharing
// an edge. A width of 40 with thickness 5 runs from radius 20 in to 15; a thickness beyond the
// radius stops at 0 and fills the ellipse.
void GeometryBatch::Ring(SDL_FRect r, float thickness, SDL_Color c, int segments) {
    segments = std::clamp(segments, 6, 96);
    float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
    float ox = r.w * 0.5f, oy = r.h * 0.5f;
    float ix = std::max(0.0f, ox - thickness), iy = std::max(0.0f, oy - thickness);
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        SDL_FPoint q[4] = {{cx + std::cos(a0) * ox, cy + std::sin(a0) * oy},
                           {cx + std::cos(a1) * ox, cy + std::sin(a1) * oy},
                           {cx + std::cos(a1) * ix, cy + std::sin(a1) * iy},
                           {cx + std::cos(a0) * ix, cy + std::sin(a0) * iy}};
        Polygon(q, 4, c);
    }
}

void GeometryBatch::Line(SDL_FPoint a, SDL_FPoint b, float width, SDL_Color c) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    // Also keeps the division by len below away from zero.
    if (len < 1e-3f) return;
    // Half the width, at right angles to the line: from (0,0) to (10,0) with width 4 the offset is
    // (0,2), so the corners lie at y 2 and -2. The ends are cut square at a and b.
    float nx = -dy / len * width * 0.5f, ny = dx / len * width * 0.5f;
    SDL_FPoint q[4] = {
        {a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
    Polygon(q, 4, c);
}

}  // namespace app
