// The frame loop's UI steps: the canvases take the screen's shape, then the event system's pass.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/ui.h"

namespace engine {
class Engine;
class Scene;

// An element's placement in canvas units: where its pivot is, how much everything above it
// scales it, and its rectangle in its own units.
struct ElementFrame {
    Vec2 pivotPos{0, 0};
    Vec2 scale{1, 1};
    Vec2 size{0, 0};
    Vec2 pivot{0.5f, 0.5f};
};

// What the hit test keeps of one screen canvas's tree: the objects that can take the pointer and
// those above them, in drawing order. It holds the tree's shape alone (who is under whom, which
// components they have); positions, sizes, activity and the enabled and raycast flags are read
// afresh at every test. Made again when the canvas's topmost object counts a change of its tree's
// shape, or when a graphic that took no pointer starts to.
struct HitList {
    struct Entry {
        const GameObject* object;
        const RectTransform* rect;       // its first, as GetComponent finds it; nullptr without one
        uint32_t parent;                 // the entry above it (the first entry, the canvas's, has none)
        uint32_t end;                    // one past the last entry below it
        uint32_t graphics, graphicsEnd;  // its graphics that took the pointer, in `graphics`
        uint32_t fades, fadesEnd;        // its fade groups, in `fades`
    };
    const Canvas* canvas = nullptr;
    const GameObject* top = nullptr;  // the canvas's topmost object, with its number and revision
    uint64_t topId = 0;
    uint32_t topRevision = 0;
    std::vector<Entry> entries;
    std::vector<const Graphic*> graphics;
    std::vector<const FadeGroup*> fades;
    std::vector<const Graphic*> watched;    // the graphics of the tree that took no pointer
    std::vector<const GameObject*> hidden;  // the hidden children of listed objects, not walked
    std::vector<ElementFrame> frames;       // a test's frames, by entry
};

namespace ui {

// Lays every screen-space canvas of the scene out for a screen size; true when a canvas's fit
// changed.
bool FitCanvases(const Scene& scene, Vec2 screenSize);
// The event system's pass: the back key, pointer over UI, presses, clicks, slider drags. The
// engine runs it in every frame, before the frame hooks.
void ProcessPointer(Engine& engine, Scene& scene);

}  // namespace ui
}  // namespace engine
