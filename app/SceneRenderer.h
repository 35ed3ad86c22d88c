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
#include <string>
#include <unordered_map>
#include <vector>

#include "app/CameraView.h"
#include "app/CanvasPainter.h"
#include "app/GeometryBatch.h"
#include "app/LimbPose.h"
#include "app/TextRenderer.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/ui.h"

namespace app {

class SceneRenderer : public engine::Renderer {
  public:
    explicit SceneRenderer(SDL_Renderer* renderer);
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
        size_t drawCalls = 0;
        size_t models = 0;
    };
    const Stats& stats() const { return stats_; }
    TextRenderer& text() { return text_; }

  private:
    struct Poly {
        float objectDepth;
        float depth;
        uint32_t seq;
        uint32_t first;
        uint16_t count;
        SDL_Texture* texture;
        uint32_t model;        // the model it is a face of, or kNoModel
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
    void AddWorldCanvas(const CameraView& view, const engine::Canvas& canvas);
    void AddWorldText(const CameraView& view, const engine::WorldText& text);
    void AddCanvasElement(const CameraView& view, const struct Affine& a, const engine::GameObject& o,
                          float alpha, float objectDepth);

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

    double EffectAge(uint64_t objectId, double now);
    struct CachedRig {
        std::weak_ptr<const engine::Model> model;  // a freed model's address may come back
        ModelRig rig;
        std::vector<engine::Quat> turns;  // each part's authored turn
    };
    const CachedRig& RigOf(const std::shared_ptr<const engine::Model>& model);

    SDL_Renderer* renderer_;
    GeometryBatch batch_;
    TextRenderer text_;
    CanvasPainter canvases_;
    bool rendered_ = false;
    Stats stats_;

    std::vector<Poly> polys_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<uint32_t> order_;
    std::vector<uint8_t> hidden_;  // by polygon: wholly painted over by opaque polygons drawn after it
    // Each model's opaque boxes as outlines on the screen (a box's front faces fill its outline
    // without a gap), and how many of the model's faces the front-to-back walk has still to pass.
    struct ModelCover {
        uint32_t facesLeft = 0;
        uint32_t firstOutline = 0, outlines = 0;
    };
    struct Outline {
        SDL_FPoint p[8];
        int n = 0;
    };
    std::vector<ModelCover> modelCovers_;
    std::vector<Outline> outlines_;
    std::vector<engine::Color> materialColors_;  // scratch: a model's materials as drawn
    uint32_t model_ = kNoModel;                  // the model whose faces are being added

    // Which 8 x 8 pixel tiles of the world's frame are wholly painted by opaque polygons still
    // to be drawn; a shape that lies only on such tiles cannot be seen and is skipped.
    class Cover {
      public:
        void Reset(const SDL_Rect& area);
        // Whether every pixel the polygon can touch lies on painted tiles (or outside the frame).
        bool Hides(const SDL_FPoint* p, int n) const;
        // Marks the tiles wholly inside an opaque polygon.
        void Add(const SDL_FPoint* p, int n);
        // An opaque polygon about to be drawn: true, with level lines, when above `top` and
        // below `bottom` it lies on painted tiles only (it need only be drawn between them);
        // then its own tiles are marked, as Add does.
        bool Claim(const SDL_FPoint* p, int n, float& top, float& bottom);

      private:
        // Marks the tiles of rows r0 .. r1 that a polygon spanning minY .. maxY wholly covers,
        // from its sides on each band's edges moved out by the slack.
        void MarkInside(int r0, int r1, float minY, float maxY, const float* loA, const float* hiA,
                        const float* loB, const float* hiB);
        int x0_ = 0, y0_ = 0, cols_ = 0, rows_ = 0;
        std::vector<uint8_t> tiles_;
    };
    Cover cover_;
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
    bool backdropValid_ = false;
};

}  // namespace app
