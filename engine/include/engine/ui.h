// UI widgets on a screen-space canvas with a portrait reference resolution, and the event system
// that hit-tests the primary pointer against them. Canvas units: origin at the canvas centre, y up;
// screen pixels: origin bottom-left, y up. An element's position is its object's local position
// (x, y) from its anchor, a point of its parent element's rectangle (the centre unless set),
// scaled by the parents' local scales. A canvas keeps the reference width and grows taller on a
// screen taller than the reference, so elements anchored to its top or bottom ride the edges.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Canvas;
class Engine;
class Scene;

// An event whose listeners authored with the scene are kept apart from those added at run time, so
// "remove every handler added at run time" leaves the authored bindings in place.
template <class... Args>
class UIEvent {
  public:
    using Listener = std::function<void(Args...)>;
    UIEvent() = default;
    // A copy takes the listeners, not the invocations under way on the original.
    UIEvent(const UIEvent& other)
        : authored_(other.authored_), runtime_(other.runtime_), lastId_(other.lastId_) {}
    UIEvent& operator=(const UIEvent& other) {
        if (this != &other) {
            KeepListsForTheWalks();
            authored_ = other.authored_;
            runtime_ = other.runtime_;
            lastId_ = other.lastId_;
        }
        return *this;
    }
    void AddAuthoredListener(Listener l) {
        KeepListsForTheWalks();
        authored_.push_back(std::move(l));
    }
    int AddListener(Listener l) {
        KeepListsForTheWalks();
        runtime_.push_back({++lastId_, std::move(l)});
        return lastId_;
    }
    void RemoveListener(int id) {
        KeepListsForTheWalks();
        std::erase_if(runtime_, [id](const auto& e) { return e.first == id; });
    }
    void RemoveAllListeners() {  // run-time ones only
        KeepListsForTheWalks();
        runtime_.clear();
    }
    size_t AuthoredCount() const { return authored_.size(); }
    size_t RuntimeCount() const { return runtime_.size(); }
    // Authored listeners first, then run-time ones, each in the order added: those there when the
    // invocation began, all of them, whatever they add or remove meanwhile. Listeners added while
    // invoking wait for the next invocation.
    void Invoke(Args... args) const {
        // Most events have no listener (a health bar's value, set every frame of its easing).
        if (authored_.empty() && runtime_.empty()) return;
        // The walk goes over the lists' storage as it is now. A listener that changes the lists
        // makes the event go on with a copy, and this storage stays whole until every walk is done.
        const Listener* authored = authored_.data();
        const size_t authoredCount = authored_.size();
        const std::pair<int, Listener>* runtime = runtime_.data();
        const size_t runtimeCount = runtime_.size();
        Walking walking(*this);
        for (size_t i = 0; i < authoredCount; ++i) authored[i](args...);
        for (size_t i = 0; i < runtimeCount; ++i) runtime[i].second(args...);
    }

  private:
    // The lists take their room from the engine's block pool: a scene's build binds hundreds of
    // buttons, most of them to a single listener.
    using Authored = std::vector<Listener, detail::ListAllocator<Listener>>;
    using Runtime = std::vector<std::pair<int, Listener>, detail::ListAllocator<std::pair<int, Listener>>>;
    struct Lists {
        Authored authored;
        Runtime runtime;
    };
    struct Walking {
        explicit Walking(const UIEvent& e) : event(e) { ++event.walks_; }
        ~Walking() {
            if (--event.walks_ == 0) event.walked_.clear();
        }
        Walking(const Walking&) = delete;
        Walking& operator=(const Walking&) = delete;
        const UIEvent& event;
    };
    // Called before every change: while an invocation walks the lists, their storage moves aside
    // (a moved vector keeps its elements where they are) and the event goes on with a copy.
    void KeepListsForTheWalks() {
        if (walks_ == 0) return;
        Lists copy{authored_, runtime_};
        walked_.push_back({std::move(authored_), std::move(runtime_)});
        authored_ = std::move(copy.authored);
        runtime_ = std::move(copy.runtime);
    }

    Authored authored_;
    Runtime runtime_;
    int lastId_ = 0;
    mutable int walks_ = 0;              // invocations under way
    mutable std::vector<Lists> walked_;  // storage they walk that the lists have left
};

