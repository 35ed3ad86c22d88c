// Draws a scene with SDL's renderer: the 3D world through the main camera (backdrop sky and
// ground, box models posed from their animation state, the gates' spinning rings, blood and hit
// effects, world-space health bars and world texts, all sorted back to front), then every
// screen-space canvas on top. The portrait layout of the canvases is fitted into the window and
// centred; the world fills the same portrait frame, so a phone's picture looks the same on a
// desktop window of any shape. It draws whatever engine components a scene has and knows nothing
// of the game.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/Affine.h"
#include "app/CameraView.h"
#include "app/CanvasPainter.h"
#include "app/DrawCalls.h"
#include "app/GeometryBatch.h"
#include "app/LimbPose.h"
#include "app/TextRenderer.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/ui.h"

namespace app {

class SceneRenderer : public engine::Renderer {
  public:
    // The way frames are drawn is the one SDL's renderer calls for unless `path` says otherwise
    // (tests and benchmarks draw both ways on the software renderer).
    explicit SceneRenderer(SDL_Renderer* renderer, std::optional<RenderPath> path = std::nullopt);
    ~SceneRenderer() override;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    void Render(engine::Scene& scene) override;

    // The world's frame in a screen of `screen` pixels for a canvas reference size: fitted and
    // centred, as the canvases are.
    static PixelRect WorldViewport(engine::Vec2 screen, engine::Vec2 reference);

    // Whether Render ran since the last call (a frame cut short by a scene switch draws nothing).
    bool TakeRendered() {
        bool r = rendered_;
        rendered_ = false;
        return r;
    }

    struct Stats {
        size_t worldPolygons = 0;
        size_t drawCalls = 0;  // every geometry, copy, fill and clear of the frame
        size_t models = 0;
    };
    const Stats& stats() const { return stats_; }
    RenderPath path() const { return batch_.path(); }
    TextRenderer& text() { return text_; }

  private:
    struct Poly {
        float objectDepth;
        float depth;
        uint32_t seq;
        uint32_t first;
        uint16_t count;
        SDL_Texture* texture;
        uint32_t model;        // the model it is a face of (on the painted tiles), or kNoModel
        int rowsFrom, rowsTo;  // when rowsFrom < rowsTo, only these pixel rows can be seen
    };
    static constexpr uint32_t kNoModel = 0xFFFFFFFFu;

    void DrawWorld(engine::Scene& scene, const PixelRect& vp, const SDL_Rect& clip);
    // The letterbox, sky and ground; leaves the world's frame as the clip.
    void DrawBackdrop(const CameraView& view, const engine::Backdrop* backdrop, engine::Color fallback,
                      const SDL_Rect& clip);
    void PaintBackdrop(const CameraView& view, const engine::Backdrop* backdrop, engine::Color fallback,
                       const SDL_Rect& clip);
    void DrawSkyAndGround(const CameraView& view, const engine::Backdrop* backdrop, engine::Color fallback);
    void DrawShadow(const CameraView& view, engine::Vec3 at, float radius);
    void AddModel(const CameraView& view, const engine::MeshRenderer& mr);
    void AddEffect(const CameraView& view, const engine::VisualEffect& fx, double now);
    void AddGroundEffect(const CameraView& view, const engine::VisualEffect& fx, double now);
    void AddWorldCanvas(const CameraView& view, const engine::Canvas& canvas);
    void AddWorldText(const CameraView& view, const engine::WorldText& text);
    void AddCanvasElement(const CameraView& view, const Affine& a, const engine::GameObject& o, float alpha,
                          float objectDepth);

