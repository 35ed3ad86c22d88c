#include "app/GeometryBatch.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {
constexpr float kPi = 3.14159265f;

// What SDL's software renderer spends, measured at 1080 x 1920, in nanoseconds: a fixed part per
// call and a part per pixel (of a triangle's bounding box, of a fill's area). A translucent
// triangle is drawn through a scratch picture of its box, hence its higher price.
constexpr float kTriangle = 250, kTrianglePx = 1.0f;
constexpr float kBlendTriangle = 800, kBlendTrianglePx = 3.0f;
// An opaque fill whose rows are whole 16-byte blocks, plus what its neighbours' ragged rows cost.
constexpr float kFill = 300, kFillPx = 0.25f, kFillRow = 60;
// A narrow opaque fill (under 16 pixels wide), per row.
constexpr float kNarrowRow = 30;
// A copy of a flat colour tile at an opacity.
constexpr float kTileCopy = 300, kTilePx = 1.2f;
// Below this, a shape is drawn as its plain fan without looking for a cheaper cut.
constexpr float kSmallShape = 6000;

constexpr int kTileW = 256, kTileH = 64;

int AlignUp(int v, int a) {
    return v >= 0 ? (v + a - 1) / a * a : -((-v) / a * a);
}
int AlignDown(int v, int a) {
    return v >= 0 ? v / a * a : -((-v + a - 1) / a * a);
}

float Box(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, const SDL_Rect& clip) {
    float x0 = std::max(std::min({a.x, b.x, c.x}), static_cast<float>(clip.x));
    float x1 = std::min(std::max({a.x, b.x, c.x}), static_cast<float>(clip.x + clip.w));
    float y0 = std::max(std::min({a.y, b.y, c.y}), static_cast<float>(clip.y));
    float y1 = std::min(std::max({a.y, b.y, c.y}), static_cast<float>(clip.y + clip.h));
    if (x1 < x0 || y1 < y0) return 0;
    return (x1 - x0 + 1) * (y1 - y0 + 1);
}

// Cuts a convex polygon to one side of an upright (axis 0) or level (axis 1) line.
int ClipSide(const SDL_FPoint* in, int n, int axis, float v, bool keepBelow, SDL_FPoint* out) {
    auto coord = [axis](const SDL_FPoint& p) { return axis == 0 ? p.x : p.y; };
    auto inside = [&](const SDL_FPoint& p) { return keepBelow ? coord(p) <= v : coord(p) >= v; };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const SDL_FPoint& a = in[i];
        const SDL_FPoint& b = in[i + 1 < n ? i + 1 : 0];
        bool ia = inside(a), ib = inside(b);
        if (ia) out[m++] = a;
        if (ia != ib) {
            float t = (v - coord(a)) / (coord(b) - coord(a));
            SDL_FPoint p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            if (axis == 0)
                p.x = v;
            else
                p.y = v;
            out[m++] = p;
        }
    }
    return m;
}

}  // namespace

GeometryBatch::GeometryBatch(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0)
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

GeometryBatch::~GeometryBatch() {
    for (auto& [key, t] : tiles_)
        if (t.texture) SDL_DestroyTexture(t.texture);
}

void GeometryBatch::ResetStats() {
    drawCalls_ = 0;
    ++frame_;
    // Fades and flashes can ask for many colours; keep the ones in use.
    const uint64_t keep = tiles_.size() > 48 ? 2 : 600;
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (frame_ - it->second.lastUsed > keep) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = tiles_.erase(it);
        } else {
            ++it;
        }
    }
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
        if (!texture_)
            SDL_SetRenderDrawBlendMode(renderer_, blend_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
        ++drawCalls_;
    }
    vertices_.clear();
    indices_.clear();
}

namespace {
float BoxArea(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
    float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
    float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
    return (x1 - x0 + 1) * (y1 - y0 + 1);
}
// The old measure of a triangle's fixed cost, in pixels' worth.
constexpr float kTriangleCostPx = 200.0f;
}  // namespace

