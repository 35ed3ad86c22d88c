// Draws the small pictures UI images name by sprite (the eight enemy kinds' faces, hearts, swords,
// coins, locks, pause and play ...) from plain shapes, so the game ships no image files. The
// image's colour tints the picture: white shows it as drawn, black gives a silhouette.
#pragma once

#include <SDL.h>

#include <string_view>

#include "app/GeometryBatch.h"
#include "app/TextRenderer.h"
#include "engine/math.h"

namespace app {

class IconPainter {
  public:
    IconPainter(GeometryBatch& batch, TextRenderer& text) : batch_(batch), text_(text) {}
    void Draw(std::string_view sprite, SDL_FRect rect, engine::Color tint);

    // The enemy kind (1..8) a sprite name shows, or 0.
    static int EnemyKindOf(std::string_view sprite);

  private:
    void Face(int kind, SDL_FRect r, engine::Color tint);
    GeometryBatch& batch_;
    TextRenderer& text_;
};

}  // namespace app