class RectTransform final : public Component {
  public:
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    // The point of the parent's rectangle the position counts from: (0.5, 0.5) its centre,
    // (0.5, 1) the middle of its top edge, (0.5, 0) the middle of its bottom edge.
    Vec2 anchor{0.5f, 0.5f};
    bool stretch = false;  // fill the parent's rectangle (size and anchor ignored)
    // A stretched rectangle stops this far (in the parent's units) short of the parent's top and
    // bottom edges.
    float insetTop = 0, insetBottom = 0;

    Vec2 anchoredPosition() const { return {transform().localPosition.x, transform().localPosition.y}; }
    void SetAnchoredPosition(Vec2 p) {
        transform().localPosition.x = p.x;
        transform().localPosition.y = p.y;
    }
    // The rectangle's size in its own units (the parent's when stretched).
    Vec2 EffectiveSize() const;

    struct CanvasRect {
        Vec2 min, max;  // canvas units
        Vec2 pivotPos;  // the pivot in canvas units
        Vec2 scale;     // accumulated local scale
        bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    };
    CanvasRect RectInCanvas() const;
    // Converts a screen point into this rectangle's local point (relative to its pivot, in its own
    // units), for a screen-space canvas without a camera. False without a canvas.
    bool ScreenPointToLocalPoint(Vec2 screenPoint, Vec2& localPoint) const;
    // The same for a given screen size in pixels (the one above uses the engine's screenSize).
    bool ScreenPointToLocalPoint(Vec2 screenPoint, Vec2 screenSize, Vec2& localPoint) const;
    Canvas* canvas() const;
};

class Canvas final : public Component {
  public:
    Vec2 referenceResolution{1080, 1920};
    // The tallest shape the canvas takes, as height over width. On a screen taller than the
    // reference the canvas keeps the reference width and takes the screen's shape up to this;
    // a screen taller still, or wider than the reference, shows the layout with bars.
    float maxAspect = 21.0f / 9.0f;
    bool worldSpace = false;  // world-space canvases (health bars) are drawn in 3D and not hit-tested
    // The smallest a label of this canvas is drawn, in canvas units: a text too long for its box
    // shrinks to fit, but never below this (0: the front end's own floor).
    float minFontSize = 0;
    int sortingOrder = 0;

    // The canvas's size in canvas units on a screen of that many pixels.
    Vec2 SizeFor(Vec2 screen) const;
    // Lays the canvas out for a screen: the engine does so every frame for its own screen, the
    // hit test and the front end's painter for the screen they work on. True when the fit changed
    // (the screen, the reference or the tallest shape is another than at the last fit, or there
    // was none).
    bool FitTo(Vec2 screen) {
        const bool same = fitted_ && fittedScreen_ == screen && fittedReference_ == referenceResolution &&
                          fittedMaxAspect_ == maxAspect;
        if (same) return false;
        fittedScreen_ = screen;
        fittedReference_ = referenceResolution;
        fittedMaxAspect_ = maxAspect;
        fittedSize_ = SizeFor(screen);
        fitted_ = true;
        return true;
    }
    // The size of the last fit (for the reference and tallest shape as they are now); the
    // reference resolution before any.
    Vec2 size() const {
        if (!fitted_) return referenceResolution;
        if (fittedReference_ == referenceResolution && fittedMaxAspect_ == maxAspect) return fittedSize_;
        return SizeFor(fittedScreen_);
    }

    // Canvas units to pixels: the canvas fitted into the screen, centred.
    float ScaleFactor(Vec2 screen) const;
    Vec2 ScreenToCanvas(Vec2 screenPoint, Vec2 screen) const;
    Vec2 CanvasToScreen(Vec2 canvasPoint, Vec2 screen) const;

  private:
    Vec2 fittedScreen_{0, 0};
    Vec2 fittedReference_{0, 0};
    float fittedMaxAspect_ = 0;
    Vec2 fittedSize_{0, 0};  // SizeFor(fittedScreen_) with the fitted reference and tallest shape
    bool fitted_ = false;
};

// Something drawn on a canvas. Raycast targets take part in the pointer hit test.
class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;
};

class Image final : public Graphic {
  public:
    enum class Shape { Rect, RoundedRect, Circle, Ring, Icon };
    Shape shape = Shape::Rect;
    std::string sprite;    // names an icon the front end draws (enemy kinds, symbols)
    float fillAmount = 1;  // horizontal fill for bars
};

