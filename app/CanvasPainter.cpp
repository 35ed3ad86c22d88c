#include "app/CanvasPainter.h"

#include <algorithm>
#include <cmath>

#include "app/DisplayColor.h"
#include "engine/object.h"

namespace app {

using engine::Color;
using engine::GameObject;

SDL_Color ToSdl(Color c) {
    Rgba8 b = ToBytes(ToDisplayColor(c));
    return {b.r, b.g, b.b, b.a};
}

namespace {

Color WithAlpha(Color c, float alpha) {
    return {c.r, c.g, c.b, c.a * alpha};
}

// What a selectable's look says about its state, applied to its own image.
Color StateTint(Color c, const engine::Selectable* s) {
    if (!s) return c;
    if (!s->IsInteractable()) return {c.r * 0.6f + 0.15f, c.g * 0.6f + 0.15f, c.b * 0.6f + 0.15f, c.a * 0.6f};
    if (s->pressed) return Shade(c, 0.78f);
    return c;
}

float CornerRadius(SDL_FRect r, float scale) {
    return std::min({r.w * 0.5f, r.h * 0.5f, 26.0f * scale});
}

}  // namespace

Color CanvasPainter::SliderFill(const engine::Slider& s) {
    if (s.fillColor) return *s.fillColor;
    // A slider the player drags is blue with a handle; a bar that only shows a value (health,
    // progress) fills green over its darker track.
    return s.interactable ? Color{0.36f, 0.68f, 1.0f, 1} : Color{0.3f, 0.82f, 0.36f, 1};
}

SDL_FRect CanvasPainter::ToScreen(const engine::RectTransform::CanvasRect& r) const {
    engine::Vec2 a = canvas_->CanvasToScreen(r.min, screen_);
    engine::Vec2 b = canvas_->CanvasToScreen(r.max, screen_);
    // Engine pixels are y up from the bottom; SDL draws y down from the top.
    return {a.x, screen_.y - b.y, b.x - a.x, b.y - a.y};
}

CanvasPainter::~CanvasPainter() {
    for (auto& [key, f] : faces_)
        if (f.texture) SDL_DestroyTexture(f.texture);
}

void CanvasPainter::PaintButtonFace(SDL_FRect fr, float lift, bool pressed, bool rounded, Color c) {
    // A raised face on a darker base; pressing sinks the face onto the base.
    SDL_FRect base{fr.x, fr.y + lift, fr.w, fr.h - lift};
    SDL_FRect face{fr.x, pressed ? fr.y + lift : fr.y, fr.w, fr.h - lift};
    Color baseColor = Shade(c, 0.62f);
    if (!rounded) {
        batch_.Rect(base, ToSdl(baseColor));
        batch_.Rect(face, ToSdl(c));
        return;
    }
    batch_.RoundedRect(base, CornerRadius(base, scale_), ToSdl(baseColor));
    batch_.RoundedRect(face, CornerRadius(face, scale_), ToSdl(c));
    // A light rim on the upper half of the face reads as a bevel.
    SDL_FRect shine{face.x + face.w * 0.04f, face.y + face.h * 0.08f, face.w * 0.92f, face.h * 0.3f};
    batch_.RoundedRect(shine, CornerRadius(shine, scale_), ToSdl({1, 1, 1, 0.12f * c.a}));
}

void CanvasPainter::ButtonFace(SDL_FRect fr, float lift, bool pressed, bool rounded, Color c) {
    // Only an opaque face can be kept as a picture: a see-through one shows what is behind it.
    bool keep = batch_.software() && ToSdl(c).a == 255 && fr.w >= 1 && fr.h >= 1 && fr.w <= 2048 &&
                fr.h <= 2048 && std::fabs(fr.x) < 1e6f && std::fabs(fr.y) < 1e6f;
    if (!keep) {
        PaintButtonFace(fr, lift, pressed, rounded, c);
        return;
    }
    const float params[] = {fr.x, fr.y, fr.w, fr.h, lift,  pressed ? 1.0f : 0.0f, rounded ? 1.0f : 0.0f,
                            c.r,  c.g,  c.b,  c.a,  scale_};
    std::string& key = faceKey_;  // kept: a look-up makes no string
    key.assign(reinterpret_cast<const char*>(params), sizeof(params));
    const uint64_t frame = batch_.frame();
    auto found = faces_.find(key);
    if (found == faces_.end()) {
        // Painted only once it has stood still for a frame: a button in motion changes every frame.
        faces_[key].lastUsed = frame;
        PaintButtonFace(fr, lift, pressed, rounded, c);
        return;
    }
    CachedFace& f = found->second;
    if (!f.painted) {
        if (f.lastUsed + 1 != frame) {
            f.lastUsed = frame;
            PaintButtonFace(fr, lift, pressed, rounded, c);
            return;
        }
        f.painted = true;
        // The picture covers the pixels the face touches; it is painted at the face's own
        // coordinates, moved onto the picture by the viewport, so every edge falls on the same
        // pixel as when painted straight onto the screen.
        const int ix = static_cast<int>(std::floor(fr.x)), iy = static_cast<int>(std::floor(fr.y));
        f.x = ix;
        f.y = iy;
        f.w = static_cast<int>(std::ceil(fr.x + fr.w)) - ix + 1;
        f.h = static_cast<int>(std::ceil(fr.y + fr.h)) - iy + 1;
        SDL_Renderer* r = batch_.renderer();
        batch_.Flush();
        f.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, f.w, f.h);
        SDL_Texture* screen = SDL_GetRenderTarget(r);
        if (f.texture && SDL_SetRenderTarget(r, f.texture) == 0) {
            SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
            batch_.calls().Clear();
            SDL_Rect view{-ix, -iy, ix + f.w, iy + f.h};
            SDL_RenderSetViewport(r, &view);
            SDL_Rect clip{ix, iy, f.w, f.h};
            SDL_RenderSetClipRect(r, &clip);
            PaintButtonFace(fr, lift, pressed, rounded, c);
            batch_.Flush();
            SDL_RenderSetClipRect(r, nullptr);
            SDL_RenderSetViewport(r, nullptr);
            SDL_SetRenderTarget(r, screen);
            SDL_SetTextureBlendMode(f.texture, SDL_BLENDMODE_BLEND);
        } else if (f.texture) {
            SDL_DestroyTexture(f.texture);
            f.texture = nullptr;
        }
    }
    f.lastUsed = frame;
    if (!f.texture) {
        PaintButtonFace(fr, lift, pressed, rounded, c);
        return;
    }
    batch_.Flush();
    SDL_Rect dst{f.x, f.y, f.w, f.h};
    batch_.calls().Copy(f.texture, nullptr, &dst);
}

