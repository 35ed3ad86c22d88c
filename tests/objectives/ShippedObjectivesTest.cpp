// The objective list the game ships: every entry must name a real field of the record with a type
// name that fits it, and must be claimable.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/objectives/ShippedObjectives.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerStatsField.h"

namespace {

// Runs the shipped list against the record's own field table: PlayerStatsField::Find turns each
// target name into a field, and TypeNameFor turns that field's type into the spelling an objective
// stores. One test checks the stored data, one takes each objective from unmet to met on a store
// of its own, and one compares the descriptions.
const char* TypeNameFor(PlayerStatsFieldType t) {
    switch (t) {
        case PlayerStatsFieldType::Int:
            return "int";
        case PlayerStatsFieldType::Float:
            return "float";
        case PlayerStatsFieldType::Bool:
            return "bool";
        default:
            return "";
    }
}

TEST(ShippedObjectives, EveryGoalReadsARealFieldOfItsType) {
    const auto list = ShippedObjectives();
    // With an empty list the loop would check nothing and the test would pass.
    ASSERT_FALSE(list.empty());
    for (const Objective& o : list) {
        SCOPED_TRACE(o.description);
        const PlayerStatsField* field = PlayerStatsField::Find(o.targetVariableName);
        ASSERT_NE(field, nullptr) << o.targetVariableName;
        EXPECT_EQ(o.targetVariableType, TypeNameFor(field->type()));
        EXPECT_FALSE(o.description.empty());
        EXPECT_GT(o.xpReward, 0);
        EXPECT_FALSE(o.isClaimed);
    }
}

TEST(ShippedObjectives, NoneIsMetByANewPlayerAndEachCanBeMet) {
    for (const Objective& o : ShippedObjectives()) {
        SCOPED_TRACE(o.description);
        // A new store for each objective, so that a value set for one cannot complete another.
        PlayerData store;
        EXPECT_FALSE(o.IsComplete(&store));
        EXPECT_EQ(o.GetProgress(&store), 0);
        const std::string text = o.GetProgressText(&store);
        EXPECT_NE(text, "0/?");
        EXPECT_NE(text, "?");

        const PlayerStatsField* field = PlayerStatsField::Find(o.targetVariableName);
        ASSERT_NE(field, nullptr);
        // In gives null for a type the field does not hold, so only the fitting line writes. The
        // exact target is written: reaching it must be enough, without going past it.
        if (int* v = field->In<int>(store.playerStats)) *v = o.targetValue;
        if (float* v = field->In<float>(store.playerStats)) *v = o.targetFloatValue;
        if (bool* v = field->In<bool>(store.playerStats)) *v = o.targetBoolValue;
        EXPECT_TRUE(o.IsComplete(&store));
        EXPECT_EQ(o.GetProgress(&store), 1);
    }
}

TEST(ShippedObjectives, DescriptionsAreDistinct) {
    std::set<std::string> seen;
    // insert returns false in second when the text is already in the set, so a repeat fails at its
    // second occurrence.
    for (const Objective& o : ShippedObjectives())
        EXPECT_TRUE(seen.insert(o.description).second) << o.description;
}

}  // namespace
