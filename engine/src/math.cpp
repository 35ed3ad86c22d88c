/*
 * Builds rotation quaternions from angles or directions and turns them back into angles, rounds
 * numbers to int, and writes floats as text. Quaternions are stored w first, and angles go in and
 * come out in degrees. Both rounding overloads share the double version.
 */
#include "engine/math.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/floattext.h"

namespace engine {

Quat Quat::AngleAxis(float deg, Vec3 axis) {
    Vec3 a = Normalized(axis);
    // Half the angle, in radians: 90 degrees gives pi / 4.
    float half = deg * 3.14159265358979f / 360.0f;
    float s = std::sin(half);
    return {std::cos(half), a.x * s, a.y * s, a.z * s};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    // z first, then x, then y.
    return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = Normalized(forward);
    if (Length(f) < 1e-6f) return Identity();
    Vec3 r = Cross(up, f);
    // The cross product vanishes when up is zero or parallel to f, so another axis has to give the
    // right vector.
    if (Length(r) < 1e-6f) r = Cross(Vec3::Forward(), f);
    if (Length(r) < 1e-6f) r = Vec3::Right();
    r = Normalized(r);
    Vec3 u = Cross(f, r);
    // Rotation matrix columns r, u, f -> quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch first finds a component well away from zero, because the others are divided by
    // s, four times that component. For the identity the trace is 3, so s is 4 and w is 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
    }
    return q;
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Euler(x, y, z) = Ry * Rx * Rz.
    constexpr float toDeg = 180.0f / 3.14159265358979f;
    float sinX = 2 * (w * x - y * z);
    // Rounding can push the sine just past 1, where asin would give NaN.
    sinX = Clamp(sinX, -1, 1);
    float ex = std::asin(sinX);
    float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
    float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
    // Brings negative angles into the positive turn: -90 becomes 270.
    auto wrap = [](float d) { return d < 0 ? d + 360.0f : d; };
    return {wrap(ex * toDeg), wrap(ey * toDeg), wrap(ez * toDeg)};
}

int RoundHalfEven(double v) {
    // NaN would slip through both range checks below, and casting it to int is undefined.
    if (std::isnan(v)) return 0;
    double r = std::nearbyint(v);  // default rounding mode: to nearest, ties to even
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

int RoundHalfEven(float v) {
    return RoundHalfEven(static_cast<double>(v));
}

std::string FloatToShortestText(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto res = ToChars(buf, buf + sizeof buf, v);
    // ToChars writes no terminating zero, so the end comes from res.ptr.
    return std::string(buf, res.ptr);
}

}  // namespace engine
