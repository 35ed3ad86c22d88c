// Draws a screen-space UI canvas over the world: panels and images in their shapes, buttons with
// a raised face that sinks while pressed and greys out while not interactable, sliders with their
// fill and handle, toggles with their check box, and labels through the text renderer, each faded
// by the groups above it. Layout comes from the engine's own rectangle maths, the same the
// pointer's hit test uses, so what is drawn is what is touched.
#pragma once

#include <SDL.h>

#include <string>
#include <unordered_map>

#include "app/GeometryBatch.h"
#include "app/IconPainter.h"
#include "app/TextRenderer.h"
#include "engine/ui.h"

namespace app {

class CanvasPainter {
  public:
    CanvasPainter(GeometryBatch& batch, TextRenderer& text)
        : batch_(batch), text_(text), icons_(batch, text) {}
    ~CanvasPainter();
    CanvasPainter(const CanvasPainter&) = delete;
    CanvasPainter& operator=(const CanvasPainter&) = delete;

    // `screen` is the drawable size in pixels (the engine's screenSize).
    void Draw(const engine::Canvas& canvas, engine::Vec2 screen);

    // The fill and handle colours sliders are drawn with.
    static engine::Color SliderFill(const engine::Slider& s);

  private:
    void Walk(const engine::GameObject& o, float alpha);
    void DrawElement(const engine::GameObject& o, const engine::RectTransform& rt, float alpha);
    SDL_FRect ToScreen(const engine::RectTransform::CanvasRect& r) const;
    // A button's raised face: its darker base, the face and, when rounded, the bevel.
    void ButtonFace(SDL_FRect r, float lift, bool pressed, bool rounded, engine::Color c);
    void PaintButtonFace(SDL_FRect r, float lift, bool pressed, bool rounded, engine::Color c);
    void ForgetUnusedFaces();

    GeometryBatch& batch_;
    TextRenderer& text_;
    IconPainter icons_;
    const engine::Canvas* canvas_ = nullptr;
    engine::Vec2 screen_{};
    float scale_ = 1;  // canvas units to pixels

    // On the software renderer an opaque button that stands still is drawn from a picture of
    // itself, painted once: a copy is several times cheaper than its rounded shapes.
    struct CachedFace {
        SDL_Texture* texture = nullptr;
        int x = 0, y = 0, w = 0, h = 0;  // where it goes on the screen
        uint64_t lastUsed = 0;
        bool painted = false;
    };
    std::unordered_map<std::string, CachedFace> faces_;
    std::string faceKey_;  // the current look-up's key, kept so that a look-up makes no string
    uint64_t sweptAt_ = 0;
};

// Colour helpers shared with the world's health bars.
SDL_Color ToSdl(engine::Color c);

}  // namespace app