int GeometryBatch::Slabs(const SDL_FPoint* p, int n, Slab* out) {
    // Every corner's height is a slab boundary; between two of them the polygon's sides are
    // straight, so each slab is a trapezoid.
    float ys[32];
    int m = 0;
    for (int i = 0; i < n && m < 32; ++i) ys[m++] = p[i].y;
    std::sort(ys, ys + m);
    m = static_cast<int>(std::unique(ys, ys + m, [](float a, float b) { return std::fabs(a - b) < 0.25f; }) -
                         ys);
    auto span = [&](float y, float& l, float& r) {
        l = 1e30f;
        r = -1e30f;
        for (int i = 0; i < n; ++i) {
            SDL_FPoint a = p[i], b = p[(i + 1) % n];
            float lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            if (y < lo - 0.26f || y > hi + 0.26f) continue;
            float x = std::fabs(b.y - a.y) < 1e-4f ? std::min(a.x, b.x)
                                                   : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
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
    for (int i = 1; i + 1 < n; ++i) fan += BoxArea(p[0], p[i], p[i + 1]) + kTriangleCostPx;
    if (fan < 4 * kTriangleCostPx) return false;  // small: not worth the sums
    Slab slabs[32];
    int k = Slabs(p, n, slabs);
    float cut = 0;
    for (int i = 0; i < k; ++i) {
        const Slab& s = slabs[i];
        float w = std::max(s.r0, s.r1) - std::min(s.l0, s.l1) + 1;
        cut += 2 * (w * (s.y1 - s.y0 + 1) + kTriangleCostPx);
    }
    return cut < fan * 0.85f;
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

void GeometryBatch::Triangle(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_Color color) {
    int base = static_cast<int>(vertices_.size());
    vertices_.push_back({a, color, {0, 0}});
    vertices_.push_back({b, color, {0, 0}});
    vertices_.push_back({c, color, {0, 0}});
    indices_.insert(indices_.end(), {base, base + 1, base + 2});
}

SDL_Rect GeometryBatch::Bounds() const {
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_RenderGetClipRect(renderer_, &r);
        if (r.w > 0 && r.h > 0) return r;
    }
    SDL_GetRendererOutputSize(renderer_, &r.w, &r.h);
    return r;
}

void GeometryBatch::Fill(int x, int y, int w, int h) {
    SDL_Rect r{x, y, w, h};
    SDL_RenderFillRect(renderer_, &r);
}

void GeometryBatch::PixelRect(int x, int y, int w, int h, SDL_Color c) {
    if (w <= 0 || h <= 0 || c.a == 0) return;
    if (c.a == 255) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        // The software fill streams whole 16-byte blocks and is several times slower on a row
        // that starts or ends inside one, so a wide fill is drawn as its aligned middle and two
        // narrow ends.
        int x0 = AlignUp(x, 4), x1 = x0 + AlignDown(x + w - x0, 16);
        if (w < 32 || x1 <= x0) {
            Fill(x, y, w, h);
            return;
        }
        Fill(x0, y, x1 - x0, h);
        if (x0 > x) Fill(x, y, x0 - x, h);
        if (x + w > x1) Fill(x1, y, x + w - x1, h);
        return;
    }
    // Translucent: copies of a flat tile at the colour's opacity, only where they can be seen.
    SDL_Rect b = Bounds();
    int cx0 = std::max(x, b.x), cy0 = std::max(y, b.y);
    int cx1 = std::min(x + w, b.x + b.w), cy1 = std::min(y + h, b.y + b.h);
    if (cx1 <= cx0 || cy1 <= cy0) return;
    SDL_Texture* tile = Tile(c);
    if (!tile) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_Rect r{x, y, w, h};
        SDL_RenderFillRect(renderer_, &r);
        return;
    }
    SDL_SetTextureAlphaMod(tile, c.a);
    for (int ty = cy0; ty < cy1; ty += kTileH) {
        for (int tx = cx0; tx < cx1; tx += kTileW) {
            SDL_Rect src{0, 0, std::min(kTileW, cx1 - tx), std::min(kTileH, cy1 - ty)};
            SDL_Rect dst{tx, ty, src.w, src.h};
            SDL_RenderCopy(renderer_, tile, &src, &dst);
        }
    }
}

SDL_Texture* GeometryBatch::Tile(SDL_Color c) {
    uint32_t key = (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | c.b;
    auto it = tiles_.find(key);
    if (it == tiles_.end()) {
        CachedTile t;
        // No alpha channel: a copy at one opacity over the whole tile is the software
        // renderer's fastest translucent fill.
        if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kTileW, kTileH, 32, SDL_PIXELFORMAT_RGB888)) {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
            t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, kTileW,
                                          kTileH);
            if (t.texture) {
                SDL_UpdateTexture(t.texture, nullptr, s->pixels, s->pitch);
                SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
            }
            SDL_FreeSurface(s);
        }
        it = tiles_.emplace(key, t).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture;
}

