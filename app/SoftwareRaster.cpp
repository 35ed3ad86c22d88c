#include "app/SoftwareRaster.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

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
float BoxArea(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
    float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
    float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
    return (x1 - x0 + 1) * (y1 - y0 + 1);
}

void AddTriangle(SlabCut& out, SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
    int base = static_cast<int>(out.corners.size());
    out.corners.insert(out.corners.end(), {a, b, c});
    out.triangles.insert(out.triangles.end(), {base, base + 1, base + 2});
}

// The part of a slab between its slanted side and an upright line through `inner`.
void AddEdge(SlabCut& out, float ya, float yb, float outer0, float inner, float outer1) {
    if (outer0 == inner && outer1 == inner) return;
    if (outer0 == inner) {
        AddTriangle(out, {inner, ya}, {inner, yb}, {outer1, yb});
    } else if (outer1 == inner) {
        AddTriangle(out, {outer0, ya}, {inner, ya}, {inner, yb});
    } else {
        AddTriangle(out, {outer0, ya}, {inner, ya}, {inner, yb});
        AddTriangle(out, {outer0, ya}, {inner, yb}, {outer1, yb});
    }
}

}  // namespace

SoftwareRaster::~SoftwareRaster() {
    for (auto& [key, t] : colourTiles_)
        if (t.texture) SDL_DestroyTexture(t.texture);
}