void CanvasPainter::ForgetUnusedFaces() {
    const uint64_t frame = batch_.frame();
    if (frame == sweptAt_) return;
    sweptAt_ = frame;
    const uint64_t keep = faces_.size() > 64 ? 1 : 30;
    for (auto it = faces_.begin(); it != faces_.end();) {
        if (frame - it->second.lastUsed > keep) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = faces_.erase(it);
        } else {
            ++it;
        }
    }
}

void CanvasPainter::Draw(const engine::Canvas& canvas, engine::Vec2 screen) {
    ForgetUnusedFaces();
    canvas_ = &canvas;
    screen_ = screen;
    scale_ = canvas.ScaleFactor(screen);
    Walk(canvas.gameObject(), 1.0f);
    batch_.Flush();
}

void CanvasPainter::Walk(const GameObject& o, float alpha) {
    o.FindComponent<engine::FadeGroup>([&](const engine::FadeGroup& g) {
        if (g.enabled()) alpha *= engine::Clamp01(g.alpha);
        return false;
    });
    if (alpha <= 0.002f) return;  // a faded-out panel and everything in it
    if (auto* rt = o.GetComponent<engine::RectTransform>()) DrawElement(o, *rt, alpha);
    for (GameObject* child : o.transform.children()) {
        if (!child->activeSelf()) continue;
        if (child->GetComponent<engine::Canvas>()) continue;  // drawn as a canvas of its own
        Walk(*child, alpha);
    }
}

