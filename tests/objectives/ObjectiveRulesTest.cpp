// An objective's three answers (complete, progress, text) over the player's record.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "game/objectives/Objective.h"
#include "game/profile/PlayerData.h"

namespace {

// The cases are filled in by position, so adding or moving a member shifts the values of every one
// of them. First comes the objective, then the change to a fresh record, then the three expected
// answers.
struct RuleCase {
    // Used as the test's name, so it must be unique and hold only letters, digits or underscores.
    const char* label;
    // Matched exactly, with case and spaces: "ZombieKills" and " zombieKills" both count as fields
    // the record lacks.
    std::string field;
    std::string type;
    // Of the three targets only the one that belongs to the type is compared; the others stay at 0
    // or false in the cases.
    int targetInt = 0;
    float targetFloat = 0;
    bool targetBool = false;
    std::function<void(PlayerStats&)> set;
    bool complete;
    float progress;
    std::string text;
};

// Shows the label in failure messages; without it GoogleTest would print the bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.label;
}

// Description, reward and claim mark keep their defaults, so the answers depend only on the target
// fields and the record.
Objective MakeObjective(const RuleCase& c) {
    Objective o;
    o.targetVariableName = c.field;
    o.targetVariableType = c.type;
    o.targetValue = c.targetInt;
    o.targetFloatValue = c.targetFloat;
    o.targetBoolValue = c.targetBool;
    return o;
}

// Stands in where a case needs the record's starting values. The member cannot just be left empty,
// because calling an empty std::function throws.
void NoChange(PlayerStats&) {}

class ObjectiveRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ObjectiveRules, AnswersFromTheRecord) {
    const RuleCase& c = GetParam();
    // Each case gets its own store, so no change made by one case reaches the next.
    PlayerData store;
    c.set(store.playerStats);
    const Objective o = MakeObjective(c);
    // A number is complete once it reaches its target: 12 of 12 and 75 of 50 are, and so is 0 of
    // 0. A bool must equal its target, so a flag that is false meets a target of false. An unknown
    // field or type is never complete.
    EXPECT_EQ(o.IsComplete(&store), c.complete);
    // Progress is value over target, held between 0 and 1: 10 of 50 gives 0.2, 75 of 50 gives 1
    // and -7 of 50 gives 0. A zero target must not divide by zero: 0.005 against a float target of
    // 0 is expected as 0.5, as if the target were 0.01. So 0 of 0 is complete and still shows a
    // progress of 0.
    EXPECT_FLOAT_EQ(o.GetProgress(&store), c.progress);
    // The text shows the value uncapped, as in "75/50". Floats get one digit, with halves going
    // away from zero, so 0.25 of 2.75 reads "0.3/2.8". A missing field gives "0/?", while a field
    // that exists with an unknown or unfitting type gives "?"; the two texts tell which part of an
    // objective is wrong.
    EXPECT_EQ(o.GetProgressText(&store), c.text);
}

