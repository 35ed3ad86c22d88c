// Helpers shared by the profile tests: a bit-exact record comparison and a record with every field
// away from its new-game value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/portable.h"
#include "game/profile/PlayerStats.h"
#include "game/profile/PlayerStatsField.h"

namespace profile_test {

inline std::string FloatBits(float f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", engine::BitCast<std::uint32_t>(f));
    return buf;
}

// The fields on which the two records differ, every float compared to the bit, in table order.
inline std::vector<std::string> Differences(const PlayerStats& a, const PlayerStats& b) {
    std::vector<std::string> out;
    auto same = [](float x, float y) {
        return engine::BitCast<std::uint32_t>(x) == engine::BitCast<std::uint32_t>(y);
    };
    for (const auto& f : PlayerStatsField::All()) {
        bool equal = true;
        switch (f.type()) {
            case PlayerStatsFieldType::Bool:
                equal = *f.In<bool>(a) == *f.In<bool>(b);
                break;
            case PlayerStatsFieldType::Int:
                equal = *f.In<int>(a) == *f.In<int>(b);
                break;
            case PlayerStatsFieldType::Float:
                equal = same(*f.In<float>(a), *f.In<float>(b));
                break;
            case PlayerStatsFieldType::Vector: {
                auto& va = *f.In<engine::Vec3>(a);
                auto& vb = *f.In<engine::Vec3>(b);
                equal = same(va.x, vb.x) && same(va.y, vb.y) && same(va.z, vb.z);
                break;
            }
            case PlayerStatsFieldType::BoolArray:
                equal = *f.In<PlayerStatsField::BoolArray>(a) == *f.In<PlayerStatsField::BoolArray>(b);
                break;
        }
        if (!equal) out.emplace_back(f.name);
    }
    return out;
}

// Empty when the two records agree on every field to the bit; otherwise the first that differs.
inline std::string FirstDifference(const PlayerStats& a, const PlayerStats& b) {
    auto d = Differences(a, b);
    return d.empty() ? std::string() : d.front();
}

// Copies one member from `from` into `to` through its field table entry.
inline void CopyField(const PlayerStatsField& f, const PlayerStats& from, PlayerStats& to) {
    switch (f.type()) {
        case PlayerStatsFieldType::Bool:
            *f.In<bool>(to) = *f.In<bool>(from);
            break;
        case PlayerStatsFieldType::Int:
            *f.In<int>(to) = *f.In<int>(from);
            break;
        case PlayerStatsFieldType::Float:
            *f.In<float>(to) = *f.In<float>(from);
            break;
        case PlayerStatsFieldType::Vector:
            *f.In<engine::Vec3>(to) = *f.In<engine::Vec3>(from);
            break;
        case PlayerStatsFieldType::BoolArray:
            *f.In<PlayerStatsField::BoolArray>(to) = *f.In<PlayerStatsField::BoolArray>(from);
            break;
    }
}

// Every field differs from a new record's value and from every other field of its type.
inline PlayerStats DistinctRecord() {
    PlayerStats s;
    int n = 0;
    for (const auto& f : PlayerStatsField::All()) {
        ++n;
        switch (f.type()) {
            case PlayerStatsFieldType::Bool:
                *f.In<bool>(s) = !*f.In<bool>(s);
                break;
            case PlayerStatsFieldType::Int:
                *f.In<int>(s) = 1000 + n * 7;
                break;
            case PlayerStatsFieldType::Float:
                *f.In<float>(s) = 0.5f + static_cast<float>(n) * 1.1f;
                break;
            case PlayerStatsFieldType::Vector:
                *f.In<engine::Vec3>(s) = {static_cast<float>(n) + 0.1f, -static_cast<float>(n) - 0.2f,
                                          3.3f * n};
                break;
            case PlayerStatsFieldType::BoolArray:
                *f.In<PlayerStatsField::BoolArray>(s) = std::vector<bool>{true, false, true};
                break;
        }
    }
    return s;
}

}  // namespace profile_test
