#include "game/objectives/Objective.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "engine/math.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerStatsField.h"

namespace {

// What an objective finds when it looks at the record.
struct Reading {
    enum class Kind { NoField, OtherType, Int, Float, Bool };
    Kind kind = Kind::NoField;
    int intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
};

Reading Read(const Objective& o, const PlayerData* playerData) {
    Reading r;
    if (!playerData) return r;
    // The field is looked up before the type name is looked at: a misspelt field reads "0/?"
    // whatever the type says.
    const PlayerStatsField* field = PlayerStatsField::Find(o.targetVariableName);
    if (!field) return r;
    const PlayerStats& stats = playerData->playerStats;
    r.kind = Reading::Kind::OtherType;
    // A type name that does not match the field's own type is a mistake in the objective list;
    // it reads like an unknown type rather than reinterpreting the value.
    if (o.targetVariableType == "int") {
        if (const int* v = field->In<int>(stats)) r.kind = Reading::Kind::Int, r.intValue = *v;
    } else if (o.targetVariableType == "float") {
        if (const float* v = field->In<float>(stats)) r.kind = Reading::Kind::Float, r.floatValue = *v;
    } else if (o.targetVariableType == "bool") {
        if (const bool* v = field->In<bool>(stats)) r.kind = Reading::Kind::Bool, r.boolValue = *v;
    }
    return r;
}

// One digit after the point, halves away from zero (0.25 shows as 0.3), as players read numbers.
// Written at `out` (room for a float's every digit), returning the end. Below 10^14 the tenths
// are a whole number that "%.1f" of tenths / 10 prints digit for digit (the quotient lies far
// closer to it than half a tenth), so they are written as one; larger values, infinities and
// NaN go through snprintf.
char* PutOneDecimal(char* out, char* end, float v) {
    const double tenths = std::round(static_cast<double>(v) * 10.0);
    if (std::fabs(tenths) < 1e15) {
        const long long t = static_cast<long long>(std::fabs(tenths));
        if (std::signbit(tenths)) *out++ = '-';  // -0.0 too, as snprintf writes it
        out = std::to_chars(out, end, t / 10).ptr;
        *out++ = '.';
        *out++ = static_cast<char>('0' + t % 10);
        return out;
    }
    const int n = std::snprintf(out, static_cast<std::size_t>(end - out), "%.1f", tenths / 10.0);
    return out + std::clamp(n, 0, static_cast<int>(end - out) - 1);
}

// "<a>/<b>", formed in place: the rows show it for every goal whenever the record changed.
template <class Put>
std::string Fraction(Put put) {
    char buffer[2 * 64 + 1];
    char* const end = buffer + sizeof buffer;
    char* p = put(buffer, end);
    return std::string(buffer, static_cast<std::size_t>(p - buffer));
}

}  // namespace

bool Objective::IsComplete(const PlayerData* playerData) const {
    const Reading r = Read(*this, playerData);
    switch (r.kind) {
        case Reading::Kind::Int:
            return r.intValue >= targetValue;
        case Reading::Kind::Float:
            return r.floatValue >= targetFloatValue;
        case Reading::Kind::Bool:
            return r.boolValue == targetBoolValue;
        default:
            return false;
    }
}

float Objective::GetProgress(const PlayerData* playerData) const {
    const Reading r = Read(*this, playerData);
    switch (r.kind) {
        // The floors keep a target of 0 from dividing by zero; the completion test still uses
        // the target as written.
        case Reading::Kind::Int:
            return engine::Clamp01(static_cast<float>(r.intValue) /
                                   static_cast<float>(std::max(targetValue, 1)));
        case Reading::Kind::Float:
            return engine::Clamp01(r.floatValue / std::max(targetFloatValue, 0.01f));
        case Reading::Kind::Bool:
            return r.boolValue == targetBoolValue ? 1.0f : 0.0f;
        default:
            return 0;
    }
}

std::string Objective::GetProgressText(const PlayerData* playerData) const {
    const Reading r = Read(*this, playerData);
    switch (r.kind) {
        case Reading::Kind::NoField:
            return "0/?";
        // The value is shown uncapped: 75/50 once 75 is reached.
        case Reading::Kind::Int:
            return Fraction([&](char* p, char* end) {
                p = std::to_chars(p, end, r.intValue).ptr;
                if (p != end) *p++ = '/';
                return std::to_chars(p, end, targetValue).ptr;
            });
        case Reading::Kind::Float:
            return Fraction([&](char* p, char* end) {
                p = PutOneDecimal(p, end, r.floatValue);
                if (p != end) *p++ = '/';
                return PutOneDecimal(p, end, targetFloatValue);
            });
        case Reading::Kind::Bool:
            return r.boolValue == targetBoolValue ? "Complete" : "Incomplete";
        default:
            return "?";
    }
}