void GeometryBatch::Edge(float ya, float yb, float outer0, float inner, float outer1, SDL_Color c) {
    // The part of a slab between its slanted side and an upright line through `inner`.
    if (outer0 == inner && outer1 == inner) return;
    if (outer0 == inner) {
        Triangle({inner, ya}, {inner, yb}, {outer1, yb}, c);
    } else if (outer1 == inner) {
        Triangle({outer0, ya}, {inner, ya}, {inner, yb}, c);
    } else {
        Triangle({outer0, ya}, {inner, ya}, {inner, yb}, c);
        Triangle({outer0, ya}, {inner, yb}, {outer1, yb}, c);
    }
}

int GeometryBatch::Strip(const SDL_FPoint* p, int n, int (*out)[3]) {
    // A fan from one corner gives every triangle a box reaching across the polygon. Starting at
    // the end of its longer side and taking corners from both chains in turn, each triangle only
    // spans the gap between neighbouring corners: a wide disc or splat costs about half.
    if (n < 3) return 0;
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    int left = 0, top = 0;
    for (int i = 1; i < n; ++i) {
        if (p[i].x < minX) minX = p[i].x, left = i;
        if (p[i].y < minY) minY = p[i].y, top = i;
        maxX = std::max(maxX, p[i].x);
        maxY = std::max(maxY, p[i].y);
    }
    int start = maxX - minX >= maxY - minY ? left : top;
    if (n == 4) {
        // A quad has two ways to be halved: along the diagonal whose halves have the smaller boxes.
        float ac = BoxArea(p[0], p[1], p[2]) + BoxArea(p[0], p[2], p[3]);
        float bd = BoxArea(p[1], p[2], p[3]) + BoxArea(p[1], p[3], p[0]);
        start = ac <= bd ? 1 : 0;
    }
    int a = (start + 1) % n, b = (start + n - 1) % n;
    int k = 0;
    out[k][0] = start, out[k][1] = a, out[k][2] = b, ++k;
    bool forward = true;
    while (k < n - 2) {
        if (forward) {
            int a2 = a + 1 < n ? a + 1 : 0;
            out[k][0] = a, out[k][1] = a2, out[k][2] = b;
            a = a2;
        } else {
            int b2 = b > 0 ? b - 1 : n - 1;
            out[k][0] = a, out[k][1] = b2, out[k][2] = b;
            b = b2;
        }
        ++k;
        forward = !forward;
    }
    return k;
}

