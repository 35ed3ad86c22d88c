#include "app/GeometryBatch.h"

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {
constexpr float kPi = 3.14159265f;
}

void GeometryBatch::Begin(SDL_Texture* texture, bool blend) {
    if (texture != texture_ || blend != blend_) {
        Flush();
        texture_ = texture;
        blend_ = blend;
    }
}

void GeometryBatch::Flush() {
    if (!indices_.empty()) {
        if (!texture_) SDL_SetRenderDrawBlendMode(renderer_, blend_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
        ++drawCalls_;
    }
    vertices_.clear();
    indices_.clear();
}

namespace {
// Cost of SDL's software triangle fill, measured: a fixed part per triangle and a part per pixel
// of its bounding box, in pixels' worth.
constexpr float kTriangleCost = 200.0f;

float BoxArea(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
    float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
    float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
    return (x1 - x0 + 1) * (y1 - y0 + 1);
}
}  // namespace

int GeometryBatch::Slabs(const SDL_FPoint* p, int n, Slab* out) {
    // Every corner's height is a slab boundary; between two of them the polygon's sides are
    // straight, so each slab is a trapezoid.
    float ys[32];
    int m = 0;
    for (int i = 0; i < n && m < 32; ++i) ys[m++] = p[i].y;
    std::sort(ys, ys + m);
    m = static_cast<int>(std::unique(ys, ys + m, [](float a, float b) { return std::fabs(a - b) < 0.25f; }) - ys);
    auto span = [&](float y, float& l, float& r) {
        l = 1e30f;
        r = -1e30f;
        for (int i = 0; i < n; ++i) {
            SDL_FPoint a = p[i], b = p[(i + 1) % n];
            float lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            if (y < lo - 0.26f || y > hi + 0.26f) continue;
            float x = std::fabs(b.y - a.y) < 1e-4f ? std::min(a.x, b.x) : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
            float x2 = std::fabs(b.y - a.y) < 1e-4f ? std::max(a.x, b.x) : x;
            l = std::min(l, x);
            r = std::max(r, x2);
        }
        if (l > r) l = r = 0;
    };
    int k = 0;
    for (int i = 0; i + 1 < m; ++i) {
        Slab s{ys[i], ys[i + 1], 0, 0, 0, 0};
        span(s.y0, s.l0, s.r0);
        span(s.y1, s.l1, s.r1);
        out[k++] = s;
    }
    return k;
}

bool GeometryBatch::SlabsAreCheaper(const SDL_FPoint* p, int n) {
    if (n < 3 || n > 16) return false;
    float fan = 0;
    for (int i = 1; i + 1 < n; ++i) fan += BoxArea(p[0], p[i], p[i + 1]) + kTriangleCost;
    if (fan < 4 * kTriangleCost) return false;  // small: not worth the sums
    Slab slabs[32];
    int k = Slabs(p, n, slabs);
    float cut = 0;
    for (int i = 0; i < k; ++i) {
        const Slab& s = slabs[i];
        float w = std::max(s.r0, s.r1) - std::min(s.l0, s.l1) + 1;
        cut += 2 * (w * (s.y1 - s.y0 + 1) + kTriangleCost);
    }
    return cut < fan * 0.85f;
}

void GeometryBatch::SlabFill(const SDL_FPoint* p, int n, SDL_Color c) {
    Slab slabs[32];
    int k = Slabs(p, n, slabs);
    for (int i = 0; i < k; ++i) {
        const Slab& s = slabs[i];
        SDL_Vertex q[4] = {{{s.l0, s.y0}, c, {0, 0}}, {{s.r0, s.y0}, c, {0, 0}}, {{s.r1, s.y1}, c, {0, 0}}, {{s.l1, s.y1}, c, {0, 0}}};
        int base = static_cast<int>(vertices_.size());
        vertices_.insert(vertices_.end(), q, q + 4);
        // A slab pointed at one end is a single triangle.
        if (s.r0 - s.l0 > 0.01f) indices_.insert(indices_.end(), {base, base + 1, base + 2});
        if (s.r1 - s.l1 > 0.01f) indices_.insert(indices_.end(), {base, base + 2, base + 3});
    }
}

void GeometryBatch::Fan(const SDL_Vertex* v, int n) {
    int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), v, v + n);
    for (int i = 1; i + 1 < n; ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
}

void GeometryBatch::Polygon(const SDL_FPoint* p, int n, SDL_Color c) {
    if (n < 3 || c.a == 0) return;
    Begin(nullptr, c.a < 255);
    if (SlabsAreCheaper(p, n)) {
        SlabFill(p, n, c);
        return;
    }
    SDL_Vertex v[64];
    n = std::min(n, 64);
    for (int i = 0; i < n; ++i) v[i] = {p[i], c, {0, 0}};
    Fan(v, n);
}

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
    Begin(texture, blend);
    if (!texture && uniform && n <= 16) {
        SDL_FPoint p[16];
        for (int i = 0; i < n; ++i) p[i] = v[i].position;
        if (SlabsAreCheaper(p, n)) {
            SlabFill(p, n, v[0].color);
            return;
        }
    }
    Fan(v, n);
}

void GeometryBatch::Rect(SDL_FRect r, SDL_Color c) {
    if (c.a == 0 || !(r.w > 0) || !(r.h > 0)) return;
    // Upright rectangles go through the renderer's rectangle fill: on the software renderer it is
    // several times faster than the same area in triangles.
    Flush();
    SDL_SetRenderDrawBlendMode(renderer_, c.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &r);
}

void GeometryBatch::RoundedRect(SDL_FRect r, float radius, SDL_Color c) {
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
    int steps = std::clamp(static_cast<int>(radius / 3.0f), 3, 10);
    const float cx[4] = {r.x + r.w - radius, r.x + radius, r.x + radius, r.x + r.w - radius};
    const float cy[4] = {r.y + radius, r.y + radius, r.y + r.h - radius, r.y + r.h - radius};
    for (int corner = 0; corner < 4; ++corner) {
        SDL_FPoint pts[12];
        int n = 0;
        pts[n++] = {cx[corner], cy[corner]};
        float start = -kPi * 0.5f * static_cast<float>(corner);
        for (int i = 0; i <= steps; ++i) {
            float a = start - kPi * 0.5f * static_cast<float>(i) / static_cast<float>(steps);
            pts[n++] = {cx[corner] + std::cos(a) * radius, cy[corner] + std::sin(a) * radius};
        }
        Polygon(pts, n, c);
    }
}

void GeometryBatch::Ellipse(SDL_FRect r, SDL_Color c, int segments) {
    segments = std::clamp(segments, 6, 64);
    SDL_FPoint pts[64];
    float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
    for (int i = 0; i < segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        pts[i] = {cx + std::cos(a) * r.w * 0.5f, cy + std::sin(a) * r.h * 0.5f};
    }
    Polygon(pts, segments, c);
}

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
    if (len < 1e-3f) return;
    float nx = -dy / len * width * 0.5f, ny = dx / len * width * 0.5f;
    SDL_FPoint q[4] = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
    Polygon(q, 4, c);
}

}  // namespace frontend