// clang-format off
const RuleCase kCases[] = {
    // A field the record lacks is found out before the type name is looked at.
    {"MissingFieldInt", "zombiekills", "int", 5, 0, false, NoChange, false, 0, "0/?"},
    {"MissingFieldFloat", "Highscore", "float", 0, 1, false, NoChange, false, 0, "0/?"},
    {"MissingFieldBool", "tutorialDone", "bool", 0, 0, false, NoChange, false, 0, "0/?"},
    {"MissingFieldUnknownType", "nope", "number", 0, 0, false, NoChange, false, 0, "0/?"},
    {"FieldNameWithSpace", " zombieKills", "int", 0, 0, false, NoChange, false, 0, "0/?"},
    {"FieldNameOtherCase", "ZombieKills", "int", 0, 0, false, NoChange, false, 0, "0/?"},
    {"EmptyObjective", "", "", 0, 0, false, NoChange, false, 0, "0/?"},

    {"IntBeyondTargetShownUncapped", "zombieKills", "int", 50, 0, false,
     [](PlayerStats& s) { s.zombieKills = 75; }, true, 1, "75/50"},
    {"IntPartWay", "zombieKills", "int", 50, 0, false,
     [](PlayerStats& s) { s.zombieKills = 10; }, false, 0.2f, "10/50"},
    {"IntExactlyOnTarget", "tankGateKills", "int", 12, 0, false,
     [](PlayerStats& s) { s.tankGateKills = 12; }, true, 1, "12/12"},
    {"IntNegative", "PlayerHealth", "int", 50, 0, false,
     [](PlayerStats& s) { s.PlayerHealth = -7; }, false, 0, "-7/50"},
    {"IntTargetZeroValueZero", "zombieKills", "int", 0, 0, false, NoChange, true, 0, "0/0"},
    {"IntTargetZeroValueOne", "zombieKills", "int", 0, 0, false,
     [](PlayerStats& s) { s.zombieKills = 1; }, true, 1, "1/0"},
    {"IntTargetZeroValueNegative", "PlayerXP", "int", 0, 0, false,
     [](PlayerStats& s) { s.PlayerXP = -3; }, false, 0, "-3/0"},
    {"IntNegativeTarget", "PlayerXP", "int", -4, 0, false, NoChange, true, 0, "0/-4"},

    {"FloatPartWay", "InfiniteHighscore", "float", 0, 10, false,
     [](PlayerStats& s) { s.InfiniteHighscore = 3.5f; }, false, 0.35f, "3.5/10.0"},
    {"FloatBeyondTarget", "InfiniteHighscore", "float", 0, 10, false,
     [](PlayerStats& s) { s.InfiniteHighscore = 42; }, true, 1, "42.0/10.0"},
    {"FloatTargetZeroValueZero", "InfiniteWaveCount", "float", 0, 0, false, NoChange, true, 0, "0.0/0.0"},
    {"FloatTargetZeroSmallValue", "InfiniteWaveCount", "float", 0, 0, false,
     [](PlayerStats& s) { s.InfiniteWaveCount = 0.01f; }, true, 1, "0.0/0.0"},
    {"FloatTargetZeroTinyValue", "InfiniteWaveCount", "float", 0, 0, false,
     [](PlayerStats& s) { s.InfiniteWaveCount = 0.005f; }, true, 0.5f, "0.0/0.0"},
    {"FloatNegative", "InfiniteWaveCount", "float", 0, 5, false,
     [](PlayerStats& s) { s.InfiniteWaveCount = -2.5f; }, false, 0, "-2.5/5.0"},
    // One digit after the point; an exact half goes away from zero.
    {"FloatHalfTenthRoundsUp", "PAtkRangeIncrease", "float", 0, 2.75f, false, NoChange, false,
     0.25f / 2.75f, "0.3/2.8"},
    {"FloatNegativeHalfTenthRoundsAwayFromZero", "InfiniteWaveCount", "float", 0, 5, false,
     [](PlayerStats& s) { s.InfiniteWaveCount = -2.25f; }, false, 0, "-2.3/5.0"},
    {"FloatJustBelowZeroKeepsItsSign", "InfiniteWaveCount", "float", 0, 5, false,
     [](PlayerStats& s) { s.InfiniteWaveCount = -0.04f; }, false, 0, "-0.0/5.0"},
    // Either side of 10^14, where the text stops being formed from the whole tenths.
    {"FloatLargestFormedFromTenths", "InfiniteWaveCount", "float", 0, 5, false,
     [](PlayerStats& s) { s.InfiniteWaveCount = 99999991988224.0f; }, true, 1, "99999991988224.0/5.0"},
    {"FloatAtTheLimit", "InfiniteWaveCount", "float", 0, 5, false,
     [](PlayerStats& s) { s.InfiniteWaveCount = 1e14f; }, true, 1, "100000000376832.0/5.0"},
    {"FloatHuge", "InfiniteWaveCount", "float", 0, 5, false,
     [](PlayerStats& s) { s.InfiniteWaveCount = 1e20f; }, true, 1, "100000002004087734272.0/5.0"},
    {"FloatInfinite", "InfiniteWaveCount", "float", 0, 5, false,
     [](PlayerStats& s) { s.InfiniteWaveCount = std::numeric_limits<float>::infinity(); }, true, 1, "inf/5.0"},

    {"BoolNotYet", "isTutorialComplete", "bool", 0, 0, true, NoChange, false, 0, "Incomplete"},
    {"BoolSet", "isTutorialComplete", "bool", 0, 0, true,
     [](PlayerStats& s) { s.isTutorialComplete = true; }, true, 1, "Complete"},
    {"BoolTargetFalseMet", "isSoundOn", "bool", 0, 0, false, NoChange, true, 1, "Complete"},

    // Type names are matched exactly.
    {"TypeCapitalised", "zombieKills", "Int", 0, 0, false,
     [](PlayerStats& s) { s.zombieKills = 9; }, false, 0, "?"},
    {"TypeUpperCase", "zombieKills", "INT", 0, 0, false, NoChange, false, 0, "?"},
    {"TypeFloatCapitalised", "InfiniteHighscore", "Float", 0, 1, false,
     [](PlayerStats& s) { s.InfiniteHighscore = 5; }, false, 0, "?"},
    {"TypeBoolean", "isTutorialComplete", "boolean", 0, 0, false, NoChange, false, 0, "?"},
    {"TypeEmpty", "zombieKills", "", 0, 0, false, NoChange, false, 0, "?"},

    // A type name that does not fit the field reads like an unknown type.
    {"IntOnFloatField", "InfiniteHighscore", "int", 1, 0, false,
     [](PlayerStats& s) { s.InfiniteHighscore = 20; }, false, 0, "?"},
    {"FloatOnIntField", "zombieKills", "float", 0, 1, false,
     [](PlayerStats& s) { s.zombieKills = 20; }, false, 0, "?"},
    {"BoolOnIntField", "zombieKills", "bool", 0, 0, false, NoChange, false, 0, "?"},
    {"IntOnVectorField", "PAtkRange", "int", 0, 0, false, NoChange, false, 0, "?"},
    {"BoolOnClaimArray", "completedObjectives", "bool", 0, 0, false, NoChange, false, 0, "?"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, ObjectiveRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The target stays at its default of 0, which a count of 0 would meet if there were a store. The
// answer false therefore comes from the missing store alone.
TEST(ObjectiveRulesStore, NoStoreReadsAsNotStarted) {
    Objective o;
    o.targetVariableName = "zombieKills";
    o.targetVariableType = "int";
    EXPECT_FALSE(o.IsComplete(nullptr));
    EXPECT_EQ(o.GetProgress(nullptr), 0);
    // The same text as for a field the record lacks.
    EXPECT_EQ(o.GetProgressText(nullptr), "0/?");
}

TEST(ObjectiveRulesStore, EveryAnswerIsReadAfresh) {
    PlayerData store;
    Objective o;
    o.targetVariableName = "goblinKills";
    o.targetVariableType = "int";
    o.targetValue = 4;
    EXPECT_EQ(o.GetProgressText(&store), "0/4");
    store.playerStats.goblinKills = 2;
    // 2 of 4 kills. The same objective answered "0/4" just before, so it must not keep an earlier
    // result.
    EXPECT_FLOAT_EQ(o.GetProgress(&store), 0.5f);
    EXPECT_FALSE(o.IsComplete(&store));
    // A load replaces the whole record; the objective follows the new one.
    PlayerStats loaded;
    loaded.goblinKills = 4;
    // The assignment overwrites the record inside the same store, so the pointer handed to the
    // objective stays the same and only the contents differ.
    store.playerStats = loaded;
    EXPECT_TRUE(o.IsComplete(&store));
    EXPECT_EQ(o.GetProgressText(&store), "4/4");
}

// The helpers and tests set only the fields they need and rely on the rest being blank. An
// objective left like this names no field, so it reads "0/?" and is not complete.
TEST(ObjectiveRulesStore, NewObjectiveIsBlank) {
    const Objective o;
    EXPECT_EQ(o.description, "");
    EXPECT_EQ(o.targetVariableName, "");
    EXPECT_EQ(o.targetVariableType, "");
    EXPECT_EQ(o.targetValue, 0);
    EXPECT_EQ(o.targetFloatValue, 0);
    EXPECT_FALSE(o.targetBoolValue);
    // With a reward of 0, an objective whose reward was never filled in adds nothing to the XP.
    EXPECT_EQ(o.xpReward, 0);
    EXPECT_FALSE(o.isClaimed);
}

}  // namespace
