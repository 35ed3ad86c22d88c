/*
 * Builds UI widgets by adding child objects and components, then returns the part a caller is
 * likely to adjust. Nearly every widget starts from Element, which gives it a rectangle; Panel
 * adds a coloured image to that, and buttons, sliders and toggles use a Panel as their face.
 * Canvas creates the layer objects up front, and LayerOf later finds them again by name. Child
 * names therefore act as keys: the layer names and "Caption" must match between the code that
 * creates them and the code that looks them up.
 */
#include "content/UiKit.h"

#include <algorithm>

#include "content/SafeArea.h"
#include "game/effects/ButtonBounce.h"

namespace content::ui {

using engine::Image;
using engine::RectTransform;

// Canvas names the layer objects with these strings and LayerOf searches for them, so each layer
// needs its own distinct name. A layer added to the enum needs a case here and an entry in
// kLayers; otherwise it gets the shared fallback name or no object at all.
const char* LayerName(Layer layer) {
    switch (layer) {
        case Layer::Hud:
            return "LayerHud";
        case Layer::DamageFlash:
            return "LayerDamageFlash";
        case Layer::WaveBanner:
            return "LayerWaveBanner";
        case Layer::Menus:
            return "LayerMenus";
        case Layer::GateOffer:
            return "LayerGateOffer";
        case Layer::Screens:
            return "LayerScreens";
        case Layer::Confirm:
            return "LayerConfirm";
    }
    return "Layer";
}

GameObject& Canvas(engine::Scene& s, std::string name, int sortingOrder) {
    GameObject& c = s.CreateObject(std::move(name));
    auto& canvas = c.AddComponent<engine::Canvas>();
    canvas.sortingOrder = sortingOrder;
    canvas.minFontSize = kMinText;
    auto& rt = c.AddComponent<RectTransform>();
    rt.size = canvas.referenceResolution;
    // Made first and in order, so the layers are drawn from the bottom up whatever is built later.
    for (Layer layer : kLayers) {
        GameObject& o = Stretch(c, LayerName(layer));
        // Everything but the flash over the world keeps clear of the status and gesture bars.
        if (layer != Layer::DamageFlash) o.AddComponent<SafeAreaLayer>();
    }
    return c;
}

GameObject& LayerOf(GameObject& canvas, Layer layer) {
    if (GameObject* o = canvas.transform.Find(LayerName(layer))) return *o;
    // A canvas made without its layers: everything stays in building order.
    return canvas;
}

// Leaves an object without a RectTransform unchanged, and returns the same object so that calls
// can be nested.
GameObject& Anchor(GameObject& o, Vec2 anchor) {
    if (auto* rt = o.GetComponent<RectTransform>()) rt->anchor = anchor;
    return o;
}

GameObject& Element(GameObject& parent, std::string name, Vec2 pos, Vec2 size) {
    GameObject& o = parent.AddChild(std::move(name));
    auto& rt = o.AddComponent<RectTransform>();
    rt.size = size;
    rt.SetAnchoredPosition(pos);
    return o;
}

GameObject& Stretch(GameObject& parent, std::string name) {
    GameObject& o = parent.AddChild(std::move(name));
    o.AddComponent<RectTransform>().stretch = true;
    return o;
}

GameObject& Panel(GameObject& parent, std::string name, Vec2 pos, Vec2 size, Color color,
                  Image::Shape shape) {
    GameObject& o = Element(parent, std::move(name), pos, size);
    auto& img = o.AddComponent<Image>();
    img.color = color;
    img.shape = shape;
    return o;
}

engine::Text& Label(GameObject& parent, std::string name, std::string text, Vec2 pos, Vec2 size,
                    float fontSize, Color color, engine::Text::Align align) {
    GameObject& o = Element(parent, std::move(name), pos, size);
    auto& t = o.AddComponent<engine::Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.color = color;
    t.align = align;
    return t;
}

engine::Button& Button(GameObject& parent, std::string name, std::string caption, Vec2 pos, Vec2 size,
                       Color color, float fontSize) {
    GameObject& o = Panel(parent, std::move(name), pos, size, color, Image::Shape::RoundedRect);
    auto& b = o.AddComponent<engine::Button>();
    o.AddComponent<ButtonBounce>();
    // With an empty caption no child is made, and CaptionOf then returns null for this button.
    if (!caption.empty()) {
        // Padded in from the face's edges, so a long caption never touches them.
        const Vec2 room{std::max(size.x - 2 * kPad, size.x * 0.5f),
                        std::max(size.y - 2 * kDp * 2, size.y * 0.5f)};
        // For a 260 x 144 button the room is 236 x 132: 12 units off each side, 6 off top and
        // bottom. On a tiny face the padding gives way to half the size, so a width of 40 leaves
        // 20 rather than 16.
        auto& t = Label(o, "Caption", std::move(caption), {0, 0}, room, fontSize, palette::Text);
        t.bold = true;
    }
    return b;
}

engine::Slider& Slider(GameObject& parent, std::string name, Vec2 pos, Vec2 size, float min, float max,
                       bool wholeNumbers, float value) {
    GameObject& o = Panel(parent, std::move(name), pos, size, palette::PanelLight, Image::Shape::RoundedRect);
    auto& s = o.AddComponent<engine::Slider>();
    s.minValue = min;
    s.maxValue = max;
    s.wholeNumbers = wholeNumbers;
    // Set after the limits and the whole-number flag, so these are already in place when the value
    // arrives.
    s.SetValueWithoutNotify(value);
    return s;
}

engine::Toggle& Toggle(GameObject& parent, std::string name, std::string caption, Vec2 pos, Vec2 size,
                       bool on) {
    GameObject& o = Panel(parent, std::move(name), pos, size, palette::PanelLight, Image::Shape::RoundedRect);
    auto& t = o.AddComponent<engine::Toggle>();
    t.SetIsOnWithoutNotify(on);
    // Keeps a square as wide as the toggle is high free at the left end. At 600 x 144 the caption
    // is 456 wide and centred 72 to the right, so it spans -156 to 300.
    if (!caption.empty())
        Label(o, "Caption", std::move(caption), {size.y * 0.5f, 0}, {size.x - size.y, size.y}, 40,
              palette::Text, engine::Text::Align::Left);
    return t;
}

engine::FadeGroup& Fade(GameObject& o, float alpha) {
    auto& f = o.AddComponent<engine::FadeGroup>();
    f.alpha = alpha;
    return f;
}

// The veil is a child of the panel, so it is offset by minus pos to cancel the panel's own shift:
// with pos {0, 200} it sits at {0, -200}, back on the parent's centre. Moving the returned object
// later moves the veil with it.
GameObject& ModalPanel(GameObject& parent, std::string name, Vec2 pos, Vec2 size, Color color) {
    GameObject& o = Element(parent, std::move(name), pos, size);
    // Far larger than any screen, so it covers every aspect the canvas is stretched to.
    auto& veil = Panel(o, "Veil", {-pos.x, -pos.y}, {6000, 6000}, {0, 0, 0, 0.45f}, Image::Shape::Rect);
    // Panel leaves this flag alone, so it is set here explicitly: the veil has to take taps as
    // well as dim the view.
    veil.GetComponent<Image>()->raycastTarget = true;
    Panel(o, "Card", {0, 0}, size, color);
    return o;
}

// The action is kept in the component, so whatever it captures by reference must live as long as
// it can be called.
engine::BackAction& OnBack(GameObject& o, std::function<void()> action) {
    auto& back = o.AddComponent<engine::BackAction>();
    back.onBack = std::move(action);
    return back;
}

// The pointer is null for a button built without a caption, so check it before changing the text.
engine::Text* CaptionOf(engine::Button& b) {
    if (GameObject* c = b.gameObject().transform.Find("Caption")) return c->GetComponent<engine::Text>();
    return nullptr;
}

}  // namespace content::ui
