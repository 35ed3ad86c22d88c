// Small value types shared by the engine and the game: vectors, rotations, colours, and the one
// float-to-integer conversion every game formula uses.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
};

inline constexpr Vec3 Scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline constexpr float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}
inline Vec3 Normalized(Vec3 a) {
    float l = Length(a);
    return l > 1e-12f ? a / l : Vec3{};
}

// Unit quaternion rotation (w, x, y, z).
struct Quat {
    float w = 1, x = 0, y = 0, z = 0;
    constexpr bool operator==(const Quat&) const = default;
    static constexpr Quat Identity() { return {}; }
    // Euler angles in degrees, applied z, then x, then y (yaw last), the usual game convention.
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    static Quat AngleAxis(float deg, Vec3 axis);
    // The rotation whose forward (+z) axis points along `forward`, keeping `up` as close as possible.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    // Both are in line: every transform walk and the contact pass call them many times a frame.
    Quat operator*(const Quat& o) const {
        return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
    }
    Vec3 Rotate(Vec3 v) const {
        if (w == 1 && x == 0 && y == 0 && z == 0) return v;
        const Vec3 u{x, y, z};
        const Vec3 t = Cross(u, v) * 2.0f;
        return v + t * w + Cross(u, t);
    }
    Quat Inverse() const { return {w, -x, -y, -z}; }
    Vec3 EulerAngles() const;  // degrees, inverse of Euler()
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Round half to even: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2, 0.5 -> 0. The one float-to-integer conversion
// of the game's rules. Values outside the int range saturate.
int RoundHalfEven(float v);
int RoundHalfEven(double v);

// The integer arithmetic of counters and prices: a result beyond the int range stops at its end
// instead of wrapping (a save file may hold any int).
constexpr int SaturatingAdd(int a, int b) {
    const long long r = static_cast<long long>(a) + b;
    return r > 2147483647LL    ? 2147483647
           : r < -2147483648LL ? static_cast<int>(-2147483647 - 1)
                               : static_cast<int>(r);
}
constexpr int SaturatingSub(int a, int b) {
    const long long r = static_cast<long long>(a) - b;
    return r > 2147483647LL    ? 2147483647
           : r < -2147483648LL ? static_cast<int>(-2147483647 - 1)
                               : static_cast<int>(r);
}
constexpr int SaturatingMul(int a, int b) {
    const long long r = static_cast<long long>(a) * b;
    return r > 2147483647LL    ? 2147483647
           : r < -2147483648LL ? static_cast<int>(-2147483647 - 1)
                               : static_cast<int>(r);
}

// Shortest decimal text that reads back to the same 32-bit float ("1.6", "-0.8699999", "0.25").
std::string FloatToShortestText(float v);

inline constexpr float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline constexpr float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace engine
