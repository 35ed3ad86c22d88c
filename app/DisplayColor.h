// Colours as the screen can show them. Material and UI colours are already 0..1; the gates'
// colours are high-intensity values (hundreds per channel) meant to glow, which a plain clamp
// would turn into white or a flat primary.
#pragma once

#include <cstdint>

#include "engine/math.h"

namespace app {

// Keeps the hue of an intense colour by dividing by its brightest channel, then lets part of the
// excess bloom toward white. Colours within 0..1 pass unchanged; NaN and negatives become 0.
engine::Color ToDisplayColor(engine::Color c);

struct Rgba8 {
    uint8_t r, g, b, a;
};
// A 0..1 colour to bytes (clamped, rounded).
Rgba8 ToBytes(engine::Color c);

inline engine::Color Mix(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline engine::Color Shade(engine::Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace app
