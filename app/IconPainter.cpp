/*
 * Paints UI pictures from sprite names with discs, boxes, lines and polygons. Draw fits a centred
 * square into the image, asks EnemyKindOf for an enemy number and hands a non-zero one to Face;
 * otherwise it searches the lowercased name for known words and draws the first match, or a letter
 * on a disc. Coordinates are fractions of that square, so pictures scale with it, and y grows
 * downwards. Shapes go to the shared batch in painting order, later over earlier. Where text
 * follows, the batch is flushed first so that the text lands on top.
 */
#include "app/IconPainter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "app/DisplayColor.h"

namespace app {

using engine::Color;

namespace {

constexpr float kPi = 3.14159265f;

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: tolower is undefined for a negative char, which a byte
    // above 127 can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool Has(const std::string& s, const char* word) {
    return s.find(word) != std::string::npos;
}

// Multiplies colour and tint channel by channel before the display conversion, alpha included: the
// gate's 0.55 disc under a half-transparent tint ends at 0.275.
SDL_Color Tinted(Color c, Color tint) {
    Rgba8 b = ToBytes(ToDisplayColor({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}));
    return {b.r, b.g, b.b, b.a};
}

// Cuts a part out of r, its position and size given as fractions of r. For r at (10, 20) and 100
// by 100, the helmet's 0.14, 0.08, 0.72, 0.26 gives (24, 28) and 72 by 26.
SDL_FRect Sub(SDL_FRect r, float x, float y, float w, float h) {
    return {r.x + r.w * x, r.y + r.h * y, r.w * w, r.h * h};
}

}  // namespace

// Finds the words anywhere in the name, whatever their case, and the first hit decides. The number
// is also the row in Face's colour tables, so a new kind needs a row in both of them.
int IconPainter::EnemyKindOf(std::string_view sprite) {
    std::string s = Lower(sprite);
    // Longer names first: "darkknight" before "knight", "tanksoldier" before "soldier".
    if (Has(s, "darkknight") || Has(s, "dknight") || Has(s, "knight")) return 5;
    if (Has(s, "tank") || Has(s, "soldier")) return 2;
    if (Has(s, "zombie")) return 1;
    if (Has(s, "goblin")) return 3;
    if (Has(s, "werewolf") || Has(s, "wolf")) return 4;
    if (Has(s, "snake")) return 6;
    if (Has(s, "demon")) return 7;
    if (Has(s, "statue")) return 8;
    return 0;
}

