// Numbers as text: the portable shortest-text writer and reader (the browser build's) against the
// standard library's, bit pattern for bit pattern, so a save or a results line is the same text on
// every build.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/floattext.h"
#include "engine/portable.h"

using engine::BitCast;

namespace {

template <typename T>
std::string Portable(T v) {
    char buf[400];
    auto r = engine::PortableToChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

// Known texts, checked on every build (the browser build has no standard writer to compare with).
TEST(FloatText, KnownValuesHaveTheirShortestText) {
    const struct {
        float value;
        const char* text;
    } floats[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {0.1f, "0.1"},
        {1.6f, "1.6"},
        {-0.87f, "-0.87"},
        {0.25f, "0.25"},
        {100.0f, "100"},
        {1e10f, "1e+10"},
        {1e-5f, "1e-05"},
        {0.001f, "0.001"},
        {33554432.0f, "33554432"},  // a whole number in fixed notation keeps its own digits
        {123456792.0f, "123456792"},
        {3.4028235e38f, "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    for (const auto& c : floats) EXPECT_EQ(Portable(c.value), c.text) << c.text;
    EXPECT_EQ(Portable(0.1), "0.1");
    EXPECT_EQ(Portable(1e23), "1e+23");
    EXPECT_EQ(Portable(9007199254740993.0), "9007199254740992");
    EXPECT_EQ(Portable(5e-324), "5e-324");
}

TEST(FloatText, TooSmallABufferIsRefused) {
    char buf[4];
    auto r = engine::PortableToChars(buf, buf + sizeof buf, 0.125f);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buf + sizeof buf);
    r = engine::ToChars(buf, buf + sizeof buf, 0.125f);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

template <typename T, typename Bits>
void ExpectSameAsStandard(Bits bits) {
    const T v = BitCast<T>(bits);
    char mine[400], theirs[400];
    auto a = engine::PortableToChars(mine, mine + sizeof mine, v);
    auto b = std::to_chars(theirs, theirs + sizeof theirs, v);
    ASSERT_EQ(std::string(mine, a.ptr), std::string(theirs, b.ptr)) << std::hex << "bits 0x" << bits;
    // And the text reads back alike (the same bits, or NaN of the same sign).
    T x{}, y{};
    auto ra = engine::PortableFromChars(theirs, b.ptr, x);
    auto rb = std::from_chars(theirs, b.ptr, y);
    ASSERT_EQ(ra.ec, rb.ec) << theirs;
    ASSERT_EQ(ra.ptr, rb.ptr) << theirs;
    if (std::isnan(y)) {
        ASSERT_TRUE(std::isnan(x) && std::signbit(x) == std::signbit(y)) << theirs;
    } else {
        ASSERT_EQ(BitCast<Bits>(x), BitCast<Bits>(y)) << theirs;
    }
}

TEST(FloatText, RandomFloatBitPatternsWriteAndReadAsTheStandardLibrary) {
    std::mt19937 rng(20261225);
    for (int i = 0; i < 400000; ++i) ExpectSameAsStandard<float>(static_cast<std::uint32_t>(rng()));
}

TEST(FloatText, RandomDoubleBitPatternsWriteAndReadAsTheStandardLibrary) {
    std::mt19937_64 rng(20261225);
    for (int i = 0; i < 100000; ++i) ExpectSameAsStandard<double>(static_cast<std::uint64_t>(rng()));
}

// Every binary exponent, with the mantissas at the edges of its range (a power of two, where the
// interval that reads back is lopsided, and its neighbours), both signs.
TEST(FloatText, EveryExponentsEdgesWriteAsTheStandardLibrary) {
    for (std::uint32_t sign : {0u, 0x80000000u})
        for (std::uint32_t e = 0; e < 256; ++e)
            for (std::uint32_t m : {0u, 1u, 2u, 3u, 0x400000u, 0x7ffffeu, 0x7fffffu})
                ExpectSameAsStandard<float>(sign | (e << 23) | m);
    for (std::uint64_t sign : {0ull, 0x8000000000000000ull})
        for (std::uint64_t e = 0; e < 2048; ++e)
            for (std::uint64_t m : {0ull, 1ull, 2ull, 0x8000000000000ull, 0xfffffffffffffull})
                ExpectSameAsStandard<double>(sign | (e << 52) | m);
}

// Text that is not a plain decimal, or only partly one: the same verdict, the same end, the same
// value as the standard reader.
TEST(FloatText, OddTextReadsAsTheStandardLibrary) {
    const char* texts[] = {"",
                           "-",
                           "+1",
                           " 1",
                           "0x10",
                           "1e",
                           "1e+",
                           "1e-x",
                           ".",
                           "-.5",
                           "5.",
                           "5.e3",
                           "inf",
                           "-Infinity",
                           "infinit",
                           "INF",
                           "nan",
                           "-nan",
                           "nan(abc_1)",
                           "nan(",
                           "nan(a-b)",
                           "1e999",
                           "-1e999",
                           "1e-999",
                           "1e-40",
                           "00012.50",
                           "1.5abc",
                           "3.4028236e38",
                           "1e-46",
                           "7e-46",
                           "0e-999",
                           "0.000",
                           "1,5",
                           "e5",
                           "-e5",
                           "123456789012345678901234567890",
                           "1.00000011920928955078125"};
    for (const char* t : texts) {
        const char* end = t + std::strlen(t);
        for (int kind = 0; kind < 2; ++kind) {
            std::from_chars_result ra{}, rb{};
            bool same = false;
            if (kind == 0) {
                float x = 42, y = 42;
                ra = engine::PortableFromChars(t, end, x);
                rb = std::from_chars(t, end, y);
                same = std::isnan(y) ? std::isnan(x) && std::signbit(x) == std::signbit(y)
                                     : BitCast<std::uint32_t>(x) == BitCast<std::uint32_t>(y);
            } else {
                double x = 42, y = 42;
                ra = engine::PortableFromChars(t, end, x);
                rb = std::from_chars(t, end, y);
                same = std::isnan(y) ? std::isnan(x) && std::signbit(x) == std::signbit(y)
                                     : BitCast<std::uint64_t>(x) == BitCast<std::uint64_t>(y);
            }
            EXPECT_EQ(ra.ec, rb.ec) << '"' << t << "\" kind " << kind;
            EXPECT_EQ(ra.ptr - t, rb.ptr - t) << '"' << t << "\" kind " << kind;
            EXPECT_TRUE(same) << '"' << t << "\" kind " << kind;
        }
    }
}

#endif

}  // namespace
