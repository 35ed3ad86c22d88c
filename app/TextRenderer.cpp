/*
 * Turns label strings into positioned, styled lines and draws them through SDL. LayoutText splits
 * text into atoms, wraps and shrinks them using MeasureWidth, and caches the result. Draw walks
 * that layout and fetches a picture for each visible piece, from PaintedLine on the software path
 * and from LineSprite otherwise; PaintedLine makes its pictures out of LineSprite's white ones.
 * Cached pictures and layouts are stamped with frame_, which EndFrame advances before dropping
 * stale entries, so EndFrame has to run once per frame.
 */
#include "app/TextRenderer.h"

#include <algorithm>
#include <cmath>

#include "app/DisplayColor.h"
#include "engine/log.h"

#ifndef WAVETAP_FONT_DIR
#define WAVETAP_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace app {
namespace {

bool Readable(const std::string& path) {
    SDL_RWops* f = SDL_RWFromFile(path.c_str(), "rb");
    if (!f) return false;
    SDL_RWclose(f);
    return true;
}

std::string FindFont(const char* file) {
    const std::string candidates[] = {std::string(WAVETAP_FONT_DIR) + "/" + file,
                                      std::string("fonts/") + file, file};
    for (const auto& c : candidates)
        if (Readable(c)) return c;
    return {};
}

// Words and the spaces between them, each with the style of the run it came from.
struct Atom {
    enum Kind { Word, Space, Break } kind;
    std::string text;
    bool bold;
    std::optional<engine::Color> color;
};

// A run "Go  now\n" gives the Word "Go", a Space of two blanks, the Word "now" and a Break. An
// atom never crosses a run, so a colour change inside a word leaves two Words with no Space
// between them, which the layout treats as glued. Cutting at single bytes suits UTF-8, whose
// multi-byte characters contain no ASCII bytes.
std::vector<Atom> Atomize(const std::vector<engine::ui::TextRun>& runs, bool baseBold) {
    std::vector<Atom> atoms;
    for (const auto& run : runs) {
        bool bold = run.bold || baseBold;
        size_t i = 0;
        const std::string& s = run.text;
        while (i < s.size()) {
            if (s[i] == '\n') {
                atoms.push_back({Atom::Break, "", bold, run.color});
                ++i;
            } else if (s[i] == ' ' || s[i] == '\t') {
                size_t j = i;
                while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
                atoms.push_back({Atom::Space, std::string(j - i, ' '), bold, run.color});
                i = j;
            } else {
                size_t j = i;
                while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\n') ++j;
                atoms.push_back({Atom::Word, s.substr(i, j - i), bold, run.color});
                i = j;
            }
        }
    }
    return atoms;
}

// No colour is not the same style as a colour equal to the tint: the first follows whatever tint
// Draw is given, the second keeps its own.
bool SameStyle(const TextRenderer::Piece& p, const Atom& a) {
    return p.bold == a.bold && p.color.has_value() == a.color.has_value() &&
           (!p.color || *p.color == *a.color);
}

}  // namespace

TextRenderer::TextRenderer(DrawCalls& calls, RenderPath path) : calls_(calls), renderer_(calls.renderer()) {
    // Only the software renderer gains from painted lines; a graphics card tints for free.
    paint_ = path == RenderPath::Software && renderer_ && SDL_RenderTargetSupported(renderer_);
    if (TTF_Init() != 0) {
        engine::Log::Warning(std::string("Text is not drawn: the font library did not start: ") +
                             TTF_GetError());
        // Both font paths are still empty here, so ready() stays false and nothing calls into the
        // library later.
        return;
    }
    regularPath_ = FindFont("DejaVuSans.ttf");
    boldPath_ = FindFont("DejaVuSans-Bold.ttf");
    if (boldPath_.empty()) boldPath_ = regularPath_;
    if (regularPath_.empty())
        engine::Log::Warning("Text is not drawn: no DejaVuSans.ttf font found (install fonts-dejavu-core)");
}

