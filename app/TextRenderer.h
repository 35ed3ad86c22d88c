// Text through SDL2_ttf: labels laid out in their rectangle (wrapped at spaces, shrunk when they
// would not fit, so a long caption never spills over its neighbours), rich-text colour and bold
// runs drawn in their own colours, and single lines for texts in the 3D world. Glyph pictures are
// white textures tinted when drawn, cached by text and size and dropped when unused for a while.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/DrawCalls.h"
#include "engine/math.h"
#include "engine/ui.h"

namespace app {

class TextRenderer {
  public:
    // Lines are drawn from pictures painted in their colour only on the software renderer.
    TextRenderer(DrawCalls& calls, RenderPath path);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // A font was found; without one no text is drawn.
    bool ready() const { return !regularPath_.empty(); }

    struct Piece {
        std::string text;
        bool bold = false;
        std::optional<engine::Color> color;  // a colour tag's, else the label's
        float x = 0;                         // from the line's start, pixels
        float w = 0;
    };
    struct Line {
        std::vector<Piece> pieces;
        float width = 0;
    };
    struct Layout {
        std::vector<Line> lines;
        float px = 0;  // the size it was laid out at (after shrinking)
        float lineHeight = 0;
        float width = 0, height = 0;
    };

    // Lays text out for a box of boxW x boxH pixels at `px`, shrinking until it fits, but not below
    // `minPx` (0: a readable minimum of its own). `rich` reads colour and bold tags.
    const Layout& LayoutText(std::string_view text, bool rich, bool bold, float px, float boxW, float boxH,
                             float minPx = 0);
    // Draws a layout into a box: lines centred vertically, aligned horizontally. `tint` is the
    // label's colour, `alpha` the fade of the groups above it.
    void Draw(const Layout& layout, SDL_FRect box, engine::Text::Align align, engine::Color tint,
              float alpha);

    // One line's picture for drawing at `px` (its size in pixels at that size).
    struct Sprite {
        SDL_Texture* texture = nullptr;
        float w = 0, h = 0;
    };
    Sprite LineSprite(std::string_view text, bool bold, float px);

    // One line already in its colour (and opacity) at exactly the size it is drawn at `px`, so the
    // software renderer draws it with a plain copy instead of tinting and stretching it every
    // frame. No texture when the renderer cannot draw into pictures.
    struct Painted {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    Painted PaintedLine(std::string_view text, bool bold, float px, SDL_Color color);
    // Whether labels are drawn from painted lines.
    bool paints() const { return paint_; }
    float MeasureWidth(std::string_view text, bool bold, float px);

    // Ends a frame: pictures and layouts unused for a while are released.
    void EndFrame();
    size_t cachedTextures() const { return sprites_.size() + painted_.size(); }

    // Sizes are drawn from a ladder of font sizes about 6 % apart, scaled to the exact size.
    static int LadderSize(float px);

  private:
    TTF_Font* Font(int size, bool bold);

    struct CachedSprite {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };
    struct CachedLayout {
        Layout layout;
        uint64_t lastUsed = 0;
    };

    DrawCalls& calls_;
    SDL_Renderer* renderer_;
    std::string regularPath_, boldPath_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<std::string, CachedSprite> sprites_;
    std::unordered_map<std::string, CachedSprite> painted_;
    bool paint_ = false;
    std::unordered_map<std::string, CachedLayout> layouts_;
    uint64_t frame_ = 1;
    std::string scratch_;
    // The caches' keys of the current look-up, kept so that a look-up makes no string.
    std::string spriteKey_, paintKey_, layoutKey_;
};

}  // namespace app