void SoftwareRaster::NewFrame() {
    ++frame_;
    // Fades and flashes can ask for many colours; keep the ones in use.
    const uint64_t keep = colourTiles_.size() > 48 ? 2 : 600;
    for (auto it = colourTiles_.begin(); it != colourTiles_.end();) {
        if (frame_ - it->second.lastUsed > keep) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = colourTiles_.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_Rect SoftwareRaster::Bounds() const {
    SDL_Renderer* renderer = calls_.renderer();
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_RenderIsClipEnabled(renderer)) {
        SDL_RenderGetClipRect(renderer, &r);
        if (r.w > 0 && r.h > 0) return r;
    }
    SDL_GetRendererOutputSize(renderer, &r.w, &r.h);
    return r;
}

void SoftwareRaster::Fill(int x, int y, int w, int h) {
    calls_.Fill(SDL_Rect{x, y, w, h});
}

void SoftwareRaster::PixelRect(int x, int y, int w, int h, SDL_Color c) {
    if (w <= 0 || h <= 0 || c.a == 0) return;
    if (c.a == 255) {
        SDL_SetRenderDrawBlendMode(calls_.renderer(), SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(calls_.renderer(), c.r, c.g, c.b, 255);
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
        SDL_SetRenderDrawBlendMode(calls_.renderer(), SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(calls_.renderer(), c.r, c.g, c.b, c.a);
        calls_.Fill(SDL_Rect{x, y, w, h});
        return;
    }
    SDL_SetTextureAlphaMod(tile, c.a);
    for (int ty = cy0; ty < cy1; ty += kTileH) {
        for (int tx = cx0; tx < cx1; tx += kTileW) {
            SDL_Rect src{0, 0, std::min(kTileW, cx1 - tx), std::min(kTileH, cy1 - ty)};
            SDL_Rect dst{tx, ty, src.w, src.h};
            calls_.Copy(tile, &src, &dst);
        }
    }
}

SDL_Texture* SoftwareRaster::Tile(SDL_Color c) {
    uint32_t key = (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | c.b;
    auto it = colourTiles_.find(key);
    if (it == colourTiles_.end()) {
        CachedTile t;
        // No alpha channel: a copy at one opacity over the whole tile is the software
        // renderer's fastest translucent fill.
        if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kTileW, kTileH, 32, SDL_PIXELFORMAT_RGB888)) {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
            t.texture = SDL_CreateTexture(calls_.renderer(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                          kTileW, kTileH);
            if (t.texture) {
                SDL_UpdateTexture(t.texture, nullptr, s->pixels, s->pitch);
                SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
            }
            SDL_FreeSurface(s);
        }
        it = colourTiles_.emplace(key, t).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture;
}

int SoftwareRaster::Strip(const SDL_FPoint* p, int n, int (*out)[3]) {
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
bool SoftwareRaster::Cut(const SDL_FPoint* in, int n, bool blend, bool alone, const SDL_Rect& clip,
                         SlabCut& out) {
    out.Clear();
    if (n < 3) return false;
    n = std::min(n, 64);
    float minX = in[0].x, maxX = in[0].x, minY = in[0].y, maxY = in[0].y;
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, in[i].x);
        maxX = std::max(maxX, in[i].x);
        minY = std::min(minY, in[i].y);
        maxY = std::max(maxY, in[i].y);
    }
    if (!(std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY)))
        return false;
    if (maxX < clip.x - 1 || minX > clip.x + clip.w + 1 || maxY < clip.y - 1 || minY > clip.y + clip.h + 1)
        return false;

    const float tri = blend ? kBlendTriangle : kTriangle;
    const float triPx = blend ? kBlendTrianglePx : kTrianglePx;
    int strip[72][3];
    int nt = Strip(in, n, strip);
    float fan = 0;
    for (int i = 0; i < nt; ++i)
        fan += tri + triPx * Box(in[strip[i][0]], in[strip[i][1]], in[strip[i][2]], clip);
    // The polygon whole, in triangles that zig-zag along its long side.
    auto plainFan = [&](const SDL_FPoint* p, int m) {
        m = std::min(m, 72);
        int t[72][3];
        int k = Strip(p, m, t);
        out.corners.assign(p, p + m);
        for (int i = 0; i < k; ++i) out.triangles.insert(out.triangles.end(), {t[i][0], t[i][1], t[i][2]});
        return true;
    };
    // Cuts widen the outline to whole pixels: harmless where an opaque face meets its
    // neighbour, a visible seam where two translucent shapes meet.
    if (fan < kSmallShape || (blend && !alone)) return plainFan(in, n);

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
    if (k < 3) return false;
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
    if (ny < 2) return false;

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
    if (fan <= cut) return plainFan(p, k);

    // The pieces meet on whole pixel lines, so the order within the shape does not matter.
    for (int i = 0; i < np; ++i) {
        const Piece& s = pieces[i];
        if (s.x1 > s.x0)
            out.fills.push_back({s.x0, static_cast<int>(s.ya), s.x1 - s.x0, static_cast<int>(s.yb - s.ya)});
    }
    for (int i = 0; i < np; ++i) {
        const Piece& s = pieces[i];
        if (s.x1 > s.x0) {
            auto side = [&](float o0, float inner, float o1) {
                if (o0 == o1 && o0 != inner) {
                    int lo = static_cast<int>(std::min(o0, inner)),
                        hi = static_cast<int>(std::max(o0, inner));
                    out.fills.push_back({lo, static_cast<int>(s.ya), hi - lo, static_cast<int>(s.yb - s.ya)});
                    return;
                }
                AddEdge(out, s.ya, s.yb, o0, inner, o1);
            };
            side(s.l0, static_cast<float>(s.x0), s.l1);
            side(s.r0, static_cast<float>(s.x1), s.r1);
        } else if (s.r0 - s.l0 <= 0) {
            AddTriangle(out, {s.l0, s.ya}, {s.r1, s.yb}, {s.l1, s.yb});
        } else if (s.r1 - s.l1 <= 0) {
            AddTriangle(out, {s.l0, s.ya}, {s.r0, s.ya}, {s.r1, s.yb});
        } else {
            AddTriangle(out, {s.l0, s.ya}, {s.r0, s.ya}, {s.r1, s.yb});
            AddTriangle(out, {s.l0, s.ya}, {s.r1, s.yb}, {s.l1, s.yb});
        }
    }
    return true;
}

namespace {
constexpr int kCoverTile = PaintedTiles::kTile;
// How far the pixels drawn for a shape may stray from its exact outline, either way: corners are
// moved onto whole pixels, slab cuts are widened to whole pixels, and a pixel reaches half a
// pixel beyond its centre. With room to spare.
constexpr float kCoverSlack = 3.0f;
constexpr int kCoverMaxLines = 600;

// floor(v / kCoverTile) and ceil(v / kCoverTile), without a call into the maths library.
inline int TileFloor(float v) {
    v = std::clamp(v * (1.0f / kCoverTile), -1e8f, 1e8f);
    int i = static_cast<int>(v);
    return i - (static_cast<float>(i) > v ? 1 : 0);
}
inline int TileCeil(float v) {
    v = std::clamp(v * (1.0f / kCoverTile), -1e8f, 1e8f);
    int i = static_cast<int>(v);
    return i + (static_cast<float>(i) < v ? 1 : 0);
}

// The sides of a convex polygon on the level lines y = base + k * kCoverTile, k = k0 .. k1, in one
// walk over its edges: lo[k - k0] .. hi[k - k0] (lo > hi where a line misses the polygon).
void SidesOnLines(const SDL_FPoint* p, int n, float base, int k0, int k1, float* lo, float* hi) {
    for (int k = 0; k <= k1 - k0; ++k) {
        lo[k] = 1e30f;
        hi[k] = -1e30f;
    }
    for (int i = 0; i < n; ++i) {
        SDL_FPoint a = p[i], b = p[i + 1 < n ? i + 1 : 0];
        float ya = std::min(a.y, b.y), yb = std::max(a.y, b.y);
        int ka = std::max(k0, TileCeil(ya - base));
        int kb = std::min(k1, TileFloor(yb - base));
        if (ka > kb) continue;
        if (a.y == b.y) {
            for (int k = ka; k <= kb; ++k) {
                lo[k - k0] = std::min({lo[k - k0], a.x, b.x});
                hi[k - k0] = std::max({hi[k - k0], a.x, b.x});
            }
            continue;
        }
        const float slope = (b.x - a.x) / (b.y - a.y);
        for (int k = ka; k <= kb; ++k) {
            float x = a.x + slope * (base + static_cast<float>(k * kCoverTile) - a.y);
            lo[k - k0] = std::min(lo[k - k0], x);
            hi[k - k0] = std::max(hi[k - k0], x);
        }
    }
}

// How far across the band of each tile row r0 .. r1 a polygon grown by the slack `s` can reach:
// as far as its sides on the band's edges moved out by the slack (loA/hiA on the raised tops,
// loB/hiB on the lowered bottoms) and any corner between them. lo > hi where it misses the band.
void ReachAcrossBands(const SDL_FPoint* p, int n, float s, float y0, int r0, int r1, const float* loA,
                      const float* hiA, const float* loB, const float* hiB, float* lo, float* hi) {
    for (int r = r0; r <= r1; ++r) {
        lo[r - r0] = std::min(loA[r - r0], loB[r - r0]);
        hi[r - r0] = std::max(hiA[r - r0], hiB[r - r0]);
    }
    for (int i = 0; i < n; ++i) {
        // A corner lies between the moved edges of at most two bands.
        int ra = std::max(r0, TileCeil(p[i].y - s - y0) - 1);
        int rb = std::min(r1, TileFloor(p[i].y + s - y0));
        for (int r = ra; r <= rb; ++r) {
            lo[r - r0] = std::min(lo[r - r0], p[i].x);
            hi[r - r0] = std::max(hi[r - r0], p[i].x);
        }
    }
}

// The convex outline of a few points, in order around it (at most n points).
int ConvexHull(const SDL_FPoint* in, int n, SDL_FPoint* out) {
    SDL_FPoint p[8];
    n = std::min(n, 8);
    std::copy(in, in + n, p);
    std::sort(p, p + n, [](const SDL_FPoint& a, const SDL_FPoint& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    auto cross = [](SDL_FPoint o, SDL_FPoint a, SDL_FPoint b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    SDL_FPoint h[16];
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    k = std::max(0, k - 1);
    std::copy(h, h + std::min(k, 8), out);
    return std::min(k, 8);
}

bool Bounds(const SDL_FPoint* p, int n, float& minX, float& maxX, float& minY, float& maxY) {
    minX = maxX = p[0].x;
    minY = maxY = p[0].y;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return false;
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    return true;
}
}  // namespace

uint32_t PaintedTiles::NewModel() {
    models_.push_back({0, static_cast<uint32_t>(outlines_.size()), 0});
    return static_cast<uint32_t>(models_.size() - 1);
}

void PaintedTiles::AddBox(uint32_t model, const SDL_FPoint* corners) {
    Outline o;
    o.n = ConvexHull(corners, 8, o.p);
    if (o.n < 3) return;
    outlines_.push_back(o);
    ++models_[model].outlines;
}

void PaintedTiles::FacePassed(uint32_t model) {
    Model& m = models_[model];
    if (m.facesLeft == 0 || --m.facesLeft > 0) return;
    for (uint32_t o = m.firstOutline; o < m.firstOutline + m.outlines; ++o)
        Add(outlines_[o].p, outlines_[o].n);
}

void PaintedTiles::Reset(const SDL_Rect& area) {
    models_.clear();
    outlines_.clear();
    x0_ = area.x;
    y0_ = area.y;
    cols_ = std::max(0, (area.w + kCoverTile - 1) / kCoverTile);
    rows_ = std::max(0, (area.h + kCoverTile - 1) / kCoverTile);
    tiles_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), 0);
}

bool PaintedTiles::Hides(const SDL_FPoint* p, int n) const {
    float minX, maxX, minY, maxY;
    if (n < 3 || cols_ == 0 || !Bounds(p, n, minX, maxX, minY, maxY)) return false;
    // Most shapes that can be seen show so at their middle: look there first.
    {
        float cx = 0, cy = 0;
        for (int i = 0; i < n; ++i) cx += p[i].x, cy += p[i].y;
        int c = TileFloor(cx / static_cast<float>(n) - static_cast<float>(x0_));
        int r = TileFloor(cy / static_cast<float>(n) - static_cast<float>(y0_));
        if (c >= 0 && c < cols_ && r >= 0 && r < rows_ &&
            !tiles_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c)])
            return false;
    }
    // The box around everything it can touch: a small shape is judged by that alone.
    const float s = kCoverSlack;
    {
        int c0 = std::max(0, TileFloor(minX - s - static_cast<float>(x0_)));
        int c1 = std::min(cols_ - 1, TileFloor(maxX + s - static_cast<float>(x0_)));
        int r0 = std::max(0, TileFloor(minY - s - static_cast<float>(y0_)));
        int r1 = std::min(rows_ - 1, TileFloor(maxY + s - static_cast<float>(y0_)));
        bool all = true;
        for (int r = r0; r <= r1 && all; ++r) {
            const uint8_t* t = &tiles_[static_cast<size_t>(r) * static_cast<size_t>(cols_)];
            for (int c = c0; c <= c1 && all; ++c) all = t[c] != 0;
        }
        if (all) return true;
        if ((c1 - c0 + 1) * (r1 - r0 + 1) <= 9) return false;
    }
    // What the shape can touch is its outline grown by the slack. Across the band of tile row r,
    // that reaches as far as the outline does between the band's edges moved out by the slack:
    // its sides on those two lines and any corner between them. Outside the frame nothing is
    // drawn, so only tiles inside it count.
    int r0 = std::max(0, TileFloor(minY - s - static_cast<float>(y0_)));
    int r1 = std::min(rows_ - 1, TileFloor(maxY + s - static_cast<float>(y0_)));
    if (r1 < r0) return true;
    if (r1 - r0 + 2 > kCoverMaxLines) return false;
    float loA[kCoverMaxLines], hiA[kCoverMaxLines], loB[kCoverMaxLines], hiB[kCoverMaxLines];
    SidesOnLines(p, n, static_cast<float>(y0_) - s, r0, r1, loA, hiA);          // band tops, raised
    SidesOnLines(p, n, static_cast<float>(y0_) + s, r0 + 1, r1 + 1, loB, hiB);  // band bottoms, lowered
    float reachLo[kCoverMaxLines], reachHi[kCoverMaxLines];
    ReachAcrossBands(p, n, s, static_cast<float>(y0_), r0, r1, loA, hiA, loB, hiB, reachLo, reachHi);
    for (int row = r0; row <= r1; ++row) {
        float lo = reachLo[row - r0], hi = reachHi[row - r0];
        if (lo > hi) continue;
        int c0 = std::max(0, TileFloor(lo - s - static_cast<float>(x0_)));
        int c1 = std::min(cols_ - 1, TileFloor(hi + s - static_cast<float>(x0_)));
        const uint8_t* t = &tiles_[static_cast<size_t>(row) * static_cast<size_t>(cols_)];
        for (int c = c0; c <= c1; ++c)
            if (!t[c]) return false;
    }
    return true;
}

bool PaintedTiles::Claim(const SDL_FPoint* p, int n, float& top, float& bottom) {
    float minX, maxX, minY, maxY;
    if (n < 3 || cols_ == 0 || !Bounds(p, n, minX, maxX, minY, maxY)) return false;
    const bool big =
        maxX - minX >= kCoverTile + 2 * kCoverSlack && maxY - minY >= kCoverTile + 2 * kCoverSlack;
    const bool tall = maxY - minY >= 3 * kCoverTile;
    if (!big) return false;  // too small to paint a whole tile or to gain by a cut
    const float s = kCoverSlack;
    int r0 = std::max(0, TileFloor(minY - s - static_cast<float>(y0_)));
    int r1 = std::min(rows_ - 1, TileFloor(maxY + s - static_cast<float>(y0_)));
    if (r1 < r0 || r1 - r0 + 2 > kCoverMaxLines) return false;
    // The sides on each band's edges moved out by the slack, once for both questions.
    float loA[kCoverMaxLines], hiA[kCoverMaxLines], loB[kCoverMaxLines], hiB[kCoverMaxLines];
    SidesOnLines(p, n, static_cast<float>(y0_) - s, r0, r1, loA, hiA);
    SidesOnLines(p, n, static_cast<float>(y0_) + s, r0 + 1, r1 + 1, loB, hiB);

    // First, before this polygon counts: which bands at its top and bottom are painted over
    // already. The polygon can reach as far across a band as its sides on the moved edges and
    // any corner between them.
    bool trimmed = false;
    if (tall && r1 - r0 >= 2) {
        float reachLo[kCoverMaxLines], reachHi[kCoverMaxLines];
        ReachAcrossBands(p, n, s, static_cast<float>(y0_), r0, r1, loA, hiA, loB, hiB, reachLo, reachHi);
        auto painted = [&](int row) {
            float lo = reachLo[row - r0], hi = reachHi[row - r0];
            if (lo > hi) return true;
            int c0 = std::max(0, TileFloor(lo - s - static_cast<float>(x0_)));
            int c1 = std::min(cols_ - 1, TileFloor(hi + s - static_cast<float>(x0_)));
            const uint8_t* t = &tiles_[static_cast<size_t>(row) * static_cast<size_t>(cols_)];
            for (int c = c0; c <= c1; ++c)
                if (!t[c]) return false;
            return true;
        };
        int a = r0, b = r1;
        while (a <= r1 && painted(a)) ++a;
        while (b > a && painted(b)) --b;
        if (a <= r1) {
            // What lies beyond a cut line can touch pixels up to the slack nearer: the cut lines
            // keep that distance from the painted bands.
            top = a > r0 ? static_cast<float>(y0_ + a * kCoverTile) - std::ceil(s) : -1e30f;
            bottom = b < r1 ? static_cast<float>(y0_ + (b + 1) * kCoverTile) + std::ceil(s) : 1e30f;
            trimmed = top > minY + 1 || bottom < maxY - 1;
        }
    }

    // Then the tiles it paints for certain: a tile's square grown by the slack inside the
    // outline. Over a band the sides bulge outward, so the narrowest cross-section is on one of
    // the moved edges; only bands whose moved edges both cross the polygon count.
    MarkInside(r0, r1, minY, maxY, loA, hiA, loB, hiB);
    return trimmed;
}

void PaintedTiles::Add(const SDL_FPoint* p, int n) {
    float minX, maxX, minY, maxY;
    if (n < 3 || cols_ == 0 || !Bounds(p, n, minX, maxX, minY, maxY)) return;
    if (maxX - minX < kCoverTile + 2 * kCoverSlack || maxY - minY < kCoverTile + 2 * kCoverSlack) return;
    // A tile is surely painted when its square, grown by the slack, lies inside the outline. Over
    // a band the outline's sides bulge outward, so its narrowest cross-section is on one of the
    // band's edges moved out by the slack.
    const float s = kCoverSlack;
    int r0 = std::max(0, TileCeil(minY + s - static_cast<float>(y0_)));
    int r1 = std::min(rows_ - 1, TileFloor(maxY - s - static_cast<float>(y0_)) - 1);
    if (r1 < r0 || r1 - r0 + 2 > kCoverMaxLines) return;
    float loA[kCoverMaxLines], hiA[kCoverMaxLines], loB[kCoverMaxLines], hiB[kCoverMaxLines];
    SidesOnLines(p, n, static_cast<float>(y0_) - s, r0, r1, loA, hiA);
    SidesOnLines(p, n, static_cast<float>(y0_) + s, r0 + 1, r1 + 1, loB, hiB);
    MarkInside(r0, r1, minY, maxY, loA, hiA, loB, hiB);
}

void PaintedTiles::MarkInside(int r0, int r1, float minY, float maxY, const float* loA, const float* hiA,
                              const float* loB, const float* hiB) {
    const float s = kCoverSlack;
    for (int row = r0; row <= r1; ++row) {
        // Only bands whose moved edges both cross the polygon count.
        const float ya = static_cast<float>(y0_ + row * kCoverTile) - s,
                    yb = static_cast<float>(y0_ + (row + 1) * kCoverTile) + s;
        if (ya < minY || yb > maxY) continue;
        if (loA[row - r0] > hiA[row - r0] || loB[row - r0] > hiB[row - r0]) continue;
        float lo = std::max(loA[row - r0], loB[row - r0]) + s,
              hi = std::min(hiA[row - r0], hiB[row - r0]) - s;
        int c0 = std::max(0, TileCeil(lo - static_cast<float>(x0_)));
        int c1 = std::min(cols_ - 1, TileFloor(hi - static_cast<float>(x0_)) - 1);
        uint8_t* t = &tiles_[static_cast<size_t>(row) * static_cast<size_t>(cols_)];
        for (int c = c0; c <= c1; ++c) t[c] = 1;
    }
}

}  // namespace app