// Draws one enemy head in layers: what sticks out behind it, the head, then the eyes and mouth.
// kind indexes the nine-row tables unchecked, so it must lie in 0 to 8; Draw passes 1 to 8.
void IconPainter::Face(int kind, SDL_FRect r, Color tint) {
    static const Color skin[9] = {{0.5f, 0.5f, 0.5f, 1},   {0.45f, 0.68f, 0.35f, 1}, {0.85f, 0.7f, 0.55f, 1},
                                  {0.62f, 0.75f, 0.2f, 1}, {0.45f, 0.38f, 0.32f, 1}, {0.22f, 0.2f, 0.28f, 1},
                                  {0.2f, 0.55f, 0.25f, 1}, {0.75f, 0.12f, 0.1f, 1},  {0.6f, 0.6f, 0.58f, 1}};
    static const Color eyes[9] = {{0, 0, 0, 1},           {0.9f, 0.1f, 0.1f, 1},  {0.1f, 0.1f, 0.1f, 1},
                                  {0.95f, 0.9f, 0.1f, 1}, {1.0f, 0.85f, 0.1f, 1}, {0.7f, 0.3f, 1.0f, 1},
                                  {1.0f, 0.9f, 0.2f, 1},  {1.0f, 0.8f, 0.1f, 1},  {0.3f, 0.9f, 1.0f, 1}};
    // Ears, horns and hats go behind and above the head.
    switch (kind) {
        case 2:  // helmet
            // The helmet spans 0.08 to 0.34 of the height and the head starts at 0.22, so a band
            // of 0.14 stays visible above it. The other cases tuck their inner ends under the head
            // in the same way.
            batch_.RoundedRect(Sub(r, 0.14f, 0.08f, 0.72f, 0.26f), r.w * 0.1f,
                               Tinted({0.35f, 0.42f, 0.22f, 1}, tint));
            break;
        case 3: {  // pointed ears
            SDL_FPoint a[3] = {{r.x + r.w * 0.2f, r.y + r.h * 0.4f},
                               {r.x, r.y + r.h * 0.2f},
                               {r.x + r.w * 0.22f, r.y + r.h * 0.58f}};
            // The mirror image of a (0.2 becomes 0.8), with the last two corners swapped so that
            // both triangles turn the same way.
            SDL_FPoint b[3] = {{r.x + r.w * 0.8f, r.y + r.h * 0.4f},
                               {r.x + r.w * 0.78f, r.y + r.h * 0.58f},
                               {r.x + r.w, r.y + r.h * 0.2f}};
            batch_.Polygon(a, 3, Tinted(skin[3], tint));
            batch_.Polygon(b, 3, Tinted(skin[3], tint));
            break;
        }
        case 4: {  // wolf ears
            SDL_FPoint a[3] = {{r.x + r.w * 0.2f, r.y + r.h * 0.35f},
                               {r.x + r.w * 0.25f, r.y},
                               {r.x + r.w * 0.42f, r.y + r.h * 0.25f}};
            SDL_FPoint b[3] = {{r.x + r.w * 0.58f, r.y + r.h * 0.25f},
                               {r.x + r.w * 0.75f, r.y},
                               {r.x + r.w * 0.8f, r.y + r.h * 0.35f}};
            batch_.Polygon(a, 3, Tinted(skin[4], tint));
            batch_.Polygon(b, 3, Tinted(skin[4], tint));
            break;
        }
        case 5:  // plume
            batch_.Rect(Sub(r, 0.45f, 0.0f, 0.1f, 0.3f), Tinted({0.55f, 0.15f, 0.7f, 1}, tint));
            break;
        case 7: {  // horns
            SDL_FPoint a[3] = {{r.x + r.w * 0.22f, r.y + r.h * 0.3f},
                               {r.x + r.w * 0.12f, r.y},
                               {r.x + r.w * 0.36f, r.y + r.h * 0.24f}};
            SDL_FPoint b[3] = {{r.x + r.w * 0.64f, r.y + r.h * 0.24f},
                               {r.x + r.w * 0.88f, r.y},
                               {r.x + r.w * 0.78f, r.y + r.h * 0.3f}};
            batch_.Polygon(a, 3, Tinted({0.9f, 0.85f, 0.7f, 1}, tint));
            batch_.Polygon(b, 3, Tinted({0.9f, 0.85f, 0.7f, 1}, tint));
            break;
        }
        default:
            break;
    }
    // The snake's head is wider and flatter than the 0.64 square of the others. It ends at 0.3 +
    // 0.5 = 0.8, so the tongue of 0.14 below it stops at 0.94, still inside the picture.
    SDL_FRect head = kind == 6 ? Sub(r, 0.12f, 0.3f, 0.76f, 0.5f) : Sub(r, 0.18f, 0.22f, 0.64f, 0.64f);
    batch_.RoundedRect(head, head.w * 0.12f, Tinted(skin[kind], tint));
    // Eye size comes from the head's width alone, so the snake's eyes stay square on its flat
    // head. The margins match: 0.2 on the left, and 1 - 0.64 - 0.16 = 0.2 on the right.
    float ey = head.y + head.h * 0.36f, es = head.w * 0.16f;
    batch_.Rect({head.x + head.w * 0.2f, ey, es, es * (kind == 8 ? 0.5f : 1.0f)}, Tinted(eyes[kind], tint));
    batch_.Rect({head.x + head.w * 0.64f, ey, es, es * (kind == 8 ? 0.5f : 1.0f)}, Tinted(eyes[kind], tint));
    if (kind == 6)  // forked tongue
        batch_.Rect({head.x + head.w * 0.45f, head.y + head.h, head.w * 0.1f, r.h * 0.14f},
                    Tinted({0.85f, 0.1f, 0.2f, 1}, tint));
    if (kind == 1)  // a zombie's crooked mouth
        batch_.Rect({head.x + head.w * 0.3f, head.y + head.h * 0.72f, head.w * 0.4f, head.h * 0.08f},
                    Tinted({0.2f, 0.25f, 0.15f, 1}, tint));
}

