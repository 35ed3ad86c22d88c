// Lays its children out top to bottom, as many as its height holds, one page at a time, with
// buttons to turn the pages: the objective screen's rows, each tall enough to take a fingertip.
// The list opens at, and after a claim moves on to, the first page with a row ready to claim.
// After a row goes the others hold still while the finger keeps tapping, so a quick run of taps
// cannot slide the next row under it and claim that one too.
#pragma once

#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace content {

class PagedList : public engine::Component {
  public:
    float spacing = 12;
    // A row whose child of this name is shown is ready: the page with the first one is shown first.
    std::string readyChild = "Claim";
    engine::Ref<engine::Button> previousButton;
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Text> pageLabel;  // "2 / 3"; empty with a single page

    // How long the rows stay put after a row went, counted afresh at each touch, in real seconds.
    static constexpr float kHoldSeconds = 0.6f;

    int page() const { return page_; }
    bool Holding() const;
    int PageCount() const { return pages_; }
    void NextPage();
    void PreviousPage();

    void OnStart() override { Arrange(); }
    void OnAfterFrame() override { Arrange(); }
    void Arrange();

  private:
    int page_ = 0;
    int pages_ = 1;
    int rows_ = -1;            // how many rows the last arrangement held
    uint64_t arrangedAt_ = 0;  // the frame of the last arrangement
    engine::RectTransform* own_ = nullptr;
    // What the last layout was made from: while the rows, their sizes, the list's height and the
    // page stay as they were, the rows already stand where a new layout would put them.
    // A row is known by its object's id: a row made after another went may take its address.
    struct RowShape {
        uint64_t row;
        engine::Vec2 size;
        bool stretch;
        float insetTop, insetBottom, scaleY;
        bool operator==(const RowShape&) const = default;
    };
    // The rows as the last arrangement found them, in order: valid while their ids match the
    // children's, as a row lives while it is a child and never loses its rectangle.
    struct Row {
        engine::GameObject* object;
        engine::RectTransform* rect;
        RowShape shape;
    };
    std::vector<Row> rowList_;
    // The top of the list's tree and its revision when the rows were last gone over.
    bool rowsSeen_ = false;
    engine::Ref<engine::GameObject> seenTop_;
    uint32_t seenRevision_ = 0;
    engine::Vec2 laidSize_{-1, -1};
    float laidSpacing_ = -1;
    int laidPage_ = -1;
    int perPage_ = 1;
    bool laidOut_ = false;   // the rows stand as the last layout put them
    double holdUntil_ = -1;  // real time until which the rows stay where they are
    bool settle_ = false;    // a row went while holding: move on once the hold ends
};

// Keeps an element as tall as its parent less `top` and `bottom` (in the parent's units), whatever
// the screen's shape: the objective screen runs from under the HUD to the foot of the screen.
class HeightSpan : public engine::Component {
  public:
    float top = 0;
    float bottom = 0;
    // At least this share of the parent's height is kept clear at the bottom.
    float bottomShare = 0;
    void OnStart() override { Apply(); }
    void OnAfterFrame() override { Apply(); }
    void Apply();

  private:
    engine::RectTransform* own_ = nullptr;
    // The parent's height, worked out as RectTransform::EffectiveSize does from the canvas and
    // rectangle (the first of each) of every object from the parent up to the top of the tree.
    // They are looked up again only when the tree changed shape (its top counts every object moved
    // and component joined); their sizes and insets are read afresh each time.
    float ParentHeight();
    struct Link {
        const engine::Canvas* canvas;
        const engine::RectTransform* rect;
    };
    std::vector<Link> chain_;
    bool chainKnown_ = false;
    engine::Ref<engine::GameObject> chainTop_;
    uint32_t chainRevision_ = 0;
};

// Whether `top`, the top of an object's tree when it read `revision` there, still is and the tree
// kept its shape, without walking up from the object: the object or anything above it moving
// counts as a change at the top it left, and the top itself going under a parent counts at it.
inline bool SameTree(const engine::Ref<engine::GameObject>& top, uint32_t revision) {
    const engine::GameObject* t = top.get();
    return t && t->treeRevision() == revision && !t->transform.parent();
}

// The top of the tree `o` is in.
inline engine::GameObject& TopOf(engine::GameObject& o) {
    engine::GameObject* top = &o;
    while (engine::GameObject* p = top->transform.parent()) top = p;
    return *top;
}

}  // namespace content
