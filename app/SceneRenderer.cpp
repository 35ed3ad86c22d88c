/*
 * Draws a scene with an SDL renderer and no depth buffer: the 3D world first, then the screen
 * canvases over it. Models, effects, world canvases and world text are turned into projected
 * polygons that collect in polys_ and vertices_, and DrawWorld sorts these by distance and paints
 * them from far to near. The backdrop and the flat shapes on the ground skip that list and are
 * drawn at once, so they must come before the sorted polygons. On the software path tiles_ records
 * what nearer opaque faces cover, so hidden shapes can be dropped; on other paths it is null and
 * the whole step is skipped. Caches for rigs, the backdrop picture and effect start times live
 * from frame to frame, while the polygon lists are rebuilt each time.
 */
#include "app/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "app/Affine.h"
#include "app/DisplayColor.h"
#include "engine/animation.h"
#include "engine/scene.h"

namespace app {
using engine::Color;
using engine::GameObject;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kPi = 3.14159265f;
constexpr Color kLetterbox{0.04f, 0.04f, 0.06f, 1};
// The shape the scenes' cameras are framed for: a 9:16 portrait phone.
constexpr Vec2 kPortrait{1080, 1920};

// Mixes two integers into a repeatable value from 0 up to but not including 1. It keeps the low 24
// bits, which a float holds exactly, and divides by 2^24. The same pair gives the same result in
// each frame, so tiles and drops get varied looks without storing any state or flickering.
float Hash01(uint64_t a, uint64_t b) {
    uint64_t x = a * 0x9E3779B97F4A7C15ull + b * 0xC2B2AE3D27D4EB4Full + 0x165667B19E3779F9ull;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0x1000000);
}

// The box's corners in the order the face table below uses.
constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                              {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};

// The first enabled component of a kind on the object or, failing that, above it.
template <class T>
const T* FindUp(const GameObject& o) {
    // The walk starts at the object itself and passes over disabled components, so an enabled one
    // on a parent can stand in for a disabled one below it. The result is null when the chain
    // holds none.
    for (const GameObject* p = &o; p; p = p->transform.parent())
        if (auto* t = p->GetComponent<T>(); t && t->enabled()) return t;
    return nullptr;
}

}  // namespace

// C++ initialises members in the order the class declares them, not the order written here. calls_
// has to be ready before batch_, batch_ before text_, which asks it for its path, and both before
// canvases_.
SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::optional<RenderPath> path)
    : renderer_(renderer),
      calls_(renderer),
      batch_(calls_, path.value_or(DetectRenderPath(renderer))),
      text_(calls_, batch_.path()),
      canvases_(batch_, text_) {
    lightDir_ = engine::Normalized({0.35f, 0.85f, 0.45f});
}

SceneRenderer::~SceneRenderer() {
    if (backdropPicture_) SDL_DestroyTexture(backdropPicture_);
}

// Fits the largest frame of the reference shape inside the screen and centres it. A 1080x1920
// reference on a 1080x2400 screen gives s = min(1, 1.25) = 1, so the frame is 1080x1920 and starts
// at y = 240, leaving equal strips above and below.
PixelRect SceneRenderer::WorldViewport(Vec2 screen, Vec2 reference) {
    // Written as a negated test so that NaN is replaced as well as zero and negative sizes.
    if (!(reference.x > 0) || !(reference.y > 0)) reference = {1080, 1920};
    float s = std::min(screen.x / reference.x, screen.y / reference.y);
    // A screen of zero size gives a scale of 0; falling back to 1 keeps a frame with a real width
    // and height for the projection to divide by.
    if (!(s > 0) || !std::isfinite(s)) s = 1;
    float w = reference.x * s, h = reference.y * s;
    return {(screen.x - w) * 0.5f, (screen.y - h) * 0.5f, w, h};
}

// Returns the rig and part rotations for a model, building them on first use. The model must not
// be null, because it is dereferenced on a miss.
const SceneRenderer::CachedRig& SceneRenderer::RigOf(const std::shared_ptr<const engine::Model>& model) {
    auto it = rigs_.find(model.get());
    // The map's key is a bare address, and a new model can be allocated where a freed one stood.
    // The weak pointer tells the two apart, so a stale rig is replaced instead of being used for
    // the wrong model.
    if (it == rigs_.end() || it->second.model.expired() || it->second.model.lock() != model) {
        CachedRig c{model, ModelRig::Of(*model), {}};
        // One rotation per part, in the order of the parts, because AddModel reads turns with the
        // part's own index.
        c.turns.reserve(model->parts.size());
        for (const engine::ModelPart& part : model->parts)
            c.turns.push_back(Quat::Euler(part.rotationDeg.x, part.rotationDeg.y, part.rotationDeg.z));
        it = rigs_.insert_or_assign(model.get(), std::move(c)).first;
    }
    return it->second;
}

// Gives the seconds since this object's effect was first asked about. try_emplace keeps the first
// time and ignores later ones, and the frame stamp keeps the entry alive through the clean-up at
// the end of DrawWorld. Painters call this before they return early: if a finished effect stopped
// asking, its entry would be erased and the effect would play again.
double SceneRenderer::EffectAge(uint64_t objectId, double now) {
    auto [it, inserted] = effectBirth_.try_emplace(objectId, Born{now, frame_});
    it->second.seenFrame = frame_;
    return std::max(0.0, now - it->second.at);
}

// Fades a colour toward the fog. Nothing changes up to 16 units away; at 51 units the share is (51
// - 16) / 70 = 0.5, and from 72 units on it stays at 0.8, so far objects keep some of their own
// colour. The fog is given the surface's own alpha, so fading does not alter its opacity.
SDL_Color SceneRenderer::Fogged(Color c, float distance) const {
    float f = std::clamp((distance - 16.0f) / 70.0f, 0.0f, 0.8f);
    return ToSdl(Mix(c, {fog_.r, fog_.g, fog_.b, c.a}, f));
}

SDL_Color SceneRenderer::Lit(Color base, float towardLight, float up, float distance) const {
    float k = 0.5f + 0.42f * std::max(0.0f, towardLight) + 0.1f * std::max(0.0f, up);
    return Fogged(Shade(base, k), distance);
}

// Takes points already in view space, clips them to the near plane, projects them and queues the
// result for DrawWorld to sort. It returns false and queues nothing when fewer than three corners
// survive or the colour is fully transparent. objectDepth orders whole objects; the mean z of the
// clipped corners orders faces within one object.
bool SceneRenderer::AddViewPolygon(const CameraView& view, const Vec3* pts, int n, SDL_Color c,
                                   float objectDepth) {
    Vec3 clipped[16];
    // Clipping a convex shape against one plane can add a corner, so 15 points in need room for 16
    // out.
    if (n > 15) n = 15;
    int m = ClipToNear(pts, n, view.nearPlane(), clipped);
    if (m < 3 || c.a == 0) return false;
    float depth = 0;
    // The polygon refers to its corners by index, not by pointer, because vertices_ may move in
    // memory as it grows.
    uint32_t first = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i < m; ++i) {
        Vec2 s = view.ToScreen(clipped[i]);
        vertices_.push_back({{s.x, s.y}, c, {0, 0}});
        depth += clipped[i].z;
    }
    polys_.push_back({objectDepth, depth / static_cast<float>(m), seq_++, first, static_cast<uint16_t>(m),
                      nullptr, model_, 0, 0});
    // Each face counted here is matched by one FacePassed call in DrawWorld. model_ differs from
    // kNoModel only while AddModel runs with tiles_ present, so tiles_ cannot be null here.
    if (model_ != kNoModel) tiles_->AddFace(model_);
    return true;
}