void GeometryBatch::Convex(const SDL_FPoint* in, int n, SDL_Color c, bool alone) {
    const bool blend = c.a < 255;
    if (n < 3 || c.a == 0) return;
    n = std::min(n, 64);
    const SDL_Rect clip = Bounds();
    float minX = in[0].x, maxX = in[0].x, minY = in[0].y, maxY = in[0].y;
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, in[i].x);
        maxX = std::max(maxX, in[i].x);
        minY = std::min(minY, in[i].y);
        maxY = std::max(maxY, in[i].y);
    }
    if (!(std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY))) return;
    if (maxX < clip.x - 1 || minX > clip.x + clip.w + 1 || maxY < clip.y - 1 || minY > clip.y + clip.h + 1)
        return;

    const float tri = blend ? kBlendTriangle : kTriangle;
    const float triPx = blend ? kBlendTrianglePx : kTrianglePx;
    int strip[72][3];
    int nt = Strip(in, n, strip);
    float fan = 0;
    for (int i = 0; i < nt; ++i)
        fan += tri + triPx * Box(in[strip[i][0]], in[strip[i][1]], in[strip[i][2]], clip);
    // The polygon whole, in triangles that zig-zag along its long side.
    auto plainFan = [&](const SDL_FPoint* p, int m) {
        Begin(nullptr, blend);
        m = std::min(m, 72);
        int t[72][3];
        int k = Strip(p, m, t);
        int base = static_cast<int>(vertices_.size());
        for (int i = 0; i < m; ++i) vertices_.push_back({p[i], c, {0, 0}});
        for (int i = 0; i < k; ++i)
            indices_.insert(indices_.end(), {base + t[i][0], base + t[i][1], base + t[i][2]});
    };
    // Cuts widen the outline to whole pixels: harmless where an opaque face meets its
    // neighbour, a visible seam where two translucent shapes meet.
    if (fan < kSmallShape || (blend && !alone)) {
        plainFan(in, n);
        return;
    }

    // Cut to the drawable area (a little outside it, so no cut edge shows), then put the corners
    // on whole pixels the way the renderer would.
    SDL_FPoint a[72], b[72];
    std::copy(in, in + n, a);
    int m = n;
    m = ClipSide(a, m, 0, static_cast<float>(clip.x - 2), false, b);
    m = ClipSide(b, m, 0, static_cast<float>(clip.x + clip.w + 2), true, a);
    m = ClipSide(a, m, 1, static_cast<float>(clip.y - 2), false, b);
    m = ClipSide(b, m, 1, static_cast<float>(clip.y + clip.h + 2), true, a);
    int k = 0;
    for (int i = 0; i < m; ++i) {
        SDL_FPoint p{static_cast<float>(static_cast<int>(a[i].x)),
                     static_cast<float>(static_cast<int>(a[i].y))};
        if (k > 0 && p.x == b[k - 1].x && p.y == b[k - 1].y) continue;
        b[k++] = p;
    }
    while (k > 1 && b[k - 1].x == b[0].x && b[k - 1].y == b[0].y) --k;
    if (k < 3) return;
    const SDL_FPoint* p = b;

    // The cross-section at a height: where the polygon's sides are, widened to whole pixels (a
    // cut never pulls a side inward, so two faces sharing a side leave no gap between them).
    auto span = [&](float y, float& l, float& r) {
        l = 1e30f;
        r = -1e30f;
        for (int i = 0; i < k; ++i) {
            SDL_FPoint e0 = p[i], e1 = p[i + 1 < k ? i + 1 : 0];
            if (e0.y == e1.y) {
                if (e0.y == y) {
                    l = std::min({l, e0.x, e1.x});
                    r = std::max({r, e0.x, e1.x});
                }
                continue;
            }
            if (y < std::min(e0.y, e1.y) || y > std::max(e0.y, e1.y)) continue;
            float x = e0.x + (e1.x - e0.x) * (y - e0.y) / (e1.y - e0.y);
            l = std::min(l, x);
            r = std::max(r, x);
        }
        if (l > r) l = r = 0;
        l = std::floor(l);
        r = std::ceil(r);
    };
    float ys[72];
    int ny = 0;
    for (int i = 0; i < k; ++i) ys[ny++] = p[i].y;
    std::sort(ys, ys + ny);
    ny = static_cast<int>(std::unique(ys, ys + ny) - ys);
    if (ny < 2) return;

    struct Piece {
        float ya, yb, l0, r0, l1, r1;
        int x0, x1;  // the upright middle's columns (x1 <= x0: none)
    };
    Piece pieces[72];
    int np = 0;
    float cut = 0;
    auto rectCost = [&](float w, float h) {
        if (blend) return kTileCopy * std::ceil(w / kTileW) * std::ceil(h / kTileH) + kTilePx * w * h;
        return w < 16 ? kFill + kNarrowRow * h + kTrianglePx * w * h : kFill + kFillPx * w * h + kFillRow * h;
    };
    auto edgeCost = [&](float o0, float inner, float o1, float h) {
        if (o0 == inner && o1 == inner) return 0.0f;
        if (o0 == o1) return rectCost(std::fabs(inner - o0), h);
        float box = (std::max({o0, o1, inner}) - std::min({o0, o1, inner}) + 1) * (h + 1);
        return (o0 == inner || o1 == inner ? 1 : 2) * (tri + triPx * box);
    };
    float l0, r0;
    span(ys[0], l0, r0);
    for (int i = 0; i + 1 < ny; ++i) {
        float l1, r1;
        span(ys[i + 1], l1, r1);
        Piece s{ys[i], ys[i + 1], l0, r0, l1, r1, 0, 0};
        l0 = l1;
        r0 = r1;
        float h = s.yb - s.ya;
        float wTop = s.r0 - s.l0, wBot = s.r1 - s.l1;
        if (wTop <= 0 && wBot <= 0) continue;
        float box = (std::max(s.r0, s.r1) - std::min(s.l0, s.l1) + 1) * (h + 1);
        float plain = ((wTop > 0) + (wBot > 0)) * (tri + triPx * box);
        if (s.l0 == s.l1 && s.r0 == s.r1) plain = 0;  // an upright rectangle: the middle is all of it
        int in0 = static_cast<int>(std::max(s.l0, s.l1)), in1 = static_cast<int>(std::min(s.r0, s.r1));
        int x0 = blend ? in0 : AlignUp(in0, 4);
        int x1 = blend ? in1 : x0 + AlignDown(in1 - x0, 16);
        if (plain == 0) {
            x0 = static_cast<int>(s.l0);
            x1 = static_cast<int>(s.r0);
            cut += rectCost(static_cast<float>(x1 - x0), h);
        } else if (x1 - x0 >= (blend ? 4 : 16)) {
            float split = rectCost(static_cast<float>(x1 - x0), h) +
                          edgeCost(s.l0, static_cast<float>(x0), s.l1, h) +
                          edgeCost(s.r0, static_cast<float>(x1), s.r1, h);
            if (split < plain) {
                cut += split;
            } else {
                cut += plain;
                x1 = x0;
            }
        } else {
            cut += plain;
            x1 = x0;
        }
        s.x0 = x0;
        s.x1 = x1;
        pieces[np++] = s;
    }
    if (fan <= cut) {
        plainFan(p, k);
        return;
    }

    // The upright middles first (they meet the edges on whole pixel lines, so the order within
    // the shape does not matter), after whatever was collected before this shape.
    Flush();
    for (int i = 0; i < np; ++i) {
        const Piece& s = pieces[i];
        if (s.x1 > s.x0)
            PixelRect(s.x0, static_cast<int>(s.ya), s.x1 - s.x0, static_cast<int>(s.yb - s.ya), c);
    }
    Begin(nullptr, blend);
    for (int i = 0; i < np; ++i) {
        const Piece& s = pieces[i];
        if (s.x1 > s.x0) {
            auto side = [&](float o0, float inner, float o1) {
                if (o0 == o1 && o0 != inner) {
                    int lo = static_cast<int>(std::min(o0, inner)),
                        hi = static_cast<int>(std::max(o0, inner));
                    Flush();
                    PixelRect(lo, static_cast<int>(s.ya), hi - lo, static_cast<int>(s.yb - s.ya), c);
                    Begin(nullptr, blend);
                    return;
                }
                Edge(s.ya, s.yb, o0, inner, o1, c);
            };
            side(s.l0, static_cast<float>(s.x0), s.l1);
            side(s.r0, static_cast<float>(s.x1), s.r1);
        } else if (s.r0 - s.l0 <= 0) {
            Triangle({s.l0, s.ya}, {s.r1, s.yb}, {s.l1, s.yb}, c);
        } else if (s.r1 - s.l1 <= 0) {
            Triangle({s.l0, s.ya}, {s.r0, s.ya}, {s.r1, s.yb}, c);
        } else {
            Triangle({s.l0, s.ya}, {s.r0, s.ya}, {s.r1, s.yb}, c);
            Triangle({s.l0, s.ya}, {s.r1, s.yb}, {s.l1, s.yb}, c);
        }
    }
}

