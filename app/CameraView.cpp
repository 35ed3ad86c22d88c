/*
 * Turns view-space points into pixels and pixels into world rays, and cuts polygons at the near
 * plane. The constructor reduces the lens to a half-angle tangent and an aspect ratio, which both
 * directions share. Polygons need ClipToNear before ToScreen, since dividing by depth means
 * nothing behind the lens.
 */
#include "app/CameraView.h"

#include <algorithm>
#include <cmath>

namespace app {

using engine::Vec2;
using engine::Vec3;

CameraView::CameraView(Vec3 position, engine::Quat rotation, float fovDeg, float nearPlane, float farPlane,
                       PixelRect viewport)
    : position_(position), rotation_(rotation), inverse_(rotation.Inverse()), viewport_(viewport) {
    // A broken camera must still give a usable picture, not a division by zero.
    float fov = std::clamp(std::isfinite(fovDeg) ? fovDeg : 60.0f, 1.0f, 170.0f);
    tanHalf_ = std::tan(fov * 3.14159265f / 360.0f);
    aspect_ = viewport.h > 0 ? viewport.w / viewport.h : 1.0f;
    near_ = nearPlane > 0.001f ? nearPlane : 0.001f;
    far_ = farPlane > near_ ? farPlane : near_ + 1;
}

Vec2 CameraView::ToScreen(Vec3 v) const {
    // Points nearer than half the near distance are projected at that depth, which keeps the
    // divisor positive.
    float z = v.z > near_ * 0.5f ? v.z : near_ * 0.5f;
    float ndcX = v.x / (z * tanHalf_ * aspect_);
    float ndcY = v.y / (z * tanHalf_);
    return {viewport_.x + (ndcX + 1) * 0.5f * viewport_.w, viewport_.y + (1 - ndcY) * 0.5f * viewport_.h};
}

Vec3 CameraView::RayThrough(float sx, float sy) const {
    float ndcX = viewport_.w > 0 ? (sx - viewport_.x) / viewport_.w * 2 - 1 : 0;
    float ndcY = viewport_.h > 0 ? 1 - (sy - viewport_.y) / viewport_.h * 2 : 0;
    // With z left at 1, position plus this ray times d lies at view depth d.
    return rotation_.Rotate({ndcX * tanHalf_ * aspect_, ndcY * tanHalf_, 1});
}

float CameraView::PixelsPerUnit(float depth) const {
    float z = depth > near_ ? depth : near_;
    return viewport_.h * 0.5f / (tanHalf_ * z);
}

float CameraView::HorizonY() const {
    Vec3 f = forward();
    Vec3 flat{f.x, 0, f.z};
    // Looking straight down or up shows no horizon, so it is put one viewport height above the top
    // or below the bottom.
    if (Length(flat) < 1e-5f) return f.y < 0 ? viewport_.y - viewport_.h : viewport_.y + 2 * viewport_.h;
    Vec3 d = inverse_.Rotate(engine::Normalized(flat));
    if (d.z <= 1e-5f) return f.y < 0 ? viewport_.y - viewport_.h : viewport_.y + 2 * viewport_.h;
    float ndcY = d.y / (d.z * tanHalf_);
    return viewport_.y + (1 - ndcY) * 0.5f * viewport_.h;
}

float FittedFieldOfView(float fovDeg, PixelRect viewport, engine::Vec2 authoredShape) {
    if (!(viewport.w > 0) || !(viewport.h > 0) || !(authoredShape.x > 0) || !(authoredShape.y > 0))
        return fovDeg;
    float taller = (viewport.h / viewport.w) / (authoredShape.y / authoredShape.x);
    if (!(taller > 1) || !std::isfinite(taller) || !std::isfinite(fovDeg)) return fovDeg;
    float fov = std::clamp(fovDeg, 1.0f, 170.0f);
    // The tangent scales, not the angle: 60 degrees authored for 16:9 on a square viewport gives
    // 0.577 * 1.78 = 1.03, about 91.5 degrees.
    float tanHalf = std::tan(fov * 3.14159265f / 360.0f) * taller;
    return std::atan(tanHalf) * 360.0f / 3.14159265f;
}

int ClipToNear(const Vec3* in, int n, float nearZ, Vec3* out) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Vec3& a = in[i];
        const Vec3& b = in[i + 1 < n ? i + 1 : 0];
        bool aIn = a.z >= nearZ, bIn = b.z >= nearZ;
        if (aIn) out[m++] = a;
        if (aIn != bIn) {
            // The ends lie on opposite sides, so the divisor is never zero; z from 1 to -1 with
            // nearZ 0.5 gives t = 0.25.
            float t = (nearZ - a.z) / (b.z - a.z);
            out[m++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, nearZ};
        }
    }
    return m;
}

}  // namespace app
