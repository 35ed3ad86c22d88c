// Colours as the screen shows them: the gates' high-intensity colours keep their hue instead of
// turning white, ordinary colours pass unchanged, and bytes round and clamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/DisplayColor.h"
#include "game/gates/GateController.h"

namespace {

using app::ToBytes;
using app::ToDisplayColor;
using engine::Color;

float Hue(Color c) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    if (mx - mn <= 0) return 0;
    float h;
    if (mx == c.r)
        h = std::fmod((c.g - c.b) / (mx - mn), 6.0f);
    else if (mx == c.g)
        h = (c.b - c.r) / (mx - mn) + 2;
    else
        h = (c.r - c.g) / (mx - mn) + 4;
    h *= 60;
    return h < 0 ? h + 360 : h;
}

float Saturation(Color c) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    return mx > 0 ? (mx - mn) / mx : 0;
}

void ExpectColor(Color a, Color b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.r, b.r, tolerance);
    EXPECT_NEAR(a.g, b.g, tolerance);
    EXPECT_NEAR(a.b, b.b, tolerance);
    EXPECT_NEAR(a.a, b.a, tolerance);
}

}  // namespace

// The four gate rarities and colours far past them: on screen at full brightness, the same hue,
// most of their saturation, and never the flat white or primary a clamp would give.
TEST(AppDisplayColor, IntenseColoursKeepTheirHue) {
    GateController gates;
    struct Case {
        const char* what;
        Color c;
    };
    for (Case k : {Case{"blue gate", gates.Blue}, Case{"red gate", gates.Red},
                   Case{"yellow gate", gates.Yellow}, Case{"orange x2", {2, 1, 0, 1}},
                   Case{"violet x1e6", {4e5f, 1e5f, 1e6f, 1}}, Case{"red x1e30", {1e30f, 1e28f, 2e29f, 1}}}) {
        SCOPED_TRACE(k.what);
        Color d = ToDisplayColor(k.c);
        for (float v : {d.r, d.g, d.b}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
        EXPECT_FLOAT_EQ(std::max({d.r, d.g, d.b}), 1.0f);
        EXPECT_NEAR(Hue(d), Hue(k.c), 0.5f);
        EXPECT_GE(Saturation(d), 0.74f * Saturation(k.c)) << "washed toward white";
        EXPECT_LT(std::min({d.r, d.g, d.b}), 0.5f) << "a saturated colour came out nearly white";
        EXPECT_FLOAT_EQ(d.a, 1.0f);
    }
    // The white gate is white, not some tint.
    ExpectColor(ToDisplayColor(gates.White), {1, 1, 1, 1});
}

// Brighter glows more toward white, but by a bounded amount, and without a jump where colours
// start to exceed 1.
TEST(AppDisplayColor, BloomGrowsWithIntensityAndIsBounded) {
    const Color base{1, 0.25f, 0, 1};
    float lastMin = -1;
    for (float k : {1.0f, 1.001f, 2.0f, 10.0f, 300.0f, 1e5f, 1e20f}) {
        SCOPED_TRACE(k);
        Color d = ToDisplayColor({base.r * k, base.g * k, base.b * k, 1});
        float mn = std::min({d.r, d.g, d.b});
        EXPECT_GE(mn, lastMin);
        EXPECT_LE(mn, 0.25f);
        lastMin = mn;
    }
    ExpectColor(ToDisplayColor({1.0001f, 0.25f, 0, 1}), base, 1e-3f);
}

TEST(AppDisplayColor, OrdinaryAndBrokenColours) {
    ExpectColor(ToDisplayColor({0.2f, 0.5f, 1.0f, 0.4f}), {0.2f, 0.5f, 1.0f, 0.4f});
    ExpectColor(ToDisplayColor({0, 0, 0, 0}), {0, 0, 0, 0});
    ExpectColor(ToDisplayColor({std::nanf(""), -3, 0.5f, 1}), {0, 0, 0.5f, 1});
    ExpectColor(ToDisplayColor({0.5f, 0.5f, 0.5f, 7}), {0.5f, 0.5f, 0.5f, 1});
    ExpectColor(ToDisplayColor({0.5f, 0.5f, 0.5f, -1}), {0.5f, 0.5f, 0.5f, 0});
    ExpectColor(ToDisplayColor({0.5f, 0.5f, 0.5f, std::nanf("")}), {0.5f, 0.5f, 0.5f, 1});
}

TEST(AppDisplayColor, BytesRoundAndClamp) {
    struct Case {
        float v;
        uint8_t byte;
    };
    for (Case c : {Case{0, 0}, Case{1, 255}, Case{0.5f, 128}, Case{1.0f / 255, 1}, Case{0.4f / 255, 0},
                   Case{254.6f / 255, 255}, Case{-0.5f, 0}, Case{3, 255}, Case{std::nanf(""), 0}}) {
        SCOPED_TRACE(c.v);
        auto b = ToBytes({c.v, c.v, c.v, c.v});
        EXPECT_EQ(b.r, c.byte);
        EXPECT_EQ(b.g, c.byte);
        EXPECT_EQ(b.b, c.byte);
        EXPECT_EQ(b.a, c.byte);
    }
    auto mixed = ToBytes({1, 0, 0.2f, 0.6f});
    EXPECT_EQ(mixed.r, 255);
    EXPECT_EQ(mixed.g, 0);
    EXPECT_EQ(mixed.b, 51);
    EXPECT_EQ(mixed.a, 153);
}