void IconPainter::Draw(std::string_view sprite, SDL_FRect rect, Color tint) {
    // Pictures keep their own proportions in the middle of the image.
    float side = std::min(rect.w, rect.h);
    // A 200 by 100 image gives a side of 100 and moves the picture 50 to the right, leaving equal
    // gaps.
    SDL_FRect r{rect.x + (rect.w - side) * 0.5f, rect.y + (rect.h - side) * 0.5f, side, side};
    if (int kind = EnemyKindOf(sprite)) {
        Face(kind, r, tint);
        return;
    }
    std::string s = Lower(sprite);
    const SDL_Color white = Tinted({1, 1, 1, 1}, tint);
    // From here on the order of the tests is part of the result. "health_upgrade" is a heart only
    // because "up" is tested near the end; moved to the front, it would turn that name into a
    // plus.
    if (Has(s, "sound") || Has(s, "speaker")) {
        // A speaker: its box and cone, then waves when it sounds or a red cross when it is off.
        batch_.Rect(Sub(r, 0.1f, 0.36f, 0.18f, 0.28f), white);
        SDL_FPoint cone[4] = {{r.x + r.w * 0.26f, r.y + r.h * 0.36f},
                              {r.x + r.w * 0.5f, r.y + r.h * 0.14f},
                              {r.x + r.w * 0.5f, r.y + r.h * 0.86f},
                              {r.x + r.w * 0.26f, r.y + r.h * 0.64f}};
        batch_.Polygon(cone, 4, white);
        if (Has(s, "off")) {
            SDL_Color red = Tinted({0.95f, 0.25f, 0.25f, 1}, tint);
            batch_.Line({r.x + r.w * 0.6f, r.y + r.h * 0.34f}, {r.x + r.w * 0.9f, r.y + r.h * 0.66f},
                        r.w * 0.09f, red);
            batch_.Line({r.x + r.w * 0.9f, r.y + r.h * 0.34f}, {r.x + r.w * 0.6f, r.y + r.h * 0.66f},
                        r.w * 0.09f, red);
        } else {
            batch_.Line({r.x + r.w * 0.62f, r.y + r.h * 0.38f}, {r.x + r.w * 0.62f, r.y + r.h * 0.62f},
                        r.w * 0.07f, white);
            batch_.Line({r.x + r.w * 0.76f, r.y + r.h * 0.28f}, {r.x + r.w * 0.76f, r.y + r.h * 0.72f},
                        r.w * 0.07f, white);
            batch_.Line({r.x + r.w * 0.9f, r.y + r.h * 0.18f}, {r.x + r.w * 0.9f, r.y + r.h * 0.82f},
                        r.w * 0.07f, white);
        }
    } else if (Has(s, "heart") || Has(s, "health")) {
        SDL_Color red = Tinted({0.9f, 0.15f, 0.2f, 1}, tint);
        // The circles overlap in the middle, from 0.46 to 0.54, and the triangle's top edge at
        // 0.42 lies inside both, so no gap shows between the three shapes.
        batch_.Ellipse(Sub(r, 0.08f, 0.12f, 0.46f, 0.46f), red);
        batch_.Ellipse(Sub(r, 0.46f, 0.12f, 0.46f, 0.46f), red);
        SDL_FPoint t[3] = {{r.x + r.w * 0.1f, r.y + r.h * 0.42f},
                           {r.x + r.w * 0.9f, r.y + r.h * 0.42f},
                           {r.x + r.w * 0.5f, r.y + r.h * 0.9f}};
        batch_.Polygon(t, 3, red);
    } else if (Has(s, "sword") || Has(s, "attack") || Has(s, "damage")) {
        SDL_Color steel = Tinted({0.85f, 0.88f, 0.95f, 1}, tint);
        batch_.Line({r.x + r.w * 0.25f, r.y + r.h * 0.75f}, {r.x + r.w * 0.85f, r.y + r.h * 0.15f},
                    r.w * 0.12f, steel);
        batch_.Line({r.x + r.w * 0.15f, r.y + r.h * 0.6f}, {r.x + r.w * 0.4f, r.y + r.h * 0.85f}, r.w * 0.1f,
                    Tinted({0.6f, 0.45f, 0.2f, 1}, tint));
        batch_.Line({r.x + r.w * 0.1f, r.y + r.h * 0.9f}, {r.x + r.w * 0.25f, r.y + r.h * 0.75f}, r.w * 0.1f,
                    Tinted({0.45f, 0.3f, 0.15f, 1}, tint));
    } else if (Has(s, "coin") || Has(s, "xp") || Has(s, "gold")) {
        batch_.Ellipse(Sub(r, 0.1f, 0.1f, 0.8f, 0.8f), Tinted({0.95f, 0.75f, 0.2f, 1}, tint));
        batch_.Ring(Sub(r, 0.1f, 0.1f, 0.8f, 0.8f), r.w * 0.07f, Tinted({0.75f, 0.5f, 0.1f, 1}, tint));
        batch_.Flush();
        const auto& l = text_.LayoutText("XP", false, true, r.h * 0.36f, r.w * 0.7f, r.h * 0.5f);
        text_.Draw(l, Sub(r, 0.15f, 0.25f, 0.7f, 0.5f), engine::Text::Align::Center,
                   {0.45f, 0.28f, 0.05f, tint.a}, 1);
    } else if (Has(s, "star")) {
        SDL_Color gold = Tinted({1.0f, 0.84f, 0.3f, 1}, tint);
        // The centre sits at 0.53 because a star reaches 0.48 up but only about 0.39 down (0.48
        // times the sine of 54 degrees): it spans roughly 0.05 to 0.92.
        SDL_FPoint c{r.x + r.w * 0.5f, r.y + r.h * 0.53f};
        for (int i = 0; i < 5; ++i) {
            // Tip i points at -90 + 72 * i degrees, where -90 is straight up. Its base corners lie
            // 36 degrees to either side, so neighbouring tips share a corner.
            float a = -kPi / 2 + 2 * kPi * static_cast<float>(i) / 5;
            float b0 = a - kPi / 5, b1 = a + kPi / 5;
            SDL_FPoint t[3] = {{c.x + std::cos(a) * r.w * 0.48f, c.y + std::sin(a) * r.h * 0.48f},
                               {c.x + std::cos(b1) * r.w * 0.2f, c.y + std::sin(b1) * r.h * 0.2f},
                               {c.x + std::cos(b0) * r.w * 0.2f, c.y + std::sin(b0) * r.h * 0.2f}};
            batch_.Polygon(t, 3, gold);
        }
        // The five triangles leave a pentagon open in the middle; this disc has the radius of
        // their base corners, 0.2, to fill it.
        batch_.Ellipse({c.x - r.w * 0.2f, c.y - r.h * 0.2f, r.w * 0.4f, r.h * 0.4f}, gold, 10);
    } else if (Has(s, "pause")) {
        batch_.Rect(Sub(r, 0.24f, 0.18f, 0.18f, 0.64f), white);
        batch_.Rect(Sub(r, 0.58f, 0.18f, 0.18f, 0.64f), white);
    } else if (Has(s, "play") || Has(s, "resume")) {
        SDL_FPoint t[3] = {{r.x + r.w * 0.28f, r.y + r.h * 0.18f},
                           {r.x + r.w * 0.8f, r.y + r.h * 0.5f},
                           {r.x + r.w * 0.28f, r.y + r.h * 0.82f}};
        batch_.Polygon(t, 3, white);
    } else if (Has(s, "close") || Has(s, "cross")) {
        batch_.Line({r.x + r.w * 0.22f, r.y + r.h * 0.22f}, {r.x + r.w * 0.78f, r.y + r.h * 0.78f},
                    r.w * 0.13f, white);
        batch_.Line({r.x + r.w * 0.78f, r.y + r.h * 0.22f}, {r.x + r.w * 0.22f, r.y + r.h * 0.78f},
                    r.w * 0.13f, white);
    } else if (Has(s, "check") || Has(s, "tick")) {
        batch_.Line({r.x + r.w * 0.18f, r.y + r.h * 0.52f}, {r.x + r.w * 0.42f, r.y + r.h * 0.76f},
                    r.w * 0.13f, white);
        // Starts 0.04 to the left of where the short stroke ends, so the two thick lines overlap
        // at the corner instead of leaving a notch.
        batch_.Line({r.x + r.w * 0.38f, r.y + r.h * 0.76f}, {r.x + r.w * 0.84f, r.y + r.h * 0.26f},
                    r.w * 0.13f, white);
    } else if (Has(s, "lock")) {
        SDL_Color metal = Tinted({0.7f, 0.7f, 0.75f, 1}, tint);
        // A whole ring reaching down to 0.64; the body drawn next starts at 0.42 and hides its
        // lower part, which leaves the shackle.
        batch_.Ring(Sub(r, 0.26f, 0.08f, 0.48f, 0.56f), r.w * 0.09f, metal);
        batch_.RoundedRect(Sub(r, 0.16f, 0.42f, 0.68f, 0.5f), r.w * 0.08f,
                           Tinted({0.85f, 0.7f, 0.25f, 1}, tint));
        batch_.Rect(Sub(r, 0.46f, 0.56f, 0.08f, 0.2f), Tinted({0.2f, 0.15f, 0.05f, 1}, tint));
    } else if (Has(s, "skull") || Has(s, "death") || Has(s, "kill")) {
        batch_.Ellipse(Sub(r, 0.15f, 0.08f, 0.7f, 0.66f), white);
        batch_.Rect(Sub(r, 0.3f, 0.6f, 0.4f, 0.26f), white);
        SDL_Color dark = Tinted({0.1f, 0.1f, 0.12f, 1}, tint);
        batch_.Ellipse(Sub(r, 0.27f, 0.32f, 0.18f, 0.18f), dark);
        batch_.Ellipse(Sub(r, 0.55f, 0.32f, 0.18f, 0.18f), dark);
    } else if (Has(s, "gear") || Has(s, "setting") || Has(s, "option")) {
        SDL_Color grey = Tinted({0.8f, 0.82f, 0.88f, 1}, tint);
        SDL_FPoint c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
        for (int i = 0; i < 8; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / 8;
            // One tooth every 45 degrees, from 0.22 to 0.46 away from the centre. The rectangle of
            // the ring drawn afterwards reaches only 0.32, so the teeth stand out beyond it.
            batch_.Line({c.x + std::cos(a) * r.w * 0.22f, c.y + std::sin(a) * r.h * 0.22f},
                        {c.x + std::cos(a) * r.w * 0.46f, c.y + std::sin(a) * r.h * 0.46f}, r.w * 0.14f,
                        grey);
        }
        batch_.Ring(Sub(r, 0.18f, 0.18f, 0.64f, 0.64f), r.w * 0.16f, grey);
    } else if (Has(s, "gate") || Has(s, "portal")) {
        batch_.Ellipse(Sub(r, 0.12f, 0.12f, 0.76f, 0.76f), Tinted({0.5f, 0.75f, 1.0f, 0.55f}, tint));
        batch_.Ring(Sub(r, 0.06f, 0.06f, 0.88f, 0.88f), r.w * 0.12f, Tinted({0.4f, 0.6f, 1.0f, 1}, tint));
    } else if (Has(s, "up") || Has(s, "plus") || Has(s, "upgrade")) {
        SDL_Color green = Tinted({0.3f, 0.85f, 0.4f, 1}, tint);
        batch_.Rect(Sub(r, 0.42f, 0.16f, 0.16f, 0.68f), green);
        batch_.Rect(Sub(r, 0.16f, 0.42f, 0.68f, 0.16f), green);
    } else {
        // A name we have no picture for: its first letter on a disc, so it is still told apart.
        batch_.Ellipse(Sub(r, 0.05f, 0.05f, 0.9f, 0.9f), Tinted({0.35f, 0.4f, 0.55f, 1}, tint));
        batch_.Flush();
        // An empty name has no first character to read, so it shows a question mark. Otherwise the
        // letter is taken from the name as given and raised to upper case: "boots" shows B.
        std::string letter =
            sprite.empty()
                ? std::string("?")
                : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(sprite[0]))));
        const auto& l = text_.LayoutText(letter, false, true, r.h * 0.55f, r.w * 0.8f, r.h * 0.8f);
        text_.Draw(l, Sub(r, 0.1f, 0.1f, 0.8f, 0.8f), engine::Text::Align::Center, {1, 1, 1, tint.a}, 1);
    }
}

}  // namespace app