void GeometryBatch::Polygon(const SDL_FPoint* p, int n, SDL_Color c) {
    if (n < 3 || c.a == 0) return;
    if (software_) {
        Convex(p, n, c, false);
        return;
    }
    Begin(nullptr, c.a < 255);
    SDL_Vertex v[64];
    n = std::min(n, 64);
    for (int i = 0; i < n; ++i) v[i] = {p[i], c, {0, 0}};
    Fan(v, n);
}

void GeometryBatch::LonePolygon(const SDL_FPoint* p, int n, SDL_Color c) {
    if (n < 3 || c.a == 0) return;
    if (software_) {
        Convex(p, n, c, true);
        return;
    }
    Polygon(p, n, c);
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
    if (c.a == 0 || !(r.w > 0) || !(r.h > 0)) return;
    // Upright rectangles go through the renderer's rectangle fill: on the software renderer it is
    // several times faster than the same area in triangles.
    Flush();
    if (software_ && std::fabs(r.x) < 1e6f && std::fabs(r.y) < 1e6f && r.w < 1e6f && r.h < 1e6f) {
        // The pixels the renderer's own fill would cover.
        PixelRect(static_cast<int>(r.x), static_cast<int>(r.y), std::max(1, static_cast<int>(r.w)),
                  std::max(1, static_cast<int>(r.h)), c);
        return;
    }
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
    SDL_FPoint q[4] = {
        {a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
    Polygon(q, 4, c);
}

}  // namespace app