// Has to run while the SDL renderer still exists, since destroying the renderer frees its textures
// too. Fonts are closed before TTF_Quit because they cannot be closed once the library has shut
// down.
TextRenderer::~TextRenderer() {
    for (auto& [key, s] : sprites_) SDL_DestroyTexture(s.texture);
    for (auto& [key, s] : painted_) SDL_DestroyTexture(s.texture);
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (TTF_WasInit()) TTF_Quit();
}

// Up to 14 px, sizes round to whole pixels; above that they snap to powers of 1.06. For 30 px,
// log(30)/log(1.06) is 58.4, so k is 58 and 1.06^58 is 29.4: font size 29 serves, and callers
// scale by 30/29. Zero, negative, NaN and infinite sizes give 1, so the result can be used as a
// divisor.
int TextRenderer::LadderSize(float px) {
    if (!(px > 0) || !std::isfinite(px)) return 1;
    if (px <= 14) return std::max(1, static_cast<int>(std::lround(px)));
    if (px > 400) px = 400;  // bigger glyphs are drawn stretched from this size
    const float step = std::log(1.06f);
    float k = std::round(std::log(px) / step);
    return static_cast<int>(std::lround(std::exp(k * step)));
}

TTF_Font* TextRenderer::Font(int size, bool bold) {
    auto key = std::make_pair(size, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (ready()) {
        f = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), size);
        // Subpixel positions: at a phone's small sizes whole-pixel advances leave uneven gaps between
        // letters, enough to split a word in two.
        if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT_SUBPIXEL);
    }
    // A failed open is stored as null, so it is not tried again on the next call. Fonts stay open
    // until the destructor; EndFrame does not drop them.
    fonts_[key] = f;
    return f;
}

// Measures at the ladder size and scales the result: 145 units at size 29 become 150 for 30 px. No
// font, empty text or a failed measurement gives 0.
float TextRenderer::MeasureWidth(std::string_view text, bool bold, float px) {
    int size = LadderSize(px);
    TTF_Font* f = Font(size, bold);
    if (!f || text.empty()) return 0;
    scratch_.assign(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, scratch_.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w) * px / static_cast<float>(size);
}

// The picture depends on the ladder size, not on px, so a label growing from 29 to 30 px keeps one
// texture and only the returned w and h change. The cache owns the texture: callers must not
// destroy it or hold it past the EndFrame that drops it.
TextRenderer::Sprite TextRenderer::LineSprite(std::string_view text, bool bold, float px) {
    Sprite out;
    if (text.empty() || !ready()) return out;
    int size = LadderSize(px);
    std::string& key = spriteKey_;  // kept: a look-up makes no string
    key.clear();
    key += std::to_string(size);
    // The letter closes off the digits of the size, so a text that starts with a digit cannot run
    // into them.
    key += bold ? 'b' : 'r';
    key += text;
    auto it = sprites_.find(key);
    if (it == sprites_.end()) {
        CachedSprite c;
        if (TTF_Font* f = Font(size, bold)) {
            std::string s(text);
            if (SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255})) {
                c.texture = SDL_CreateTextureFromSurface(renderer_, surf);
                c.w = surf->w;
                c.h = surf->h;
                SDL_FreeSurface(surf);
                if (c.texture) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
            }
        }
        // Stored even when rendering failed: the null texture keeps a failing string from being
        // rendered again on each frame that uses it.
        it = sprites_.emplace(key, c).first;
    }
    it->second.lastUsed = frame_;
    float k = px / static_cast<float>(size);
    out.texture = it->second.texture;
    out.w = static_cast<float>(it->second.w) * k;
    out.h = static_cast<float>(it->second.h) * k;
    return out;
}

