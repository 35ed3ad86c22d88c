#include "game/profile/PlayerStatsLimits.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/math.h"
#include "game/profile/PlayerStatsField.h"

namespace {

struct IntRange {
    int lo, hi;
};
struct FloatRange {
    float lo, hi;
};

// The range of an int of the record; an empty one ({1, 0}) for an id, which is left alone.
IntRange IntRangeOf(std::string_view name) {
    constexpr int most = PlayerStatsLimits::kMostPlayReaches;
    if (name == "DifficultyID" || name == "Summon1ID" || name == "Summon2ID" || name == "Summon3ID")
        return {1, 0};
    // Enemy hits take health below 0 before the death screen refills it.
    if (name == "PlayerHealth") return {-most, most};
    // Upgrades only raise these from a new game's values: with less health than a new game the
    // player dies at every hit (at 0, at every step).
    if (name == "PlayerMaxHealth") return {100, most};
    if (name == "PAtkDam" || name == "PAtkRangeCount") return {1, most};
    return {0, most};  // XP, allies owned, kill and gate counters
}

FloatRange FloatRangeOf(std::string_view name) {
    if (name == "InfiniteWaveCount" || name == "InfiniteHighscore")
        return {PlayerStatsLimits::kLowestWave, PlayerStatsLimits::kHighestWave};
    constexpr float far = PlayerStatsLimits::kFarthestBox;
    if (name == "PAtkSpeed") return {0.001f, far};  // seconds between the hits of an attack
    // PAtkRangeIncrease, how much one upgrade widens the box: the upgrades stop once it is 12 wide,
    // so however many are bought the box stays far inside its own limits. A narrowing upgrade
    // would shrink it past them.
    return {0, 100};
}

std::string IntText(int v) {
    return std::to_string(v);
}
std::string FloatText(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "infinity" : "-infinity";
    return engine::FloatToShortestText(v);
}
std::string VectorText(const engine::Vec3& v) {
    return "(" + FloatText(v.x) + ", " + FloatText(v.y) + ", " + FloatText(v.z) + ")";
}

bool BoxWithin(const engine::Vec3& scale, const engine::Vec3& place) {
    auto ok = [](float c) { return std::fabs(c) <= PlayerStatsLimits::kFarthestBox; };  // false for NaN
    return ok(scale.x) && ok(scale.y) && ok(scale.z) && ok(place.x) && ok(place.y) && ok(place.z);
}

}  // namespace

std::vector<PlayerStatsLimits::Change> PlayerStatsLimits::Clamp(PlayerStats& stats) {
    std::vector<Change> changes;
    const PlayerStats fresh{};
    // A box beyond reach (far away, or too large to be a box in front of the player) strikes
    // nothing; play moves its size and place together, so both start over.
    const bool boxWithin = BoxWithin(stats.PAtkRange, stats.PAtkRangePosition);
    for (const auto& field : PlayerStatsField::All()) {
        if (int* i = field.In<int>(stats)) {
            const IntRange r = IntRangeOf(field.name);
            if (r.lo > r.hi || (*i >= r.lo && *i <= r.hi)) continue;
            const int v = std::clamp(*i, r.lo, r.hi);
            changes.push_back({std::string(field.name), IntText(*i), IntText(v)});
            *i = v;
        } else if (float* f = field.In<float>(stats)) {
            const FloatRange r = FloatRangeOf(field.name);
            if (*f >= r.lo && *f <= r.hi) continue;  // false for NaN
            const float v = std::isnan(*f) ? *field.In<float>(fresh) : std::clamp(*f, r.lo, r.hi);
            changes.push_back({std::string(field.name), FloatText(*f), FloatText(v)});
            *f = v;
        } else if (engine::Vec3* box = field.In<engine::Vec3>(stats)) {
            if (boxWithin) continue;
            const engine::Vec3 v = *field.In<engine::Vec3>(fresh);
            if (box->x == v.x && box->y == v.y && box->z == v.z) continue;
            changes.push_back({std::string(field.name), VectorText(*box), VectorText(v)});
            *box = v;
        }
    }
    return changes;
}

std::string PlayerStatsLimits::Describe(const std::vector<Change>& changes) {
    std::string out;
    for (const auto& c : changes) out += (out.empty() ? "" : ", ") + c.field + " " + c.from + " to " + c.to;
    return out;
}
