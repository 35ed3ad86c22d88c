// The frame loop's UI steps: the canvases take the screen's shape, then the event system's pass.
#pragma once

#include "engine/math.h"
#include "engine/ui.h"

namespace engine {
class Engine;
class Scene;
namespace ui {

// Lays every screen-space canvas of the scene out for a screen size.
void FitCanvases(const Scene& scene, Vec2 screenSize);
// The event system's pass: the back key, pointer over UI, presses, clicks, slider drags. The
// engine runs it in every frame, before the frame hooks.
void ProcessPointer(Engine& engine, Scene& scene);

}  // namespace ui
}  // namespace engine
