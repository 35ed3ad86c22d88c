#include "game/objectives/Objective.h"

#include <algorithm>
#include <cmath>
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
std::string OneDecimal(float v) {
    double tenths = std::round(static_cast<double>(v) * 10.0);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", tenths / 10.0);
    return buf;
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
            return std::to_string(r.intValue) + "/" + std::to_string(targetValue);
        case Reading::Kind::Float:
            return OneDecimal(r.floatValue) + "/" + OneDecimal(targetFloatValue);
        case Reading::Kind::Bool:
            return r.boolValue == targetBoolValue ? "Complete" : "Incomplete";
        default:
            return "?";
    }
}
