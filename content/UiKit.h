// Small builders for the run screen's and start screen's widgets, so scene code reads as layout.
// Canvas units: 1080 across, 1920 up on a 16:9 portrait phone and up to 2520 on a 21:9 one, origin
// at the centre, y up.
#pragma once

#include <functional>
#include <string>

#include "engine/scene.h"
#include "engine/ui.h"

namespace content::ui {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace palette {
inline constexpr Color Panel{0.08f, 0.09f, 0.14f, 0.92f};
inline constexpr Color PanelLight{0.16f, 0.18f, 0.26f, 0.95f};
inline constexpr Color Button{0.22f, 0.42f, 0.78f, 1};
inline constexpr Color ButtonGold{0.85f, 0.62f, 0.15f, 1};
inline constexpr Color ButtonRed{0.75f, 0.2f, 0.2f, 1};
inline constexpr Color ButtonGreen{0.2f, 0.62f, 0.3f, 1};
inline constexpr Color ButtonGrey{0.35f, 0.36f, 0.4f, 1};
inline constexpr Color Text{0.96f, 0.96f, 0.98f, 1};
inline constexpr Color TextDim{0.75f, 0.78f, 0.85f, 1};
inline constexpr Color Gold{1.0f, 0.84f, 0.3f, 1};
}  // namespace palette

// The layers of a screen canvas, from the bottom up. Health bars and hit texts stand in the world
// and are drawn with it, under all of these. A panel is drawn, and takes taps, above everything in
// the layers below its own, whatever order the screen was built in.
enum class Layer {
    DamageFlash,  // the red tint of a hit: over the world only, never over the HUD and buttons
    Hud,          // the HUD and the bar of menu buttons along the bottom
    WaveBanner,   // the wave number between waves
    GateOffer,    // "A gate has opened!": an offer never covers a panel the player opened
    Menus,        // shop, summons, bestiary, goals, settings, pause, ...
    Screens,      // the death screen, the resurrection menus and the end of a gate run
    Confirm,      // "Are you sure?"
};
inline constexpr Layer kLayers[] = {Layer::DamageFlash, Layer::Hud,     Layer::WaveBanner, Layer::GateOffer,
                                    Layer::Menus,       Layer::Screens, Layer::Confirm};
const char* LayerName(Layer layer);

// Sizes in canvas units. The canvas spans a 360-dp-wide phone, three units to a dp.
inline constexpr float kDp = 3;
// The least a fingertip hits for sure: every button, toggle and slider is at least this wide and tall.
inline constexpr float kTap = 48 * kDp;
// Between neighbouring buttons, and from a panel's edge to what is in it.
inline constexpr float kGap = 8 * kDp;
// From the screen's sides and bottom to the nearest button, clear of a phone's rounded corners.
inline constexpr float kEdge = 12 * kDp;
// The smallest text on a screen, 12 sp: labels are written at least this size and never shrunk
// below it.
inline constexpr float kMinText = 12 * kDp;
// Between a button's edge and its caption.
inline constexpr float kPad = 4 * kDp;

// Lays an element out from a point of its parent's rectangle: (0.5, 1) the middle of the top edge,
// (0.5, 0) the middle of the bottom edge. A layer fills the canvas, so its top edge is the screen's.
GameObject& Anchor(GameObject& o, Vec2 anchor);
inline constexpr Vec2 kTop{0.5f, 1};
inline constexpr Vec2 kBottom{0.5f, 0};

// A screen canvas with its layers in place.
GameObject& Canvas(engine::Scene& s, std::string name = "Canvas", int sortingOrder = 0);
// The object of a canvas's layer: everything of that layer goes under it. It fills the canvas, so
// positions under it are canvas positions.
GameObject& LayerOf(GameObject& canvas, Layer layer);
// An element with a rectangle (no graphic).
GameObject& Element(GameObject& parent, std::string name, Vec2 pos, Vec2 size);
// A full-size element that fills its parent.
GameObject& Stretch(GameObject& parent, std::string name);
GameObject& Panel(GameObject& parent, std::string name, Vec2 pos, Vec2 size, Color color = palette::Panel,
                  engine::Image::Shape shape = engine::Image::Shape::RoundedRect);
engine::Text& Label(GameObject& parent, std::string name, std::string text, Vec2 pos, Vec2 size,
                    float fontSize = 44, Color color = palette::Text,
                    engine::Text::Align align = engine::Text::Align::Center);
engine::Button& Button(GameObject& parent, std::string name, std::string caption, Vec2 pos, Vec2 size,
                       Color color = palette::Button, float fontSize = 42);
engine::Slider& Slider(GameObject& parent, std::string name, Vec2 pos, Vec2 size, float min, float max,
                       bool wholeNumbers, float value);
engine::Toggle& Toggle(GameObject& parent, std::string name, std::string caption, Vec2 pos, Vec2 size,
                       bool on);
engine::FadeGroup& Fade(GameObject& o, float alpha = 1);
// A panel that holds the player until it is dealt with: a dimming veil over the whole screen
// catches every tap that misses the panel, so nothing drawn below it can be reached. The panel's
// background is its first child after the veil, "Card"; its contents go after that.
GameObject& ModalPanel(GameObject& parent, std::string name, Vec2 pos, Vec2 size,
                       Color color = palette::Panel);
// What the back key does while `o` is the topmost shown panel that answers it.
engine::BackAction& OnBack(GameObject& o, std::function<void()> action);
// The caption label a Button() made.
engine::Text* CaptionOf(engine::Button& b);

}  // namespace content::ui