void CanvasPainter::DrawElement(const GameObject& o, const engine::RectTransform& rt, float alpha) {
    SDL_FRect r = ToScreen(rt.RectInCanvas());
    if (!(r.w > 0.5f) || !(r.h > 0.5f)) {
        if (!o.GetComponent<engine::Text>()) return;
    }
    const auto* button = o.GetComponent<engine::Button>();
    const auto* slider = o.GetComponent<engine::Slider>();
    const auto* toggle = o.GetComponent<engine::Toggle>();
    const engine::Selectable* selectable = button   ? static_cast<const engine::Selectable*>(button)
                                           : slider ? static_cast<const engine::Selectable*>(slider)
                                                    : static_cast<const engine::Selectable*>(toggle);
    if (selectable && !selectable->enabled()) selectable = nullptr;

    // A slider the player drags is a fingertip tall: a slim track across the middle of its
    // rectangle, end to end, so the handle (as tall as the rectangle) sits under the finger that
    // drags it. Its own image is that track's groove.
    const bool dragged = slider && slider->enabled() && slider->interactable;
    const float grooveHeight = std::max(2.0f, r.h * 0.22f);
    const SDL_FRect groove{r.x, r.y + (r.h - grooveHeight) * 0.5f, r.w, grooveHeight};

    if (auto* img = o.GetComponent<engine::Image>(); img && img->enabled()) {
        // A bar given colours of its own is drawn in exactly those: they were chosen for contrast.
        const bool ownColours = slider && slider->fillColor;
        Color c = WithAlpha(ownColours ? img->color : StateTint(img->color, selectable), alpha);
        SDL_FRect fr = dragged ? groove : r;
        float fill = engine::Clamp01(img->fillAmount);
        fr.w *= fill;
        using Shape = engine::Image::Shape;
        if (button && img->shape != Shape::Icon && c.a > 0.01f) {
            float lift = std::clamp(r.h * 0.06f, 2.0f, 9.0f * scale_ + 1);
            ButtonFace(fr, lift, button->pressed, img->shape != Shape::Rect, c);
        } else if (c.a > 0.003f) {
            switch (img->shape) {
                case Shape::Rect:
                    batch_.Rect(fr, ToSdl(c));
                    break;
                case Shape::RoundedRect:
                    batch_.RoundedRect(fr, CornerRadius(fr, scale_), ToSdl(c));
                    break;
                case Shape::Circle:
                    batch_.Ellipse(fr, ToSdl(c), 40);
                    break;
                case Shape::Ring:
                    batch_.Ring(fr, std::max(2.0f, std::min(fr.w, fr.h) * 0.12f), ToSdl(c), 48);
                    break;
                case Shape::Icon:
                    batch_.Flush();
                    icons_.Draw(img->sprite, fr, c);
                    break;
            }
        }
    }

    if (slider && slider->enabled()) {
        float t = slider->normalizedValue();
        float inset = std::max(1.0f, r.h * 0.16f);
        SDL_FRect track{r.x + inset, r.y + inset, r.w - 2 * inset, r.h - 2 * inset};
        if (dragged) track = groove;
        Color fill =
            WithAlpha(slider->fillColor ? *slider->fillColor : StateTint(SliderFill(*slider), slider), alpha);
        if (track.w > 0 && track.h > 0 && t > 0) {
            SDL_FRect f{track.x, track.y, track.w * t, track.h};
            batch_.RoundedRect(f, std::min(f.h * 0.5f, f.w * 0.5f), ToSdl(fill));
        }
        if (slider->outlineColor.a > 0.003f) {
            // A line around the whole bar, so its end reads without telling colours apart.
            float w = std::max(2.0f, r.h * 0.1f);
            SDL_Color line = ToSdl(WithAlpha(slider->outlineColor, alpha));
            batch_.Rect({r.x, r.y, r.w, w}, line);
            batch_.Rect({r.x, r.y + r.h - w, r.w, w}, line);
            batch_.Rect({r.x, r.y + w, w, r.h - 2 * w}, line);
            batch_.Rect({r.x + r.w - w, r.y + w, w, r.h - 2 * w}, line);
        }
        if (slider->interactable) {
            // Whole-number sliders with few steps show their stops.
            float range = slider->maxValue - slider->minValue;
            if (slider->wholeNumbers && range >= 1 && range <= 12) {
                int steps = static_cast<int>(std::lround(range));
                for (int i = 0; i <= steps; ++i) {
                    float x = track.x + track.w * static_cast<float>(i) / static_cast<float>(steps);
                    batch_.Rect({x - 1.5f, track.y + track.h + 3, 3, std::max(3.0f, r.h * 0.12f)},
                                ToSdl({1, 1, 1, 0.5f * alpha}));
                }
            }
            float d = std::max(r.h, 12.0f);
            float cx = track.x + track.w * t;
            SDL_FRect knob{cx - d * 0.5f, r.y + r.h * 0.5f - d * 0.5f, d, d};
            SDL_FRect shadow = knob;
            shadow.y += d * 0.08f;
            batch_.Ellipse(shadow, ToSdl({0, 0, 0, 0.35f * alpha}), 28);
            Color knobColor = slider->pressed ? Color{0.82f, 0.88f, 1.0f, 1} : Color{0.97f, 0.98f, 1.0f, 1};
            batch_.Ellipse(knob, ToSdl(WithAlpha(StateTint(knobColor, slider), alpha)), 28);
            batch_.Ring(knob, std::max(1.5f, d * 0.1f), ToSdl(WithAlpha(fill, 1)), 28);
        }
    }

    if (toggle && toggle->enabled()) {
        SDL_FRect box = ToScreen(engine::ui::ToggleBox(rt.RectInCanvas()));
        float side = box.h;
        batch_.RoundedRect(box, side * 0.18f,
                           ToSdl(WithAlpha(StateTint({0.95f, 0.96f, 1.0f, 1}, toggle), alpha)));
        if (toggle->isOn()) {
            SDL_Color green = ToSdl(WithAlpha({0.2f, 0.7f, 0.3f, 1}, alpha));
            batch_.Line({box.x + side * 0.18f, box.y + side * 0.52f},
                        {box.x + side * 0.42f, box.y + side * 0.76f}, side * 0.16f, green);
            batch_.Line({box.x + side * 0.38f, box.y + side * 0.76f},
                        {box.x + side * 0.84f, box.y + side * 0.24f}, side * 0.16f, green);
        }
    }

    if (auto* text = o.GetComponent<engine::Text>(); text && text->enabled() && !text->text.empty()) {
        float px = text->fontSize * std::fabs(rt.RectInCanvas().scale.y) * scale_;
        if (px >= 2 && r.w > 1) {
            batch_.Flush();
            // A label on a button rides on its face: centred on the raised face, sinking with it
            // while pressed, dimmed with it while the button cannot be used.
            SDL_FRect box = r;
            Color tint = text->color;
            const engine::Button* owner = button;
            const GameObject* ownerObject = &o;
            for (const GameObject* p = o.transform.parent(); !owner && p; p = p->transform.parent()) {
                if (p->GetComponent<engine::Canvas>()) break;
                if (auto* b = p->GetComponent<engine::Button>(); b && b->enabled()) {
                    owner = b;
                    ownerObject = p;
                }
            }
            if (owner) {
                float h = r.h;
                if (auto* ort = ownerObject->GetComponent<engine::RectTransform>())
                    h = ToScreen(ort->RectInCanvas()).h;
                float lift = std::clamp(h * 0.06f, 2.0f, 9.0f * scale_ + 1);
                box.y += owner->pressed ? lift * 0.5f : -lift * 0.5f;
                if (!owner->IsInteractable()) tint.a *= 0.6f;
            } else if (selectable && !selectable->IsInteractable()) {
                tint.a *= 0.6f;
            }
            const auto& layout = text_.LayoutText(text->text, text->richText, text->bold, px, box.w, box.h,
                                                  canvas_->minFontSize * scale_);
            text_.Draw(layout, box, text->align, tint, alpha);
        }
    }
}

}  // namespace app