TextRenderer::Painted TextRenderer::PaintedLine(std::string_view text, bool bold, float px, SDL_Color color) {
    Painted out;
    if (!paint_ || text.empty() || !ready() || !(px > 0) || !std::isfinite(px)) return out;
    std::string& key = paintKey_;  // kept: a look-up makes no string
    key.clear();
    // Sizes are told apart to 1/64 pixel because this picture holds the final scaled pixels; the
    // coarse ladder size would not be enough.
    key += std::to_string(std::lround(px * 64));
    key += bold ? 'b' : 'r';
    key += static_cast<char>(color.r);
    key += static_cast<char>(color.g);
    key += static_cast<char>(color.b);
    key += static_cast<char>(color.a);
    key += text;
    auto it = painted_.find(key);
    if (it == painted_.end()) {
        CachedSprite c;
        // The white picture, tinted and sized by the renderer itself into a picture of its own:
        // the same pixels a tinted, stretched copy would put on the screen.
        Sprite s = LineSprite(text, bold, px);
        int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
        if (s.texture && w > 0 && h > 0) {
            c.texture =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            // Painting can happen in the middle of Draw, so the target in use is remembered and
            // put back afterwards.
            SDL_Texture* screen = SDL_GetRenderTarget(renderer_);
            if (c.texture && SDL_SetRenderTarget(renderer_, c.texture) == 0) {
                SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
                calls_.Clear();
                // Blending onto the cleared picture would multiply the colour by its alpha here
                // and again when the line is drawn, leaving dark glyph edges. A copy without
                // blending keeps colour and alpha apart.
                SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_NONE);
                SDL_SetTextureColorMod(s.texture, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(s.texture, color.a);
                SDL_Rect dst{0, 0, w, h};
                calls_.Copy(s.texture, nullptr, &dst);
                SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
                SDL_SetRenderTarget(renderer_, screen);
                SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
                c.w = w;
                c.h = h;
            } else if (c.texture) {
                SDL_DestroyTexture(c.texture);
                c.texture = nullptr;
            }
        }
        // The key is still intact: LineSprite builds its own in spriteKey_. An entry without a
        // texture is stored too, so a failed painting is not repeated each frame.
        it = painted_.emplace(key, c).first;
    }
    it->second.lastUsed = frame_;
    out.texture = it->second.texture;
    out.w = it->second.w;
    out.h = it->second.h;
    return out;
}

