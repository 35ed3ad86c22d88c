// The main camera as the renderer sees it: world points into view space (x right, y up, z the
// depth in front of the lens) and onto the screen's world viewport in pixels (y down, as SDL
// draws), with polygons cut at the near plane so nothing behind the lens is projected.
#pragma once

#include "engine/math.h"

namespace app {

struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
};

class CameraView {
  public:
    CameraView(engine::Vec3 position, engine::Quat rotation, float fovDeg, float nearPlane, float farPlane,
               PixelRect viewport);

    engine::Vec3 ToView(engine::Vec3 world) const { return inverse_.Rotate(world - position_); }
    // A world-space direction in view space.
    engine::Vec3 ToViewDir(engine::Vec3 world) const { return inverse_.Rotate(world); }
    // A view-space point at or beyond the near plane to viewport pixels.
    engine::Vec2 ToScreen(engine::Vec3 view) const;
    // The world-space direction of the ray through a viewport pixel (not normalised).
    engine::Vec3 RayThrough(float sx, float sy) const;
    // How many pixels one world unit spans at a depth.
    float PixelsPerUnit(float depth) const;
    // Screen y of the ground's horizon (may lie outside the viewport, above when looking down).
    float HorizonY() const;

    const engine::Vec3& position() const { return position_; }
    const engine::Quat& rotation() const { return rotation_; }
    engine::Vec3 forward() const { return rotation_.Rotate(engine::Vec3::Forward()); }
    float nearPlane() const { return near_; }
    float farPlane() const { return far_; }
    const PixelRect& viewport() const { return viewport_; }

  private:
    engine::Vec3 position_;
    engine::Quat rotation_;
    engine::Quat inverse_;
    float tanHalf_;
    float aspect_;
    float near_, far_;
    PixelRect viewport_;
};

// The vertical field of view that shows a camera framed for `authoredShape` (width, height) on a
// viewport of another shape: a taller viewport keeps the side-to-side view and sees more above
// and below; a wider one keeps the authored vertical view.
float FittedFieldOfView(float fovDeg, PixelRect viewport, engine::Vec2 authoredShape);

// Cuts a convex view-space polygon to the part in front of the near plane (z >= nearZ). `out`
// needs room for n + 1 points. Returns the number of points left (0 when all of it is behind).
int ClipToNear(const engine::Vec3* in, int n, float nearZ, engine::Vec3* out);

}  // namespace app
