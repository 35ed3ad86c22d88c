#include "game/profile/PlayerStatsLimits.h"

#include <cmath>
#include <string_view>

#include "game/profile/PlayerStatsField.h"

namespace {

bool WithinInt(std::string_view name, int v) {
    constexpr int most = PlayerStatsLimits::kMostPlayReaches;
    // Ids: a bad one gets its own warning where it is used and changes nothing.
    if (name == "DifficultyID" || name == "Summon1ID" || name == "Summon2ID" || name == "Summon3ID")
        return true;
    // Enemy hits can take health below 0 before the death screen refills it.
    if (name == "PlayerHealth") return v >= -most && v <= most;
    if (name == "PlayerMaxHealth" || name == "PAtkDam" || name == "PAtkRangeCount")
        return v >= 1 && v <= most;
    return v >= 0 && v <= most;  // XP, allies owned, kill and gate counters
}

bool WithinFloat(std::string_view name, float v) {
    if (name == "InfiniteWaveCount" || name == "InfiniteHighscore")
        return v >= 0 && v <= PlayerStatsLimits::kHighestWave;
    if (name == "PAtkSpeed") return v > 0 && v <= 1000;
    return std::fabs(v) <= PlayerStatsLimits::kFarthestBox;  // PAtkRangeIncrease
}

bool WithinBox(const engine::Vec3& v) {
    constexpr float far = PlayerStatsLimits::kFarthestBox;
    return std::fabs(v.x) <= far && std::fabs(v.y) <= far && std::fabs(v.z) <= far;
}

}  // namespace

std::vector<std::string> PlayerStatsLimits::OutOfReach(const PlayerStats& stats) {
    std::vector<std::string> out;
    for (const auto& field : PlayerStatsField::All()) {
        bool within = true;
        if (const int* i = field.In<int>(stats))
            within = WithinInt(field.name, *i);
        else if (const float* f = field.In<float>(stats))
            within = WithinFloat(field.name, *f);
        else if (const engine::Vec3* v = field.In<engine::Vec3>(stats))
            within = WithinBox(*v);
        if (!within) out.emplace_back(field.name);
    }
    return out;
}