// Returns a reference into layouts_. Later insertions leave it valid, as unordered_map does not
// move its elements, but EndFrame may erase the entry. Tint and alignment are not in the key
// because Draw applies them.
const TextRenderer::Layout& TextRenderer::LayoutText(std::string_view text, bool rich, bool bold, float px,
                                                     float boxW, float boxH, float minPx) {
    std::string& key = layoutKey_;  // kept: a look-up makes no string
    key.clear();
    key += text;
    key += '\x1f';
    key += rich ? 'r' : 'p';
    key += bold ? 'b' : 'n';
    // Sizes count in quarter pixels and the box in whole ones, so 20.0 and 20.1 px share the entry
    // of whichever came first.
    key += std::to_string(std::lround(px * 4));
    key += ',';
    key += std::to_string(std::lround(boxW));
    key += ',';
    key += std::to_string(std::lround(boxH));
    key += ',';
    key += std::to_string(std::lround(minPx * 4));
    auto found = layouts_.find(key);
    if (found != layouts_.end()) {
        found->second.lastUsed = frame_;
        return found->second.layout;
    }

    std::vector<engine::ui::TextRun> runs;
    if (rich)
        runs = engine::ui::ParseRichText(text);
    else
        runs.push_back({std::string(text), std::nullopt, false});
    std::vector<Atom> atoms = Atomize(runs, bold);

    // Greedy wrapping at one size: a word joins the current line unless it would pass wrapW. Even
    // empty text yields one line. A word wider than wrapW is not cut but sticks out, and the
    // larger l.width that results makes the shrink loop below try a smaller size.
    auto layoutAt = [&](float size, float wrapW) {
        Layout l;
        l.px = size;
        TTF_Font* f = Font(LadderSize(size), bold);
        float skip = f ? static_cast<float>(TTF_FontLineSkip(f)) : size * 1.2f;
        l.lineHeight = skip * size / static_cast<float>(LadderSize(size));
        l.lines.emplace_back();
        std::vector<const Atom*> pendingSpaces;
        for (const Atom& a : atoms) {
            Line& line = l.lines.back();
            if (a.kind == Atom::Break) {
                l.lines.emplace_back();
                pendingSpaces.clear();
                continue;
            }
            if (a.kind == Atom::Space) {
                // Spaces wait until a word follows on the same line, so those at a line's start or
                // end add no width.
                if (!line.pieces.empty()) pendingSpaces.push_back(&a);
                continue;
            }
            float spaceW = 0;
            for (const Atom* s : pendingSpaces) spaceW += MeasureWidth(s->text, s->bold, size);
            float wordW = MeasureWidth(a.text, a.bold, size);
            // A word glued to the one before (a colour change inside it) cannot be broken off.
            bool glued = pendingSpaces.empty() && !line.pieces.empty();
            if (!glued && !line.pieces.empty() && line.width + spaceW + wordW > wrapW) {
                l.lines.emplace_back();
                pendingSpaces.clear();
                spaceW = 0;
            }
            // Fetched again because emplace_back may have moved the lines, leaving the reference
            // `line` dangling.
            Line& cur = l.lines.back();
            for (const Atom* s : pendingSpaces) {
                if (!cur.pieces.empty() && SameStyle(cur.pieces.back(), *s))
                    cur.pieces.back().text += s->text;
                else
                    cur.pieces.push_back({s->text, s->bold, s->color, 0, 0});
            }
            pendingSpaces.clear();
            if (!cur.pieces.empty() && SameStyle(cur.pieces.back(), a))
                cur.pieces.back().text += a.text;
            else
                cur.pieces.push_back({a.text, a.bold, a.color, 0, 0});
            cur.width += spaceW + wordW;
        }
        // Exact positions from the merged pieces.
        for (Line& line : l.lines) {
            float x = 0;
            for (Piece& p : line.pieces) {
                p.x = x;
                p.w = MeasureWidth(p.text, p.bold, size);
                x += p.w;
            }
            line.width = x;
            l.width = std::max(l.width, x);
        }
        l.height = l.lineHeight * static_cast<float>(l.lines.size());
        return l;
    };

    Layout l = layoutAt(px, boxW);
    // Shrink to fit, the way a label with best fit does, but never below a readable size.
    const float floor = std::min(px, minPx > 0 ? minPx : std::max(9.0f, px * 0.3f));
    // Each step is a tenth smaller: 30 px goes to 27, 24.3, 21.87 and on towards a floor of 9.
    // Fourteen steps reach about 23 % of px, past the default floor of at least 30 %, so the step
    // limit matters only for a smaller minPx.
    for (int i = 0; i < 14 && l.px > floor; ++i) {
        bool fits = l.width <= boxW * 1.02f + 1 && l.height <= boxH * 1.08f + 1;
        if (fits) break;
        l = layoutAt(std::max(floor, l.px * 0.9f), boxW);
    }
    // Wrapped lines are evened out: the narrowest width that needs no more lines, so a question
    // never ends with its last word alone on a line.
    if (l.lines.size() >= 2 && l.width <= boxW * 1.02f + 1) {
        const size_t lines = l.lines.size();
        float lo = l.width / static_cast<float>(lines), hi = l.width;
        for (int i = 0; i < 10 && hi - lo > 1; ++i) {
            const float mid = (lo + hi) * 0.5f;
            Layout narrower = layoutAt(l.px, mid);
            if (narrower.lines.size() <= lines) {
                hi = mid;
                l = std::move(narrower);
            } else {
                lo = mid;
            }
        }
    }
    auto& entry = layouts_[key];
    entry.layout = std::move(l);
    entry.lastUsed = frame_;
    return entry.layout;
}