class Text final : public Graphic {
  public:
    enum class Align { Left, Center, Right };
    std::string text;
    float fontSize = 40;  // canvas units
    Align align = Align::Center;
    bool bold = false;
    bool richText = true;
    Text() { raycastTarget = false; }
};

// Text placed in the 3D world (rising damage and boost texts), facing the camera.
class WorldText final : public Component {
  public:
    std::string text;
    Color color = Color::White();
    float fontSize = 0.5f;  // world units
};

// Fades a subtree and decides whether it takes input.
class FadeGroup final : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class Selectable : public Component {
  public:
    bool interactable = true;
    // Interactable itself and through every fade group above it.
    bool IsInteractable() const;
    bool pressed = false;  // the pointer went down on it and is still held (drawn pressed)
};

class Button final : public Selectable {
  public:
    UIEvent<> onClick;
    // A click as the event system makes it (tests and the autoplayer use it too). Ignored when
    // not interactable or not active.
    void Click();
};

class Slider final : public Selectable {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UIEvent<float> onValueChanged;
    // How a bar that only shows a value is drawn: its fill (none: the front end's own colour) and
    // a line around it (transparent: none).
    std::optional<Color> fillColor;
    Color outlineColor{0, 0, 0, 0};

    float value() const { return value_; }
    // Clamps (and rounds half to even with wholeNumbers); notifies when the value changed.
    void SetValue(float v);
    // The same without notifying.
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }
    // Re-applies the limits to the value (after changing min, max or wholeNumbers) without notifying.
    void Refresh() { SetValueWithoutNotify(value_); }

  private:
    float Constrain(float v) const;
    float value_ = 0;
};

class Toggle final : public Selectable {
  public:
    UIEvent<bool> onValueChanged;
    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    void Click() {
        if (IsInteractable() && gameObject().activeInHierarchy()) SetIsOn(!isOn_);
    }

  private:
    bool isOn_ = false;
};

// What the back key (Escape on desktop) does while this object is shown. Of all the shown ones, the
// one drawn on top acts, so the back key closes the topmost open panel; one placed low (on the HUD
// or a screen's main menu) acts when nothing above it is open.
class BackAction final : public Component {
  public:
    std::function<void()> onBack;
};

namespace ui {

// The back action the back key reaches: the last shown, enabled one in drawing order, or nullptr.
BackAction* TopmostBackAction(const Scene& scene);
// Alpha of the object through every fade group above it (1 without any).
float EffectiveAlpha(const GameObject& o);
// Every screen-space canvas of the scene, in drawing order (sorting order, then creation).
std::vector<Canvas*> ScreenCanvases(const Scene& scene);
// The same into a list of the caller's (a pass that runs every frame keeps its own).
void ScreenCanvases(const Scene& scene, std::vector<Canvas*>& out);
// The topmost raycast target under a screen point, or nullptr. The canvases are laid out for
// that screen first.
GameObject* HitTest(const Scene& scene, Vec2 screenPoint, Vec2 screenSize);
// The same for several points in one walk of the canvases: hits[i] is the topmost raycast target
// under screenPoints[i], or nullptr.
void HitTest(const Scene& scene, std::span<const Vec2> screenPoints, Vec2 screenSize,
             std::span<GameObject*> hits);
// A toggle's check box within its row: a square at the row's left end, nearly the row's height
// (the rest of the row is its caption). The front end draws the box there.
RectTransform::CanvasRect ToggleBox(const RectTransform::CanvasRect& row);
// What a finger sees of a control, in canvas units: a toggle's check box, a button's face with
// its base, a slider's track with its handle (as tall as the slider).
RectTransform::CanvasRect VisibleRect(const GameObject& control);

// Rich-text colour tags: <color=#RRGGBB>, <color=#RRGGBBAA> or <color=name> ... </color>, nested,
// and <b> ... </b>. Unknown or broken tags, and closing tags with nothing open, stay literal text;
// a tag left open runs to the end of the text.
struct TextRun {
    std::string text;
    std::optional<Color> color;
    bool bold = false;
};
std::vector<TextRun> ParseRichText(std::string_view text);
std::string StripRichText(std::string_view text);
// A colour tag's value: one of the names red, green, blue, yellow, white, black, orange, purple,
// grey (gray), cyan, magenta, or #RRGGBB / #RRGGBBAA. nullopt for anything else.
std::optional<Color> ParseColorName(std::string_view name);

}  // namespace ui
}  // namespace engine