    // Adds a view-space polygon (cut at the near plane) with one colour; false if nothing is left.
    bool AddViewPolygon(const CameraView& view, const engine::Vec3* pts, int n, SDL_Color c,
                        float objectDepth);
    // A textured quad already in screen pixels.
    void AddScreenQuad(SDL_Texture* tex, const SDL_FPoint* pts, SDL_Color tint, float objectDepth,
                       float depth);
    // A line of text at (x, y) in its colour, as a quad of the world's list.
    void AddTextLine(const std::string& text, bool bold, float px, float x, float y, SDL_Color color,
                     float objectDepth, float depth);
    // A face's colour from its normal's cosines with the light and with up, fogged by distance.
    SDL_Color Lit(engine::Color base, float towardLight, float up, float distance) const;
    SDL_Color Fogged(engine::Color c, float distance) const;
    void Flat(const CameraView& view, const engine::Vec3* pts, int n, SDL_Color c);
    // An upright opaque fill of the backdrop.
    void BackdropFill(const SDL_FRect& r, SDL_Color c);

    // Effects are drawn by the painter of their name: the shapes standing in the world, sorted
    // with everything else, and those lying on the ground, drawn with the shadows.
    struct EffectShot {
        const CameraView& view;
        const engine::VisualEffect& fx;
        double now;
        Affine placement;
        engine::Vec3 centre;  // in view space
        float size;           // scaled with the effect
    };
    struct EffectPainter {
        std::string_view name;
        void (SceneRenderer::*standing)(const EffectShot&);
        void (SceneRenderer::*onGround)(const EffectShot&);
    };
    static const EffectPainter& PainterOf(std::string_view effect);
    void PaintGate(const EffectShot& s);
    void PaintBloodSpray(const EffectShot& s);
    void PaintBloodSplat(const EffectShot& s);
    void PaintHit(const EffectShot& s);
    void PaintTapRing(const EffectShot& s);
    void PaintGlow(const EffectShot& s);
    static const EffectPainter kEffectPainters[];
    static const EffectPainter kUnknownEffect;
    // A flat shape facing the camera around a view-space centre, and a round one.
    void Billboard(const CameraView& view, engine::Vec3 centre, const engine::Vec2* offsets, int n,
                   SDL_Color c, float depth);
    void Disc(const CameraView& view, engine::Vec3 centre, float r, SDL_Color c, float depth);

    double EffectAge(uint64_t objectId, double now);
    struct CachedRig {
        std::weak_ptr<const engine::Model> model;  // a freed model's address may come back
        ModelRig rig;
        std::vector<engine::Quat> turns;  // each part's authored turn
    };
    const CachedRig& RigOf(const std::shared_ptr<const engine::Model>& model);

    SDL_Renderer* renderer_;
    DrawCalls calls_;
    GeometryBatch batch_;
    TextRenderer text_;
    CanvasPainter canvases_;
    bool rendered_ = false;
    Stats stats_;

    std::vector<Poly> polys_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<uint32_t> order_;
    std::vector<uint8_t> hidden_;  // by polygon: wholly painted over by opaque polygons drawn after it
    std::vector<engine::Color> materialColors_;  // scratch: a model's materials as drawn
    uint32_t model_ = kNoModel;                  // the model whose faces are being added
    // On the software renderer: which tiles of the world's frame nearer opaque faces paint over.
    PaintedTiles* tiles_ = nullptr;
    uint32_t seq_ = 0;

    engine::Color fog_{0.5f, 0.6f, 0.7f, 1};
    float groundY_ = 0;
    engine::Vec3 lightDir_;

    struct Born {
        double at;
        uint64_t seenFrame;
    };
    std::unordered_map<uint64_t, Born> effectBirth_;
    const engine::Scene* effectScene_ = nullptr;
    uint64_t frame_ = 0;
    std::unordered_map<const engine::Model*, CachedRig> rigs_;

    // The software renderer keeps the letterbox, sky and ground as one picture while the camera
    // and the backdrop stay as they are, and copies it instead of painting them again.
    SDL_Texture* backdropPicture_ = nullptr;
    int backdropW_ = 0, backdropH_ = 0;
    std::vector<float> backdropKey_, lastBackdropKey_;
    std::vector<float> groundCuts_;                // a ground row's cuts, kept for their room
    std::vector<float> backdropScratch_;           // this frame's key, kept for its room
    std::vector<engine::Canvas*> screenCanvases_;  // this frame's screen canvases, kept for their room
    bool backdropValid_ = false;
};

}  // namespace app