// Text taller than the box spills over equally above and below. The textures are shared through
// the caches and keep their last modulation, so it has to be set before each copy.
void TextRenderer::Draw(const Layout& l, SDL_FRect box, engine::Text::Align align, engine::Color tint,
                        float alpha) {
    if (!ready() || l.lines.empty()) return;
    float y = box.y + (box.h - l.height) * 0.5f;
    for (const Line& line : l.lines) {
        float x = box.x;
        if (align == engine::Text::Align::Center)
            x = box.x + (box.w - line.width) * 0.5f;
        else if (align == engine::Text::Align::Right)
            x = box.x + box.w - line.width;
        for (const Piece& p : line.pieces) {
            if (p.text.find_first_not_of(' ') == std::string::npos) continue;
            engine::Color c = p.color ? *p.color : tint;
            // A tagged colour still fades with its label: alpha 0.5 under a tint alpha of 0.8 and
            // a fade of 0.5 ends at 0.2.
            c.a = (p.color ? p.color->a * tint.a : tint.a) * alpha;
            Rgba8 b = ToBytes(ToDisplayColor(c));
            if (b.a == 0) continue;
            // Light text gets a soft dark edge below it, so it reads over a bright sky too.
            float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
            const bool shadow = lum > 0.55f && l.px >= 14;
            if (paint_) {
                // In its colour at full opacity; a fade only scales the opacity.
                Painted face = PaintedLine(p.text, p.bold, l.px, {b.r, b.g, b.b, 255});
                if (!face.texture) continue;
                SDL_FRect dst{x + p.x, y, static_cast<float>(face.w), static_cast<float>(face.h)};
                if (shadow) {
                    float off = std::max(1.0f, l.px / 20.0f);
                    // The 45 % is painted into the picture as alpha 114 and b.a scales it at
                    // drawing time, which matches the b.a * 0.45 of the sprite path below.
                    Painted dark =
                        PaintedLine(p.text, p.bold, l.px, {0, 0, 0, static_cast<Uint8>(255 * 0.45f)});
                    if (dark.texture) {
                        SDL_FRect sh{dst.x + off * 0.5f, dst.y + off, dst.w, dst.h};
                        SDL_SetTextureAlphaMod(dark.texture, b.a);
                        calls_.Copy(dark.texture, nullptr, &sh);
                    }
                }
                SDL_SetTextureAlphaMod(face.texture, b.a);
                calls_.Copy(face.texture, nullptr, &dst);
                continue;
            }
            Sprite s = LineSprite(p.text, p.bold, l.px);
            if (!s.texture) continue;
            SDL_FRect dst{x + p.x, y, s.w, s.h};
            if (shadow) {
                float off = std::max(1.0f, l.px / 20.0f);
                SDL_FRect sh{dst.x + off * 0.5f, dst.y + off, dst.w, dst.h};
                SDL_SetTextureColorMod(s.texture, 0, 0, 0);
                SDL_SetTextureAlphaMod(s.texture, static_cast<Uint8>(b.a * 0.45f));
                calls_.Copy(s.texture, nullptr, &sh);
            }
            // A shadow copy leaves this same texture tinted black, so both modulations are set
            // anew for the face.
            SDL_SetTextureColorMod(s.texture, b.r, b.g, b.b);
            SDL_SetTextureAlphaMod(s.texture, b.a);
            calls_.Copy(s.texture, nullptr, &dst);
        }
        y += l.lineHeight;
    }
}

// The counter moves first, so an entry used in the frame just ended has age 1 and survives even
// the tightest limit. With keep at 90, a sprite last used in frame 10 goes when frame_ reaches
// 101.
void TextRenderer::EndFrame() {
    ++frame_;
    // A label shown once (a rising damage number) should not hold its picture for long; a busy
    // HUD with changing numbers must not grow the cache without end either.
    const uint64_t keep = sprites_.size() > 1500 ? 2 : 90;
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        if (frame_ - it->second.lastUsed > keep) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = sprites_.erase(it);
        } else {
            ++it;
        }
    }
    // Painted lines follow every size and colour a label takes while it bounces or flashes.
    const uint64_t keepPainted = painted_.size() > 200 ? 1 : 30;
    for (auto it = painted_.begin(); it != painted_.end();) {
        if (frame_ - it->second.lastUsed > keepPainted) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = painted_.erase(it);
        } else {
            ++it;
        }
    }
    // Erasing is enough for layouts: they hold strings and positions, and Draw looks their
    // pictures up by text.
    const uint64_t keepLayouts = layouts_.size() > 3000 ? 2 : 120;
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (frame_ - it->second.lastUsed > keepLayouts)
            it = layouts_.erase(it);
        else
            ++it;
    }
}

}  // namespace app
