#include "engine/floattext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

#include "engine/portable.h"

// GCC's library has floating-point to_chars and from_chars (and says so with this macro); the
// browser build's library has neither.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define WAVETAP_STD_FLOAT_CHARCONV 1
#else
#define WAVETAP_STD_FLOAT_CHARCONV 0
#endif

namespace engine {
namespace {

template <typename T>
struct Kind;
template <>
struct Kind<float> {
    static constexpr int kMaxDigits = 9;  // enough for every float to read back
    static float Read(const char* s, char** end) { return std::strtof(s, end); }
    static std::uint64_t Bits(float v) { return BitCast<std::uint32_t>(v); }
};
template <>
struct Kind<double> {
    static constexpr int kMaxDigits = 17;
    static double Read(const char* s, char** end) { return std::strtod(s, end); }
    static std::uint64_t Bits(double v) { return BitCast<std::uint64_t>(v); }
};

// A decimal of `count` significant digits, digits × 10^(exponent - count + 1).
struct Decimal {
    std::uint64_t digits = 0;
    int count = 0;
    int exponent = 0;  // of the first digit, as in scientific notation
};

std::uint64_t Pow10(int n) {
    std::uint64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

std::string DigitText(const Decimal& d) {
    return std::to_string(d.digits);
}

std::string Scientific(const Decimal& d) {
    const std::string s = DigitText(d);
    std::string out(1, s[0]);
    if (s.size() > 1) out += '.' + s.substr(1);
    out += d.exponent < 0 ? "e-" : "e+";
    const int e = d.exponent < 0 ? -d.exponent : d.exponent;
    if (e < 10) out += '0';
    out += std::to_string(e);
    return out;
}

template <typename T>
bool ReadsBackAs(const Decimal& d, T v) {
    const std::string text = Scientific(d);
    return Kind<T>::Bits(Kind<T>::Read(text.c_str(), nullptr)) == Kind<T>::Bits(v);
}

template <typename T>
Decimal Nearest(T v, int count) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", count - 1, static_cast<double>(v));
    Decimal n;
    n.count = count;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') n.digits = n.digits * 10 + static_cast<std::uint64_t>(*p - '0');
    n.exponent = std::atoi(p + 1);
    return n;
}

// The decimal of `count` digits nearest to v that reads back as v, if there is one. printf's
// correctly rounded digits are the nearest of that length; where they fall outside the interval
// that reads back as v (it is lopsided at a power of two), only their neighbour on the other side
// of v can be inside it.
template <typename T>
bool NearestReadingBack(T v, int count, Decimal* out) {
    const Decimal n = Nearest(v, count);
    if (ReadsBackAs(n, v)) {
        *out = n;
        return true;
    }
    Decimal below = n, above = n;
    if (n.digits == Pow10(count - 1)) {
        below.digits = Pow10(count) - 1;
        below.exponent = n.exponent - 1;
    } else {
        below.digits = n.digits - 1;
    }
    if (n.digits + 1 == Pow10(count)) {
        above.digits = Pow10(count - 1);
        above.exponent = n.exponent + 1;
    } else {
        above.digits = n.digits + 1;
    }
    for (const Decimal& d : {below, above}) {
        if (d.digits != 0 && ReadsBackAs(d, v)) {
            *out = d;
            return true;
        }
    }
    return false;
}

// The fewest significant digits that read back as v (positive and finite); of several of that
// length, the nearest to v. If some decimal of n digits reads back, one of n + 1 digits does too
// (the same one with a zero, or one nearer v on the same side), so the length is found by halving.
template <typename T>
Decimal ShortestDigits(T v) {
    int lo = 1, hi = Kind<T>::kMaxDigits;
    Decimal best;
    NearestReadingBack(v, hi, &best);
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        Decimal d;
        if (NearestReadingBack(v, mid, &d)) {
            hi = mid;
            best = d;
        } else {
            lo = mid + 1;
        }
    }
    return best;
}

template <typename T>
std::string ShortestText(T v) {
    std::string out;
    if (std::signbit(v)) out += '-';
    if (std::isnan(v)) return out + "nan";
    if (std::isinf(v)) return out + "inf";
    if (v == 0) return out + "0";
    const T a = std::fabs(v);
    const Decimal d = ShortestDigits(a);
    const std::string s = DigitText(d);
    const std::string scientific = Scientific(d);
    std::string fixed;
    if (d.exponent >= d.count - 1) {
        // A whole number: fixed notation shows every digit of the value itself, not zeros.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(a));
        fixed = buf;
    } else if (d.exponent >= 0) {
        fixed = s.substr(0, static_cast<size_t>(d.exponent) + 1) + '.' +
                s.substr(static_cast<size_t>(d.exponent) + 1);
    } else {
        fixed = "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + s;
    }
    return out + (fixed.size() <= scientific.size() ? fixed : scientific);
}

template <typename T>
std::to_chars_result WriteShortest(char* first, char* last, T v) {
    const std::string text = ShortestText(v);
    if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    // Like std::to_chars: the characters alone, no terminating zero.
    std::copy(text.begin(), text.end(), first);
    return {first + text.size(), std::errc()};
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool StartsWithNoCase(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p) {
        if (p == last) return false;
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return true;
}

// The longest prefix of [first, last) in from_chars' general format: [-](digits[.digits]|.digits)
// [(e|E)[+|-]digits], or [-]inf, [-]infinity, [-]nan, [-]nan(letters, digits, _).
template <typename T>
std::from_chars_result ReadNumber(const char* first, const char* last, T& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    if (StartsWithNoCase(p, last, "inf")) {
        p += StartsWithNoCase(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return {p, std::errc()};
    }
    if (StartsWithNoCase(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last &&
                   (IsDigit(*q) || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '_'))
                ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
        return {p, std::errc()};
    }
    bool anyDigit = false, nonZero = false;
    for (; p != last && IsDigit(*p); ++p) {
        anyDigit = true;
        nonZero = nonZero || *p != '0';
    }
    if (p != last && *p == '.') {
        const char* q = p + 1;
        bool fraction = false;
        for (; q != last && IsDigit(*q); ++q) {
            fraction = true;
            nonZero = nonZero || *q != '0';
        }
        if (anyDigit || fraction) p = q;
        anyDigit = anyDigit || fraction;
    }
    if (!anyDigit) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q)) ++q;
            p = q;
        }
    }
    // The C library reads the same text once it stands alone.
    const std::string text(first, p);
    const T read = Kind<T>::Read(text.c_str(), nullptr);
    if (std::isinf(read) || (read == 0 && nonZero)) return {p, std::errc::result_out_of_range};
    value = read;
    return {p, std::errc()};
}

}  // namespace

std::to_chars_result PortableToChars(char* first, char* last, float value) {
    return WriteShortest(first, last, value);
}
std::to_chars_result PortableToChars(char* first, char* last, double value) {
    return WriteShortest(first, last, value);
}
std::from_chars_result PortableFromChars(const char* first, const char* last, float& value) {
    return ReadNumber(first, last, value);
}
std::from_chars_result PortableFromChars(const char* first, const char* last, double& value) {
    return ReadNumber(first, last, value);
}

#if WAVETAP_STD_FLOAT_CHARCONV
std::to_chars_result ToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
#else
std::to_chars_result ToChars(char* first, char* last, float value) {
    return PortableToChars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
    return PortableToChars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return PortableFromChars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return PortableFromChars(first, last, value);
}
#endif

}  // namespace engine
