// The one table of the player record's fields: name, type and member, in declaration order, with
// the section headings over them. The save file writer and reader and the objectives' look-up of a
// field by name all walk this table, so the three cannot drift apart.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/math.h"
#include "game/profile/PlayerStats.h"

enum class PlayerStatsFieldType { Bool, Int, Float, Vector, BoolArray };

struct PlayerStatsField {
    using BoolArray = std::optional<std::vector<bool>>;
    // Alternatives in the order of PlayerStatsFieldType.
    using Member = std::variant<bool PlayerStats::*, int PlayerStats::*, float PlayerStats::*,
                                engine::Vec3 PlayerStats::*, BoolArray PlayerStats::*>;

    std::string_view name;  // the field's name, also its member name in the save file
    Member member;
    std::string_view heading;  // the section heading that opens here; empty inside a section

    PlayerStatsFieldType type() const { return static_cast<PlayerStatsFieldType>(member.index()); }

    // Typed access to this field of a record; nullptr when the field is of another type.
    template <class T>
    T* In(PlayerStats& stats) const {
        if (auto* m = std::get_if<T PlayerStats::*>(&member)) return &(stats.**m);
        return nullptr;
    }
    template <class T>
    const T* In(const PlayerStats& stats) const {
        if (auto* m = std::get_if<T PlayerStats::*>(&member)) return &(stats.**m);
        return nullptr;
    }

    // The whole table, 56 fields in declaration order.
    static std::span<const PlayerStatsField> All();
    // The field of that exact name (case-sensitive), or nullptr.
    static const PlayerStatsField* Find(std::string_view fieldName);
    // The heading of the section the field at `index` belongs to.
    static std::string_view SectionOf(std::size_t index);
};

const char* PlayerStatsFieldTypeName(PlayerStatsFieldType type);  // "bool", "int", "float", ...