// Queues a textured quad already in screen pixels. The corners must run top left, top right,
// bottom right, bottom left to match the texture coordinates below. It belongs to no model, and
// its texture keeps it from counting as opaque in the hiding pass.
void SceneRenderer::AddScreenQuad(SDL_Texture* tex, const SDL_FPoint* pts, SDL_Color tint, float objectDepth,
                                  float depth) {
    if (!tex || tint.a == 0) return;
    static const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    uint32_t first = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i < 4; ++i) vertices_.push_back({pts[i], tint, uv[i]});
    polys_.push_back({objectDepth, depth, seq_++, first, 4, tex, kNoModel, 0, 0});
}

// Queues one run of text with its top left corner at x, y. When text_ paints, the colour is
// already in the texture and only opacity goes into the tint; otherwise the sprite takes its full
// colour from the tint.
void SceneRenderer::AddTextLine(const std::string& text, bool bold, float px, float x, float y,
                                SDL_Color color, float objectDepth, float depth) {
    if (color.a == 0) return;
    if (text_.paints()) {
        // Painted in its colour once; drawn as a plain copy at the colour's opacity.
        auto painted = text_.PaintedLine(text, bold, px, {color.r, color.g, color.b, 255});
        if (!painted.texture) return;
        float w = static_cast<float>(painted.w), h = static_cast<float>(painted.h);
        SDL_FPoint pts[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        AddScreenQuad(painted.texture, pts, {255, 255, 255, color.a}, objectDepth, depth);
        return;
    }
    auto sp = text_.LineSprite(text, bold, px);
    SDL_FPoint pts[4] = {{x, y}, {x + sp.w, y}, {x + sp.w, y + sp.h}, {x, y + sp.h}};
    AddScreenQuad(sp.texture, pts, color, objectDepth, depth);
}

void SceneRenderer::Flat(const CameraView& view, const Vec3* world, int n, SDL_Color c) {
    // Ground-level shapes are drawn straight away, in order, under everything standing on them.
    Vec3 v[16], clipped[17];
    // Sixteen corners in can become seventeen after clipping, hence the two array sizes.
    n = std::min(n, 16);
    for (int i = 0; i < n; ++i) v[i] = view.ToView(world[i]);
    int m = ClipToNear(v, n, view.nearPlane(), clipped);
    if (m < 3) return;
    SDL_FPoint p[17];
    for (int i = 0; i < m; ++i) {
        Vec2 s = view.ToScreen(clipped[i]);
        p[i] = {s.x, s.y};
    }
    // This asks about faces claimed by the hiding pass in DrawWorld, so ground shapes have to be
    // drawn after that pass for the test to find anything.
    if (tiles_ && tiles_->Hides(p, m)) return;  // under the crowd
    batch_.LonePolygon(p, m, c);
}

// Draws one complete frame. The canvases are fitted to the screen before the world because the
// first one decides the shape of the world's frame.
void SceneRenderer::Render(engine::Scene& scene) {
    scene.PrepareToDraw();  // what only the picture needs is brought up to date now
    ++frame_;
    stats_ = {};
    calls_.Restart();
    batch_.NewFrame();
    // Fetched again for each frame and null unless the batch draws in software. Code that uses
    // tiles_ tests it first or relies on model_, which is set only when it exists.
    tiles_ = batch_.software() ? &batch_.software()->tiles() : nullptr;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    Vec2 screen{static_cast<float>(w), static_cast<float>(h)};

    std::vector<engine::Canvas*>& canvases = screenCanvases_;  // kept from frame to frame
    engine::ui::ScreenCanvases(scene, canvases);
    for (engine::Canvas* c : canvases) c->FitTo(screen);
    // The world takes the shape of the first canvas, so the HUD's edges are the world's.
    Vec2 shape = canvases.empty() ? engine::Canvas{}.SizeFor(screen) : canvases.front()->SizeFor(screen);
    PixelRect vp = WorldViewport(screen, shape);

    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_Rect clip{static_cast<int>(std::floor(vp.x)), static_cast<int>(std::floor(vp.y)),
                  static_cast<int>(std::ceil(vp.w)), static_cast<int>(std::ceil(vp.h))};
    DrawWorld(scene, vp, clip);
    // Shapes wait in the batch until it is flushed, so they must go out while the world's clip
    // still applies. Lifting the clip first would let them spill outside the frame.
    batch_.Flush();
    SDL_RenderFlush(renderer_);
    SDL_RenderSetClipRect(renderer_, nullptr);

    for (const engine::Canvas* c : canvases) canvases_.Draw(*c, screen);
    batch_.Flush();
    SDL_RenderFlush(renderer_);

    text_.EndFrame();
    // Read after the last flush, so the calls made for the canvases are counted too.
    stats_.drawCalls = calls_.count();
    rendered_ = true;
}

// Puts the backdrop on the screen and leaves the clip set to the world's frame. On the software
// path it may come from a stored picture. For a view that stops moving, the first frame paints
// directly, the second sees the same key twice and paints into the texture, and from the third on
// the texture is simply copied.
void SceneRenderer::DrawBackdrop(const CameraView& view, const engine::Backdrop* backdrop, Color fallback,
                                 const SDL_Rect& clip) {
    // The fog and the ground's height are wanted by everything drawn after the backdrop.
    fog_ = Mix(backdrop ? backdrop->sky : fallback, {1, 1, 1, 1}, 0.25f);
    if (backdrop) groundY_ = backdrop->transform().position().y;
    if (!batch_.software() || !SDL_RenderTargetSupported(renderer_)) {
        PaintBackdrop(view, backdrop, fallback, clip);
        return;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // Everything the picture depends on.
    const Vec3 p = view.position();
    const Quat q = view.rotation();
    const PixelRect& vp = view.viewport();
    const Color sky = backdrop ? backdrop->sky : fallback;
    const Color ground = backdrop ? backdrop->ground : Color{};
    std::vector<float>& key = backdropScratch_;  // kept from frame to frame
    // Whatever PaintBackdrop reads has to appear here, or a change to it would leave an old
    // picture on the screen. The fog is left out because it is worked out from the sky colour,
    // which is in the list.
    key.assign({static_cast<float>(w),
                static_cast<float>(h),
                p.x,
                p.y,
                p.z,
                q.x,
                q.y,
                q.z,
                q.w,
                view.HorizonY(),
                view.PixelsPerUnit(1),
                vp.x,
                vp.y,
                vp.w,
                vp.h,
                static_cast<float>(clip.x),
                static_cast<float>(clip.y),
                static_cast<float>(clip.w),
                static_cast<float>(clip.h),
                sky.r,
                sky.g,
                sky.b,
                sky.a,
                ground.r,
                ground.g,
                ground.b,
                ground.a,
                backdrop ? 1.0f : 0.0f,
                groundY_});
    // backdropValid_ implies that the texture exists, and the size in the key means it also fits
    // the output. A key holding NaN is not equal to itself, so such a view is painted afresh each
    // time.
    if (backdropValid_ && key == backdropKey_) {
        // The picture covers the whole output, letterbox included, so the clip is lifted for the
        // copy and put back for the world drawn next.
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetTextureBlendMode(backdropPicture_, SDL_BLENDMODE_NONE);
        calls_.Copy(backdropPicture_, nullptr, static_cast<const SDL_Rect*>(nullptr));
        SDL_RenderSetClipRect(renderer_, &clip);
        return;
    }
    // A picture pays only once the view stands still: while it moves, paint it straight away.
    const bool still = key == lastBackdropKey_;
    lastBackdropKey_ = key;
    if (!still) {
        PaintBackdrop(view, backdrop, fallback, clip);
        return;
    }
    // A texture of another size cannot be reused. Clearing the flag along with the pointer keeps
    // the rule that a valid picture has a texture behind it.
    if (backdropPicture_ && (backdropW_ != w || backdropH_ != h)) {
        SDL_DestroyTexture(backdropPicture_);
        backdropPicture_ = nullptr;
        backdropValid_ = false;
    }
    if (!backdropPicture_ && w > 0 && h > 0) {
        backdropPicture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        backdropW_ = w;
        backdropH_ = h;
        backdropValid_ = false;
    }
    if (backdropPicture_) {
        // Marked invalid before repainting, so if the switch of render target fails, the code
        // falls through to the direct paint at the end.
        backdropValid_ = false;
        // The target in use is remembered and restored, since the caller may itself be drawing
        // into something other than the window.
        SDL_Texture* screen = SDL_GetRenderTarget(renderer_);
        if (SDL_SetRenderTarget(renderer_, backdropPicture_) == 0) {
            PaintBackdrop(view, backdrop, fallback, clip);
            SDL_SetRenderTarget(renderer_, screen);
            backdropKey_ = key;
            backdropValid_ = true;
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (backdropValid_) {
        SDL_SetTextureBlendMode(backdropPicture_, SDL_BLENDMODE_NONE);
        calls_.Copy(backdropPicture_, nullptr, static_cast<const SDL_Rect*>(nullptr));
        SDL_RenderSetClipRect(renderer_, &clip);
        return;
    }
    PaintBackdrop(view, backdrop, fallback, clip);
}

void SceneRenderer::PaintBackdrop(const CameraView& view, const engine::Backdrop* backdrop, Color fallback,
                                  const SDL_Rect& clip) {
    // The sky and ground paint every pixel of the world's frame; only a frame narrower than the
    // screen leaves a letterbox to clear.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const PixelRect& vp = view.viewport();
    // A horizon that is not finite also counts as not filling, so the output is cleared first
    // instead of relying on the rows below to cover it.
    const bool fills = vp.x <= 0 && vp.y <= 0 && vp.x + vp.w >= static_cast<float>(w) &&
                       vp.y + vp.h >= static_cast<float>(h) && std::isfinite(view.HorizonY());
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (!fills) {
        SDL_Color lb = ToSdl(kLetterbox);
        SDL_SetRenderDrawColor(renderer_, lb.r, lb.g, lb.b, 255);
        calls_.Clear();
    }
    SDL_RenderSetClipRect(renderer_, &clip);
    DrawSkyAndGround(view, backdrop, fallback);
    // Sends out the fills that joined the batch, while the clip set above still applies and before
    // a caller changes the render target.
    batch_.Flush();
}

void SceneRenderer::DrawSkyAndGround(const CameraView& view, const engine::Backdrop* backdrop,
                                     Color fallback) {
    const PixelRect& vp = view.viewport();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    Color sky = backdrop ? backdrop->sky : fallback;
    float horizon = view.HorizonY();
    float top = vp.y, bottom = vp.y + vp.h;
    // The sky: darker overhead, paler toward the horizon, in bands (plain fills are the fastest
    // thing a software renderer draws).
    float skyEnd = backdrop ? std::clamp(horizon, top, bottom) : bottom;
    if (skyEnd > top) {
        const int bands = 24;
        Color high = Shade(sky, 0.78f), low = Mix(sky, {1, 1, 1, 1}, 0.3f);
        // The gradient starts a quarter of a frame above the top edge. With top 0, height 1000 and
        // horizon 500, it runs from -250 over a span of 750, so the first band, centred near y =
        // 10, is already at t = 0.35 and the last at about 0.99. The floor of 1 avoids dividing by
        // zero.
        float span = std::max(1.0f, (backdrop ? horizon : bottom) - (top - vp.h * 0.25f));
        for (int i = 0; i < bands; ++i) {
            float y0 = top + (skyEnd - top) * static_cast<float>(i) / bands;
            float y1 = top + (skyEnd - top) * static_cast<float>(i + 1) / bands;
            float t = std::clamp((0.5f * (y0 + y1) - (top - vp.h * 0.25f)) / span, 0.0f, 1.0f);
            // Rounding the top down and the bottom up makes neighbouring bands overlap by up to a
            // pixel, so no gap shows between them.
            SDL_FRect band{vp.x, std::floor(y0), vp.w, std::ceil(y1) - std::floor(y0)};
            BackdropFill(band, ToSdl(Mix(high, low, t)));
        }
    }
    if (!backdrop) return;

    // The ground is drawn in rows of a few pixels, each cut into spans where it crosses the tile
    // grid: upright fills only, which the software renderer draws several times faster than the
    // same area in triangles. Each row is one line across the ground plane.
    const Color ground = backdrop->ground;
    const Vec3 cp = view.position();
    const float tile = 4.0f;
    const float rowH = 3.0f;
    const SDL_Color far = ToSdl(Mix(ground, fog_, 0.8f));
    std::vector<float>& cuts = groundCuts_;  // kept from frame to frame
    // Starting on the whole pixel at or above the horizon lets the ground cover the rounded-up
    // edge of the last sky band.
    for (float y = std::max(top, std::floor(horizon)); y < bottom; y += rowH) {
        // The row is sampled at its middle, and a short last row is kept half a pixel inside the
        // frame.
        float yc = std::min(y + rowH * 0.5f, bottom - 0.5f);
        float h = std::min(rowH, bottom - y);
        Vec3 dl = view.RayThrough(vp.x, yc), dr = view.RayThrough(vp.x + vp.w, yc);
        // Only a ray that points down can meet the ground ahead; the small margin also keeps the
        // division below away from zero.
        bool hitL = dl.y < -1e-4f, hitR = dr.y < -1e-4f;
        // The multiple of the ray that reaches ground height. With the camera 10 above the ground
        // and a ray falling 0.5 per unit, that is -10 / -0.5 = 20. A camera below the ground gives
        // a negative value, which the test below sends to the plain far colour.
        float sl = hitL ? (groundY_ - cp.y) / dl.y : -1, sr = hitR ? (groundY_ - cp.y) / dr.y : -1;
        Vec3 pl = cp + dl * sl, pr = cp + dr * sr;
        float dist = hitL ? engine::Length(pl - cp) : 1e9f;
        // Rows that miss the ground or lie more than 140 units off get one flat colour, because
        // the tiles there would be too thin to tell apart.
        if (!hitL || !hitR || sl < 0 || sr < 0 || dist > 140.0f) {
            BackdropFill({vp.x, y, vp.w, h}, far);
            continue;
        }
        // Along the row the ground point moves linearly from pl to pr; cut where it crosses a
        // tile edge in x or z.
        cuts.clear();
        cuts.push_back(0);
        // Adds the fraction along the row at which each tile edge between a and b is crossed. From
        // -3 to 9 the edges 0, 4 and 8 give 0.25, 0.58 and 0.92. Measuring from a works in either
        // direction. A nearly constant coordinate crosses nothing and would divide by almost zero,
        // and a span of over 60 tiles is left uncut.
        auto crossings = [&](float a, float b) {
            if (std::fabs(b - a) < 1e-6f) return;
            float lo = std::min(a, b), hi = std::max(a, b);
            if ((hi - lo) / tile > 60) return;
            for (float g = std::ceil(lo / tile) * tile; g < hi; g += tile) cuts.push_back((g - a) / (b - a));
        };
        crossings(pl.x, pr.x);
        crossings(pl.z, pr.z);
        cuts.push_back(1);
        // The x and z crossings were added one after the other, so they must be sorted before
        // neighbours can be read as spans.
        std::sort(cuts.begin(), cuts.end());
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            float t0 = cuts[i], t1 = cuts[i + 1];
            // Where an x edge and a z edge meet at the same spot, the two cuts coincide and leave
            // an empty span.
            if (t1 - t0 < 1e-5f) continue;
            // The middle of the span picks the tile, since the ends lie on tile edges where
            // rounding could land on either side.
            float tm = (t0 + t1) * 0.5f;
            Vec3 m = pl + (pr - pl) * tm;
            // floor, unlike a plain cast, keeps tiles apart on both sides of zero: -0.5 becomes
            // -1, not 0. The low bit of the sum then alternates through negative tiles too.
            int ix = static_cast<int>(std::floor(m.x / tile)), iz = static_cast<int>(std::floor(m.z / tile));
            bool odd = ((ix + iz) & 1) != 0;
            // A brightness between 0.97 and 1.02 that depends only on the tile, so it stays with
            // the tile as the camera moves. Negative indices wrap as unsigned numbers, which is
            // well defined.
            float jitter =
                0.97f + 0.05f * Hash01(static_cast<uint64_t>(ix) + 1000, static_cast<uint64_t>(iz) + 1000);
            SDL_Color c = Fogged(Shade(ground, (odd ? 0.94f : 1.03f) * jitter), engine::Length(m - cp));
            // Neighbouring spans share a cut and round it the same way, so they meet without a gap
            // or an overlap.
            float x0 = std::round(vp.x + vp.w * t0), x1 = std::round(vp.x + vp.w * t1);
            if (x1 <= x0) continue;
            BackdropFill({x0, y, x1 - x0, h}, c);
        }
    }
}

// Fills an upright rectangle without blending on the software path, whatever alpha the colour
// carries. That path draws at once and bypasses the batch, while the other one queues the fill.
void SceneRenderer::BackdropFill(const SDL_FRect& r, SDL_Color c) {
    if (!batch_.software()) {
        batch_.Rect(r, c);  // joins the batch with the world drawn over it
        return;
    }
    // Upright fills are the fastest thing the software renderer draws.
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    calls_.Fill(r);
}

// Draws a faint twelve-sided blob, squashed to 0.8 along z, at ground height whatever the height
// of the object. It goes through Flat, so it appears immediately.
void SceneRenderer::DrawShadow(const CameraView& view, Vec3 at, float radius) {
    Vec3 ring[12];
    for (int i = 0; i < 12; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / 12;
        ring[i] = {at.x + std::cos(a) * radius, groundY_ + 0.01f, at.z + std::sin(a) * radius * 0.8f};
    }
    Flat(view, ring, 12, {0, 0, 0, 70});
}

// Builds, sorts and paints the world's polygons. The order matters: backdrop, collection, sorting,
// the hiding pass, ground shapes, then the sorted polygons over them.
void SceneRenderer::DrawWorld(engine::Scene& scene, const PixelRect& vp, const SDL_Rect& clip) {
    polys_.clear();
    vertices_.clear();
    if (tiles_) tiles_->Reset(clip);
    model_ = kNoModel;
    seq_ = 0;
    // Start times are stored by object id, so they are dropped when another scene is drawn;
    // otherwise an id met again there would inherit an old age.
    if (effectScene_ != &scene) {
        effectBirth_.clear();
        effectScene_ = &scene;
    }
    const engine::Camera* cam = scene.mainCamera();
    const engine::Backdrop* backdrop = scene.FindFirst<engine::Backdrop>();
    Color fallback = cam ? cam->background : Color{0.1f, 0.1f, 0.12f, 1};
    // With no camera nothing can be projected, so only a flat sky colour fills the frame. Render
    // still draws the screen canvases over it.
    if (!cam) {
        SDL_Color lb = ToSdl(kLetterbox);
        SDL_SetRenderDrawColor(renderer_, lb.r, lb.g, lb.b, 255);
        calls_.Clear();
        SDL_RenderSetClipRect(renderer_, &clip);
        SDL_Color c = ToSdl(backdrop ? backdrop->sky : fallback);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        calls_.Fill(SDL_FRect{vp.x, vp.y, vp.w, vp.h});
        return;
    }
    const engine::Transform& ct = cam->transform();
    CameraView view(ct.position(), ct.rotation(), FittedFieldOfView(cam->fieldOfView, vp, kPortrait),
                    cam->nearPlane, cam->farPlane, vp);
    DrawBackdrop(view, backdrop, fallback, clip);

    double now = scene.engine().time().time;
    // Drawing adds no components, so the scene's lists are walked as they stand.
    scene.ForEach<engine::MeshRenderer>([&](const engine::MeshRenderer* mr) { AddModel(view, *mr); });
    scene.ForEach<engine::VisualEffect>([&](const engine::VisualEffect* fx) { AddEffect(view, *fx, now); });
    scene.ForEach<engine::Canvas>([&](const engine::Canvas* c) {
        if (c->enabled() && c->worldSpace) AddWorldCanvas(view, *c);
    });
    scene.ForEach<engine::WorldText>([&](const engine::WorldText* t) { AddWorldText(view, *t); });

    // Back to front: whole objects by distance, then each object's faces by theirs; shapes of one
    // flat object (a ring, a bar) keep the order they were made in.
    order_.resize(polys_.size());
    std::iota(order_.begin(), order_.end(), 0u);
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
        const Poly& pa = polys_[a];
        const Poly& pb = polys_[b];
        if (pa.objectDepth != pb.objectDepth) return pa.objectDepth > pb.objectDepth;
        if (pa.depth != pb.depth) return pa.depth > pb.depth;
        // The sequence number settles all ties. std::sort may otherwise order equal items freely,
        // and overlapping shapes at one depth could be painted in the wrong order.
        return pa.seq < pb.seq;
    });
    // On the software renderer, front to back, find what the nearer opaque faces paint over
    // entirely (a crowd hides most of its back rows); those shapes are not drawn at all.
    hidden_.assign(polys_.size(), 0);
    SDL_FPoint pts[16];
    // Reversing the painting order visits the nearest shape first. Each shape is tested before it
    // claims its own area, or it would count as hidden by itself.
    for (auto it = order_.rbegin(); tiles_ && it != order_.rend(); ++it) {
        const Poly& p = polys_[*it];
        int n = std::min<int>(p.count, 16);
        // Textured shapes may have see-through pixels, so they can be hidden but do not hide
        // others. The same holds for a shape with a corner whose alpha is below 255.
        bool opaque = !p.texture;
        for (int i = 0; i < n; ++i) {
            const SDL_Vertex& v = vertices_[p.first + static_cast<uint32_t>(i)];
            pts[i] = v.position;
            opaque = opaque && v.color.a == 255;
        }
        if (tiles_->Hides(pts, n)) {
            hidden_[*it] = 1;
        } else if (opaque) {
            // A face whose top or bottom is painted over by nearer ones is drawn without it.
            // The rows kept are drawn with the renderer's clip, so every edge stays exact.
            float top, bottom;
            if (tiles_->Claim(pts, n, top, bottom)) {
                Poly& q = polys_[*it];
                // Converting a float outside the range of int is undefined, so an extreme top or
                // bottom is held to a million first.
                q.rowsFrom = static_cast<int>(std::max(top, -1e6f));
                q.rowsTo = static_cast<int>(std::min(bottom, 1e6f));
            }
        }
        // Reported for hidden faces as well as drawn ones, so the number passed matches the number
        // added for the model.
        if (p.model != kNoModel) tiles_->FacePassed(p.model);
    }

    // Shadows and blood lie on the ground, under everything that stands on it.
    if (backdrop) {
        // Runs after the hiding pass, so Flat can drop shadows that are covered, and before the
        // sorted polygons, which then paint over the rest.
        scene.ForEach<engine::MeshRenderer>([&](const engine::MeshRenderer* mr) {
            if (!mr->enabled() || !mr->visible || !mr->model || mr->model->parts.empty()) return;
            const ModelRig& rig = RigOf(mr->model).rig;
            Affine a = WorldAffine(mr->transform());
            // An object whose origin is more than one unit above the ground casts no shadow.
            if (a.t.y - groundY_ > 1.0f) return;
            float scale = engine::Length(a.c0);
            // The radius grows with the model's height up to a cap: a height of 2 gives 0.64, and
            // from 5 upward it stays at 1.6, before the object's scale is applied.
            float radius = std::min(rig.height * 0.32f, 1.6f) * scale;
            if (radius > 0.05f) DrawShadow(view, a.t, radius);
        });
    }
    if (backdrop)
        scene.ForEach<engine::VisualEffect>(
            [&](const engine::VisualEffect* fx) { AddGroundEffect(view, *fx, now); });
    for (uint32_t i : order_) {
        if (hidden_[i]) continue;
        const Poly& p = polys_[i];
        // Equal values, as set when a polygon is queued, mean the whole shape is drawn. Otherwise
        // only the rows kept by the hiding pass are.
        if (p.rowsFrom < p.rowsTo) {
            SDL_Rect rows{clip.x, std::max(clip.y, p.rowsFrom), clip.w, 0};
            rows.h = std::min(clip.y + clip.h, p.rowsTo) - rows.y;
            if (rows.h <= 0) continue;
            // The clip applies when the batch is sent, so earlier shapes must leave before it
            // narrows and this one before it widens again.
            batch_.Flush();
            SDL_RenderSetClipRect(renderer_, &rows);
            batch_.Vertices(p.texture, &vertices_[p.first], p.count);
            batch_.Flush();
            SDL_RenderSetClipRect(renderer_, &clip);
            continue;
        }
        batch_.Vertices(p.texture, &vertices_[p.first], p.count);
    }
    // Counts the shapes collected, including those the hiding pass left out.
    stats_.worldPolygons = polys_.size();
    batch_.Flush();

    // Effects not seen this frame are gone; forget their birth.
    for (auto it = effectBirth_.begin(); it != effectBirth_.end();)
        it = it->second.seenFrame == frame_ ? std::next(it) : effectBirth_.erase(it);
}

// Turns each part of a model into a posed box and queues the faces that look toward the camera.
// Parts share the model's centre depth, so the model sorts as one object and its faces sort among
// themselves.
void SceneRenderer::AddModel(const CameraView& view, const engine::MeshRenderer& mr) {
    if (!mr.enabled() || !mr.visible || !mr.model || mr.model->parts.empty()) return;
    const CachedRig& cached = RigOf(mr.model);
    const ModelRig& rig = cached.rig;
    Affine a = WorldAffine(mr.transform());
    float scale = std::max({engine::Length(a.c0), engine::Length(a.c1), engine::Length(a.c2)});
    Vec3 centre = a.Point({0, rig.height * 0.5f, 0});
    Vec3 vc = view.ToView(centre);
    // A generous sphere around the model's middle, with room for limbs that reach beyond the rig.
    // A height of 2 at scale 1 gives a radius of 3.5.
    float radius = (rig.height + 1.5f) * scale;
    if (vc.z + radius < view.nearPlane() || vc.z - radius > view.farPlane()) return;
    // Off the sides of a portrait frame: skip before posing every limb.
    const PixelRect& vp = view.viewport();
    // Depth is held to the near plane at least, so a centre beside or behind the lens does not
    // divide by zero or a negative number.
    float ppu = view.PixelsPerUnit(std::max(vc.z, view.nearPlane()));
    Vec2 sc = view.ToScreen({vc.x, vc.y, std::max(vc.z, view.nearPlane())});
    // The side test applies only when the whole sphere is in front of the lens; closer than that,
    // its projected centre and radius say little about what is visible.
    if (vc.z > radius && (sc.x + radius * ppu < vp.x || sc.x - radius * ppu > vp.x + vp.w ||
                          sc.y + radius * ppu < vp.y || sc.y - radius * ppu > vp.y + vp.h))
        return;
    ++stats_.models;

    MotionState motion = MotionOf(FindUp<engine::Animator>(mr.gameObject()));
    const float objectDepth = vc.z;
    // From here AddViewPolygon tags each face with this model. The early returns lie above this
    // line, so the tag is cleared at the end on each path.
    model_ = tiles_ ? tiles_->NewModel() : kNoModel;
    const Vec3 camPos = view.position();
    const float distance = engine::Length(centre - camPos);

    // The materials as drawn, once for all the parts that share them.
    materialColors_.clear();
    // Emission is added to the base colour and held to 1 per channel; the base alpha is kept.
    for (const engine::Material& m : mr.materials) {
        Color base = ToDisplayColor(m.color());
        if (m.HasColor("_EmissionColor")) {
            Color e = ToDisplayColor(m.GetColor("_EmissionColor"));
            base = {std::min(1.0f, base.r + e.r), std::min(1.0f, base.g + e.g), std::min(1.0f, base.b + e.b),
                    base.a};
        }
        materialColors_.push_back(base);
    }
    const Vec3 lightView = view.ToViewDir(lightDir_), upView = view.ToViewDir({0, 1, 0});
    const size_t partCount = mr.model->parts.size();
    for (size_t pi = 0; pi < partCount; ++pi) {
        const engine::ModelPart& part = mr.model->parts[pi];
        Color base{1, 1, 1, 1};
        // A part whose material index is out of range uses the last material: index 5 with two
        // materials takes the second. A model with no materials is drawn white.
        if (part.material >= 0 && static_cast<size_t>(part.material) < materialColors_.size())
            base = materialColors_[static_cast<size_t>(part.material)];
        else if (!materialColors_.empty())
            base = ToDisplayColor(mr.materials.back().color());
        if (base.a <= 0.01f) continue;  // a hidden overlay material

        // The box's placement is affine: its centre and half-edges, in view space.
        LimbPose pose = PoseLimb(part, rig, motion);
        const Quat& pr = cached.turns[pi];
        Vec3 h = part.size * 0.5f;
        Vec3 o = view.ToView(a.Point(pose.Apply(part.center)));
        // Half-edges are directions, so they are rotated and scaled but not moved. The part's own
        // rotation comes first, then the limb's pose, then the object's placement, then the view;
        // swapping these would swing the box about the wrong point.
        Vec3 ex = view.ToViewDir(a.Dir(pose.rotation.Rotate(pr.Rotate({h.x, 0, 0}))));
        Vec3 ey = view.ToViewDir(a.Dir(pose.rotation.Rotate(pr.Rotate({0, h.y, 0}))));
        Vec3 ez = view.ToViewDir(a.Dir(pose.rotation.Rotate(pr.Rotate({0, 0, h.z}))));
        Vec3 viewPts[8];
        // The bits of the corner's number choose the signs: bit 0 for x, bit 1 for y, bit 2 for z.
        // Corner 5 is binary 101, so it is +x, -y, +z. The face table depends on this numbering.
        for (int i = 0; i < 8; ++i)
            viewPts[i] = o + ((i & 1) ? ex : -ex) + ((i & 2) ? ey : -ey) + ((i & 4) ? ez : -ez);
        // Each face by its outward normal; the lens sits at the view's origin.
        for (const auto& f : kFaces) {
            Vec3 fc = (viewPts[f[0]] + viewPts[f[1]] + viewPts[f[2]] + viewPts[f[3]]) * 0.25f;
            Vec3 n = engine::Cross(viewPts[f[1]] - viewPts[f[0]], viewPts[f[3]] - viewPts[f[0]]);
            // The cross product may point inward, depending on how the corners wind and on
            // mirrored scales. Comparing it with the direction from the box's centre to the face
            // turns it outward either way.
            if (engine::Dot(n, fc - o) < 0) n = -n;
            if (engine::Dot(n, fc) >= 0) continue;  // facing away
            Vec3 quad[4] = {viewPts[f[0]], viewPts[f[1]], viewPts[f[2]], viewPts[f[3]]};
            Vec3 nn = engine::Normalized(n);
            AddViewPolygon(view, quad, 4,
                           Lit(base, engine::Dot(nn, lightView), engine::Dot(nn, upView), distance),
                           objectDepth);
        }
        // An opaque box wholly in front of the lens fills its outline on the screen.
        bool whole = tiles_ && ToSdl(base).a == 255;
        // Corners nearer than the near plane would not project to a usable outline, so one of them
        // rules out the whole box.
        for (int i = 0; i < 8 && whole; ++i) whole = viewPts[i].z >= view.nearPlane();
        if (whole) {
            SDL_FPoint corners[8];
            for (int i = 0; i < 8; ++i) {
                Vec2 s = view.ToScreen(viewPts[i]);
                corners[i] = {s.x, s.y};
            }
            tiles_->AddBox(model_, corners);
        }
    }
    model_ = kNoModel;
}

// The effects we have pictures for, by name; any other is drawn as a soft glow of its colour.
const SceneRenderer::EffectPainter SceneRenderer::kEffectPainters[] = {
    {"gate", &SceneRenderer::PaintGate, nullptr},
    {"blood", &SceneRenderer::PaintBloodSpray, &SceneRenderer::PaintBloodSplat},
    {"hit", &SceneRenderer::PaintHit, nullptr},
    {"tapring", &SceneRenderer::PaintTapRing, nullptr},
};
const SceneRenderer::EffectPainter SceneRenderer::kUnknownEffect = {"", &SceneRenderer::PaintGlow, nullptr};

// Finds the painter by exact name. The result refers to a static table or the static default, so
// it stays valid, and each entry has a standing painter, which AddEffect calls without testing.
const SceneRenderer::EffectPainter& SceneRenderer::PainterOf(std::string_view effect) {
    for (const EffectPainter& p : kEffectPainters)
        if (p.name == effect) return p;
    return kUnknownEffect;
}

namespace {
// An effect's colour property, else its first colour, else the painter's own.
Color EffectColor(const engine::VisualEffect& fx, const char* prop, Color fallback) {
    if (fx.HasVector4(prop)) return ToDisplayColor(fx.GetVector4(prop));
    // This is the first entry in the container's order, whatever its property name. The fallback
    // below is returned without conversion, so painters give it as a display colour.
    if (!fx.vectors.empty()) return ToDisplayColor(fx.vectors.begin()->second);
    return fallback;
}
}  // namespace

// Prepares what a painter needs and calls the standing half of the effect. An effect whose centre
// is nearer than the near plane is skipped as a whole.
void SceneRenderer::AddEffect(const CameraView& view, const engine::VisualEffect& fx, double now) {
    if (!fx.enabled()) return;
    Affine a = WorldAffine(fx.transform());
    Vec3 vc = view.ToView(a.t);
    if (vc.z < view.nearPlane()) return;
    float scale = std::max(0.01f, engine::Length(a.c0));
    const EffectShot shot{view, fx, now, a, vc, fx.size * scale};
    (this->*PainterOf(fx.effect).standing)(shot);
}

// Runs the ground half, if the effect has one. There is no near-plane test here because Flat clips
// the shapes itself.
void SceneRenderer::AddGroundEffect(const CameraView& view, const engine::VisualEffect& fx, double now) {
    if (!fx.enabled()) return;
    const EffectPainter& painter = PainterOf(fx.effect);
    if (!painter.onGround) return;
    Affine a = WorldAffine(fx.transform());
    const EffectShot shot{view, fx, now, a, view.ToView(a.t), fx.size};
    (this->*painter.onGround)(shot);
}

// The corners share the centre's z, which makes the shape face the camera. Offsets are in world
// units, so it still shrinks with distance.
void SceneRenderer::Billboard(const CameraView& view, Vec3 centre, const Vec2* offsets, int n, SDL_Color c,
                              float depth) {
    // A flat shape facing the camera, in view space around the effect's centre.
    Vec3 pts[16];
    n = std::min(n, 16);
    for (int i = 0; i < n; ++i) pts[i] = {centre.x + offsets[i].x, centre.y + offsets[i].y, centre.z};
    AddViewPolygon(view, pts, n, c, depth);
}

void SceneRenderer::Disc(const CameraView& view, Vec3 centre, float r, SDL_Color c, float depth) {
    const int seg = 14;
    Vec2 off[seg];
    for (int i = 0; i < seg; ++i) {
        float ang = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
        off[i] = {std::cos(ang) * r, std::sin(ang) * r};
    }
    Billboard(view, centre, off, seg, c, depth);
}

// With one object depth throughout, a gate seen square on has faces of equal depth, and they are
// painted in the order made here: glow, fill, arms, rim.
void SceneRenderer::PaintGate(const EffectShot& s) {
    // The ring stands in the gate's own plane and turns with it; the outer colour rims it, the
    // inner colour fills it.
    const CameraView& view = s.view;
    const engine::VisualEffect& fx = s.fx;
    const Affine& a = s.placement;
    Color outer = EffectColor(fx, "OuterGateColor", {0.4f, 0.6f, 1.0f, 1});
    Color inner = fx.HasVector4("InnerGateColor") ? ToDisplayColor(fx.GetVector4("InnerGateColor")) : outer;
    const int seg = 36;
    // The plain size is used, not s.size, because a.Point already applies the object's scale and
    // it would otherwise count twice.
    float R = fx.size;
    auto ringPoint = [&](float r, int i) {
        float ang = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
        return view.ToView(a.Point({std::cos(ang) * r, std::sin(ang) * r, 0}));
    };
    const float depth = s.centre.z;
    // The last piece asks for point 36, a full turn, which lands on point 0 and closes the ring.
    for (int i = 0; i < seg; ++i) {  // soft glow around
        Vec3 q[4] = {ringPoint(R * 1.22f, i), ringPoint(R * 1.22f, i + 1), ringPoint(R, i + 1),
                     ringPoint(R, i)};
        AddViewPolygon(view, q, 4, ToSdl({outer.r, outer.g, outer.b, 0.28f}), depth);
    }
    {  // the swirling inside
        Vec3 d[seg];
        for (int i = 0; i < seg; ++i) d[i] = ringPoint(R * 0.8f, i);
        Vec3 c0 = view.ToView(a.t);
        for (int i = 0; i < seg; ++i) {
            Vec3 tri[3] = {c0, d[i], d[(i + 1) % seg]};
            AddViewPolygon(
                view, tri, 3,
                ToSdl({inner.r * 0.8f + 0.15f, inner.g * 0.8f + 0.15f, inner.b * 0.8f + 0.15f, 0.55f}),
                depth);
        }
        // Each of the three arms starts a third of a turn from the next and is built from six
        // pieces. It turns 2.4 radians, about 138 degrees, while moving out from the centre to
        // 0.78 of the radius.
        for (int arm = 0; arm < 3; ++arm) {
            for (int k = 0; k < 6; ++k) {
                float t0 = static_cast<float>(k) / 6, t1 = static_cast<float>(k + 1) / 6;
                float a0 = static_cast<float>(arm) * 2 * kPi / 3 + t0 * 2.4f,
                      a1 = static_cast<float>(arm) * 2 * kPi / 3 + t1 * 2.4f;
                float r0 = R * 0.78f * t0, r1 = R * 0.78f * t1, wdt = R * 0.09f;
                Vec3 q[4] = {view.ToView(a.Point({std::cos(a0) * r0, std::sin(a0) * r0, 0})),
                             view.ToView(a.Point({std::cos(a1) * r1, std::sin(a1) * r1, 0})),
                             view.ToView(a.Point({std::cos(a1) * (r1 + wdt), std::sin(a1) * (r1 + wdt), 0})),
                             view.ToView(a.Point({std::cos(a0) * (r0 + wdt), std::sin(a0) * (r0 + wdt), 0}))};
                AddViewPolygon(view, q, 4, ToSdl(Mix(inner, {1, 1, 1, 1}, 0.45f)), depth);
            }
        }
    }
    for (int i = 0; i < seg; ++i) {  // the rim, banded so its spin shows
        Vec3 q[4] = {ringPoint(R, i), ringPoint(R, i + 1), ringPoint(R * 0.8f, i + 1),
                     ringPoint(R * 0.8f, i)};
        // Three segments share a shade, making 12 stripes. That number is even, so light and dark
        // still alternate where the ring closes.
        float k = (i / 3) % 2 ? 0.72f : 1.0f;
        AddViewPolygon(view, q, 4, ToSdl(Shade(outer, k)), depth);
    }
}

void SceneRenderer::PaintBloodSpray(const EffectShot& s) {
    // The spray of drops; the splat on the ground is drawn with the ground.
    const uint64_t id = s.fx.gameObject().id();
    const float t = static_cast<float>(EffectAge(id, s.now));
    if (t > 0.5f) return;
    Color c = EffectColor(s.fx, "_Color", {0.6f, 0.03f, 0.05f, 1});
    // No drop is stored: its direction, speed and lift come from the object's id and its number,
    // and its place follows from the age. The offsets 50 and 90 keep the three values independent.
    for (int i = 0; i < 10; ++i) {
        float ang = 2 * kPi * Hash01(id, static_cast<uint64_t>(i));
        float sp = 1.2f + 1.6f * Hash01(id, 50 + static_cast<uint64_t>(i));
        float up = 2.0f + 2.5f * Hash01(id, 90 + static_cast<uint64_t>(i));
        // Height follows a throw under gravity, with 4.9 as half of 9.8. For size 1, a lift of 2
        // and t = 0.5, the drop is at 0.8 + 1 - 1.225 = 0.575 above the origin.
        Vec3 p = s.placement.t +
                 Vec3{std::cos(ang) * sp * t, 0.8f * s.size + up * t - 4.9f * t * t, std::sin(ang) * sp * t};
        if (p.y < groundY_) continue;
        Vec3 v = s.view.ToView(p);
        float r = 0.07f * s.size;
        Vec2 off[4] = {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
        // Each drop sorts by its own depth, so some can pass behind an object while others pass in
        // front.
        Billboard(s.view, v, off, 4, ToSdl(c), v.z);
    }
}

// Draws an uneven stain that grows for a quarter of a second and then stays while the effect is
// enabled. It shares its start time with the spray, because both ask EffectAge with the same id.
void SceneRenderer::PaintBloodSplat(const EffectShot& s) {
    const engine::VisualEffect& fx = s.fx;
    const uint64_t id = fx.gameObject().id();
    double age = EffectAge(id, s.now);
    float grow = static_cast<float>(std::min(1.0, age / 0.25));
    Vec3 at = fx.transform().position();
    Color c = fx.HasVector4("_Color") ? fx.GetVector4("_Color") : Color{0.55f, 0.02f, 0.04f, 1};
    Vec3 splat[14];
    float r = fx.size * 0.55f * grow;
    for (int i = 0; i < 14; ++i) {
        float ang = 2 * kPi * static_cast<float>(i) / 14;
        // The hash moves each rim point to between 0.65 and 1.1 of the radius. It does not depend
        // on time, so the outline keeps its shape while it grows.
        float rr = r * (0.65f + 0.45f * Hash01(id, static_cast<uint64_t>(i)));
        splat[i] = {at.x + std::cos(ang) * rr, groundY_ + 0.02f, at.z + std::sin(ang) * rr};
    }
    if (r > 0.01f) Flat(s.view, splat, 14, ToSdl(Shade(c, 0.85f)));
    for (int d = 0; d < 3; ++d) {
        float ang = 2 * kPi * Hash01(id, 100 + static_cast<uint64_t>(d));
        // The three loose drops lie 1.2 to 1.8 radii out, mostly clear of the stain's rim, and
        // scale with it.
        float dist = r * (1.2f + 0.6f * Hash01(id, 200 + static_cast<uint64_t>(d)));
        float dr = r * 0.18f;
        Vec3 drop[6];
        for (int i = 0; i < 6; ++i) {
            float b = 2 * kPi * static_cast<float>(i) / 6;
            drop[i] = {at.x + std::cos(ang) * dist + std::cos(b) * dr, groundY_ + 0.02f,
                       at.z + std::sin(ang) * dist + std::sin(b) * dr};
        }
        if (dr > 0.005f) Flat(s.view, drop, 6, ToSdl(Shade(c, 0.75f)));
    }
}

// Draws eight spikes that fly outward while they thin and fade over 0.32 seconds. Halfway through,
// u is 0.5 and they reach from 0.325 to 0.75 of the size at half opacity.
void SceneRenderer::PaintHit(const EffectShot& s) {
    const uint64_t id = s.fx.gameObject().id();
    const float t = static_cast<float>(EffectAge(id, s.now));
    if (t > 0.32f) return;
    float u = t / 0.32f;
    Color c = EffectColor(s.fx, "_Color", {1.0f, 0.9f, 0.5f, 1});
    Vec3 centre = s.centre;
    centre.z -= 0.05f;  // in front of whatever was hit
    float fade = 1 - u;
    for (int i = 0; i < 8; ++i) {
        // The random shift is at most 0.3 of the 45 degrees between spikes, so they look uneven
        // but keep their order around the circle.
        float ang = 2 * kPi * (static_cast<float>(i) + 0.3f * Hash01(id, static_cast<uint64_t>(i))) / 8;
        float r0 = s.size * (0.15f + 0.35f * u), r1 = s.size * (0.45f + 0.6f * u),
              wdt = s.size * 0.08f * fade + 0.01f;
        Vec2 dir{std::cos(ang), std::sin(ang)}, nrm{-dir.y, dir.x};
        Vec2 off[3] = {dir * r0 + nrm * wdt, dir * r1, dir * r0 - nrm * wdt};
        Billboard(s.view, centre, off, 3, ToSdl({c.r, c.g, c.b, fade}), centre.z);
    }
    // Queued after the spikes at the same depth, so the flash is painted over their inner ends.
    Disc(s.view, centre, s.size * 0.32f * fade, ToSdl({1, 1, 0.95f, 0.85f * fade}), centre.z);
}

// Draws a ring that widens and fades over 0.4 seconds. At 0.2 seconds its outer radius is 0.8 of
// the size and its opacity is one half; the inner radius stays at 0.8 of the outer.
void SceneRenderer::PaintTapRing(const EffectShot& s) {
    const float t = static_cast<float>(EffectAge(s.fx.gameObject().id(), s.now));
    if (t > 0.4f) return;
    float u = t / 0.4f;
    Color c = EffectColor(s.fx, "_Color", {1, 1, 1, 1});
    float r1 = s.size * (0.3f + u), r0 = r1 * 0.8f;
    for (int i = 0; i < 16; ++i) {
        float a0 = 2 * kPi * static_cast<float>(i) / 16, a1 = 2 * kPi * static_cast<float>(i + 1) / 16;
        Vec2 off[4] = {{std::cos(a0) * r1, std::sin(a0) * r1},
                       {std::cos(a1) * r1, std::sin(a1) * r1},
                       {std::cos(a1) * r0, std::sin(a1) * r0},
                       {std::cos(a0) * r0, std::sin(a0) * r0}};
        Billboard(s.view, s.centre, off, 4, ToSdl({c.r, c.g, c.b, 1 - u}), s.centre.z);
    }
}

// A steady disc with no start time, so it shows for as long as the effect is enabled.
void SceneRenderer::PaintGlow(const EffectShot& s) {
    Color c = EffectColor(s.fx, "_Color", {1, 1, 1, 1});
    Disc(s.view, s.centre, s.size * 0.5f, ToSdl({c.r, c.g, c.b, 0.55f}), s.centre.z);
}

void SceneRenderer::AddWorldCanvas(const CameraView& view, const engine::Canvas& canvas) {
    Affine a = WorldAffine(canvas.transform());
    Vec3 vc = view.ToView(a.t);
    if (vc.z < view.nearPlane()) return;
    // Slightly nearer than its own position, so an enemy's bar draws over that enemy's head.
    float depth = vc.z - 0.4f;
    AddCanvasElement(view, a, canvas.gameObject(), 1.0f, depth);
}

// Queues one canvas element and then its children. alpha is passed by value, so fades multiply
// down the tree: 0.5 inside 0.5 gives 0.25, while siblings are unaffected.
void SceneRenderer::AddCanvasElement(const CameraView& view, const Affine& a, const GameObject& o,
                                     float alpha, float objectDepth) {
    o.FindComponent<engine::FadeGroup>([&](const engine::FadeGroup& g) {
        if (g.enabled()) alpha *= engine::Clamp01(g.alpha);
        return false;
    });
    // The fade factors are at most 1, so children could only be fainter; the whole branch is
    // dropped.
    if (alpha <= 0.002f) return;
    // An object without a rectangle draws nothing itself, but its children are still visited.
    if (auto* rt = o.GetComponent<engine::RectTransform>()) {
        auto r = rt->RectInCanvas();
        auto corner = [&](float x, float y) { return view.ToView(a.Point({x, y, 0})); };
        auto quad = [&](float x0, float y0, float x1, float y1, Color c) {
            Vec3 q[4] = {corner(x0, y0), corner(x1, y0), corner(x1, y1), corner(x0, y1)};
            AddViewPolygon(view, q, 4, ToSdl({c.r, c.g, c.b, c.a * alpha}), objectDepth);
        };
        if (auto* img = o.GetComponent<engine::Image>(); img && img->enabled()) {
            // A partly filled image is cut from the right: 200 units wide at 0.25 covers the left
            // 50.
            float w = (r.max.x - r.min.x) * engine::Clamp01(img->fillAmount);
            quad(r.min.x, r.min.y, r.min.x + w, r.max.y, ToDisplayColor(img->color));
        }
        if (auto* s = o.GetComponent<engine::Slider>(); s && s->enabled()) {
            float t = s->normalizedValue();
            // The margin follows the bar's height. A bar 100 by 10 has a margin of 1.4, and at
            // half value its fill is (100 - 2.8) * 0.5 = 48.6 wide.
            float inset = (r.max.y - r.min.y) * 0.14f;
            if (t > 0)
                quad(r.min.x + inset, r.min.y + inset, r.min.x + inset + (r.max.x - r.min.x - 2 * inset) * t,
                     r.max.y - inset, CanvasPainter::SliderFill(*s));
            if (s->outlineColor.a > 0.003f) {
                // A frame around the bar, drawn over it, so its end reads without telling colours apart.
                const Color c = s->outlineColor;
                const float w = inset;
                // The top and bottom strips include the corners and the side strips fit between
                // them. An overlap would show as darker or denser corners when the outline is
                // translucent.
                quad(r.min.x - w, r.max.y, r.max.x + w, r.max.y + w, c);
                quad(r.min.x - w, r.min.y - w, r.max.x + w, r.min.y, c);
                quad(r.min.x - w, r.min.y, r.min.x, r.max.y, c);
                quad(r.max.x, r.min.y, r.max.x + w, r.max.y, c);
            }
        }
        if (auto* text = o.GetComponent<engine::Text>(); text && text->enabled() && !text->text.empty()) {
            // Canvas y runs upward and screen y downward, so the upper left corner takes the
            // largest y.
            Vec3 p0 = corner(r.min.x, r.max.y), p1 = corner(r.max.x, r.min.y);
            // Text is laid out in screen pixels and is not clipped to the near plane, so both
            // corners must lie beyond it before they are projected.
            if (p0.z >= view.nearPlane() && p1.z >= view.nearPlane()) {
                Vec2 s0 = view.ToScreen(p0), s1 = view.ToScreen(p1);
                SDL_FRect box{std::min(s0.x, s1.x), std::min(s0.y, s1.y), std::fabs(s1.x - s0.x),
                              std::fabs(s1.y - s0.y)};
                // Screen pixels per canvas unit. A rectangle 20 units high that covers 40 pixels
                // gives 2, so a font size of 14 at scale 1 becomes 28 pixels. A rectangle with no
                // height gives 0, and the size test below then skips the text.
                float unitPx = (r.max.y - r.min.y) > 0 ? box.h / (r.max.y - r.min.y) : 0;
                float px = text->fontSize * std::fabs(r.scale.y) * unitPx;
                if (px >= 4 && box.w > 1) {
                    const auto& l =
                        text_.LayoutText(text->text, text->richText, text->bold, px, box.w, box.h);
                    float y = box.y + (box.h - l.height) * 0.5f;
                    for (const auto& line : l.lines) {
                        float x = text->align == engine::Text::Align::Left ? box.x
                                  : text->align == engine::Text::Align::Right
                                      ? box.x + box.w - line.width
                                      : box.x + (box.w - line.width) * 0.5f;
                        for (const auto& piece : line.pieces) {
                            // A colour given for the piece replaces the text's colour, but its
                            // alpha is multiplied by the text's, so fading the text fades coloured
                            // pieces too.
                            Color c = piece.color ? *piece.color : text->color;
                            c.a = (piece.color ? piece.color->a * text->color.a : text->color.a) * alpha;
                            AddTextLine(piece.text, piece.bold, l.px, x + piece.x, y,
                                        ToSdl(ToDisplayColor(c)), objectDepth, objectDepth);
                        }
                        y += l.lineHeight;
                    }
                }
            }
        }
    }
    // An inactive child cuts off everything below it, so looking at each child's own flag is
    // enough.
    for (const GameObject* child : o.transform.children())
        if (child->activeSelf()) AddCanvasElement(view, a, *child, alpha, objectDepth);
}

// Draws upright text centred on a point in the world, sized by its distance. Text behind the near
// plane or under 4 pixels high is skipped.
void SceneRenderer::AddWorldText(const CameraView& view, const engine::WorldText& t) {
    if (!t.enabled() || t.text.empty()) return;
    Vec3 v = view.ToView(t.transform().position());
    if (v.z < view.nearPlane()) return;
    float px = t.fontSize * view.PixelsPerUnit(v.z);
    if (px < 4) return;
    Vec2 c = view.ToScreen(v);
    // The huge box leaves the text free of any practical limit on width or height.
    const auto& l = text_.LayoutText(t.text, true, true, px, 1e6f, 1e6f);
    float y = c.y - l.height * 0.5f;
    for (const auto& line : l.lines) {
        float x = c.x - line.width * 0.5f;
        for (const auto& piece : line.pieces) {
            Color col = piece.color ? *piece.color : t.color;
            col.a = (piece.color ? piece.color->a * t.color.a : t.color.a);
            // The shadow's offset grows with the text, with a minimum of one pixel: 36 pixel text
            // gets 2.
            float off = std::max(1.0f, l.px / 18.0f);
            // The shadow goes in before its text at the same depths, so the sequence number puts
            // it underneath. Taking 0.5 off the object depth lets the text cover objects up to
            // half a unit nearer.
            AddTextLine(piece.text, piece.bold, l.px, x + piece.x + off, y + off,
                        {0, 0, 0, static_cast<Uint8>(110 * engine::Clamp01(col.a))}, v.z - 0.5f, v.z);
            AddTextLine(piece.text, piece.bold, l.px, x + piece.x, y, ToSdl(ToDisplayColor(col)), v.z - 0.5f,
                        v.z);
        }
        y += l.lineHeight;
    }
}

}  // namespace app
