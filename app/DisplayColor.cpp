#include "app/DisplayColor.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {
float Finite(float v) {
    return std::isfinite(v) && v > 0 ? v : 0;
}
}  // namespace

engine::Color ToDisplayColor(engine::Color c) {
    engine::Color out{Finite(c.r), Finite(c.g), Finite(c.b), engine::Clamp01(std::isfinite(c.a) ? c.a : 1)};
    float peak = std::max({out.r, out.g, out.b});
    if (!(peak > 1)) return out;
    out.r /= peak;
    out.g /= peak;
    out.b /= peak;
    // log2 of the intensity: a gate at a few hundred blooms by about a fifth, never to white.
    float bloom = std::clamp(std::log2(peak) / 40.0f, 0.0f, 0.25f);
    out.r += (1 - out.r) * bloom;
    out.g += (1 - out.g) * bloom;
    out.b += (1 - out.b) * bloom;
    return out;
}

Rgba8 ToBytes(engine::Color c) {
    auto b = [](float v) {
        if (!(v > 0)) return uint8_t{0};
        if (v >= 1) return uint8_t{255};
        return static_cast<uint8_t>(std::lround(v * 255.0f));
    };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace app
