// The field table: the record's fields, their order, types and section headings, and the look-up
// by name that the objectives use.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/profile/PlayerStatsField.h"
#include "profile/ProfileTestSupport.h"

namespace {

// The size is asserted first because front() and back() on an empty table are undefined.
TEST(PlayerStatsField, ListsFiftySixUniquelyNamedFieldsFromIsNewGameToIsSoundOn) {
    auto fields = PlayerStatsField::All();
    ASSERT_EQ(fields.size(), 56u);
    EXPECT_EQ(fields.front().name, "IsNewGame");
    EXPECT_EQ(fields.back().name, "isSoundOn");
    // A set keeps one copy of equal names, so a repeated name would leave it smaller than the
    // table.
    std::set<std::string_view> names;
    for (const auto& f : fields) names.insert(f.name);
    EXPECT_EQ(names.size(), fields.size());
}

// Each entry reaches its own member: changing a field through the table changes that field only.
TEST(PlayerStatsField, EveryEntryReachesItsOwnMember) {
    auto fields = PlayerStatsField::All();
    const PlayerStats fresh;
    const PlayerStats changed = profile_test::DistinctRecord();
    // Each round starts from a new record and copies one field into it, so the list of differences
    // must hold that field's name and nothing else. DistinctRecord therefore has to differ from a
    // new record in every field: a field equal in both would give an empty list and fail here.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        PlayerStats s;
        profile_test::CopyField(fields[i], changed, s);
        EXPECT_EQ(profile_test::Differences(s, fresh), std::vector<std::string>{std::string(fields[i].name)});
    }
}

TEST(PlayerStatsField, TypedAccessRefusesAnotherType) {
    PlayerStats s;
    const auto* kills = PlayerStatsField::Find("zombieKills");
    ASSERT_NE(kills, nullptr);
    // In<T> gives a pointer to the member when T is the field's type and null otherwise. The float
    // loops in the JSON tests rely on this to pick out fields by type.
    EXPECT_NE(kills->In<int>(s), nullptr);
    EXPECT_EQ(kills->In<float>(s), nullptr);
    EXPECT_EQ(kills->In<bool>(s), nullptr);
}

// The name serves twice, as the look-up key and as the suffix of the test's name, so it has to be
// unique and made of letters, digits or underscores.
struct TypeCase {
    const char* name;
    PlayerStatsFieldType type;
};

class PlayerStatsFieldTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(PlayerStatsFieldTypes, FindsTheFieldWithItsType) {
    const auto* f = PlayerStatsField::Find(GetParam().name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name, GetParam().name);
    EXPECT_EQ(f->type(), GetParam().type);
}

// The cases cover the Bool, Int, Float, Vector and BoolArray types. InfiniteWaveCount is a Float
// although it counts, so code that asks for it as an int gets null.
INSTANTIATE_TEST_SUITE_P(Fields, PlayerStatsFieldTypes,
                         ::testing::Values(TypeCase{"IsNewGame", PlayerStatsFieldType::Bool},
                                           TypeCase{"DifficultyID", PlayerStatsFieldType::Int},
                                           TypeCase{"InfiniteWaveCount", PlayerStatsFieldType::Float},
                                           TypeCase{"InfiniteHighscore", PlayerStatsFieldType::Float},
                                           TypeCase{"PAtkRange", PlayerStatsFieldType::Vector},
                                           TypeCase{"PAtkRangePosition", PlayerStatsFieldType::Vector},
                                           TypeCase{"dKnightSummon", PlayerStatsFieldType::Int},
                                           TypeCase{"statueGateKills", PlayerStatsFieldType::Int},
                                           TypeCase{"mythicGatesCompleted", PlayerStatsFieldType::Int},
                                           TypeCase{"completedObjectives", PlayerStatsFieldType::BoolArray},
                                           TypeCase{"isTutorialComplete", PlayerStatsFieldType::Bool}),
                         [](const ::testing::TestParamInfo<TypeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PlayerStatsField, LookUpIsExactAndCaseSensitive) {
    EXPECT_EQ(PlayerStatsField::Find("zombiekills"), nullptr);
    EXPECT_EQ(PlayerStatsField::Find("ZombieKills"), nullptr);
    EXPECT_EQ(PlayerStatsField::Find(" zombieKills"), nullptr);
    EXPECT_EQ(PlayerStatsField::Find(""), nullptr);
    EXPECT_EQ(PlayerStatsField::Find("General Stats"), nullptr);  // a heading is not a field
    // The same field found under its exact name shows that the nulls above come from the spelling
    // and not from a field missing in the table.
    EXPECT_NE(PlayerStatsField::Find("zombieKills"), nullptr);
}

// The summon counts put the Snake before the DarkKnight, the kill counters the other way round.
TEST(PlayerStatsField, SummonCountsAndKillCountersKeepTheirOwnKindOrder) {
    auto fields = PlayerStatsField::All();
    // Find returns a pointer into the same array that All() exposes, so subtracting the array's
    // start gives the field's index. The names passed here must exist, since a null result would
    // make the subtraction meaningless.
    auto at = [&](std::string_view n) { return PlayerStatsField::Find(n) - fields.data(); };
    EXPECT_LT(at("snakeSummon"), at("dKnightSummon"));
    EXPECT_LT(at("dKnightKills"), at("snakeKills"));
    EXPECT_LT(at("dKnightGateKills"), at("snakeGateKills"));
}

// Both ends are inclusive, so a section of one field names it twice, as Objectives does.
struct SectionCase {
    const char* heading;
    const char* first;
    const char* last;
};

TEST(PlayerStatsField, ElevenHeadingsEachOverItsRunOfFields) {
    const std::vector<SectionCase> sections = {
        {"General Stats", "IsNewGame", "InfiniteHighscore"},
        {"Player Stats", "PlayerMaxHealth", "PAtkRangeCount"},
        {"Summons", "Summon1ID", "Summon3ID"},
        {"Summon Count", "zombieSummon", "statueSummon"},
        {"Infinite Kill Tracker", "zombieKills", "statueKills"},
        {"Gate Kill Tracker", "zombieGateKills", "statueGateKills"},
        {"Gates Rolled", "commonGatesRolled", "mythicGatesRolled"},
        {"Gates Entered", "commonGatesEntered", "mythicGatesEntered"},
        {"Gates Complete", "commonGatesCompleted", "mythicGatesCompleted"},
        {"Objectives", "completedObjectives", "completedObjectives"},
        {"Settings", "isTutorialComplete", "isSoundOn"},
    };
    auto fields = PlayerStatsField::All();
    // Only the first field of a section carries the heading text and the rest leave it empty, so
    // collecting the non-empty ones gives one entry per section in table order.
    std::vector<std::string_view> headings;
    for (const auto& f : fields)
        if (!f.heading.empty()) headings.push_back(f.heading);
    // The loop below indexes headings by section number, so the counts must agree before it
    // starts.
    ASSERT_EQ(headings.size(), sections.size());

    // Holds the index where the next section must begin. Near the end, completedObjectives is
    // field 53 and fills Objectives alone, so Settings must start at 54; its last field is 55,
    // which leaves 56, the table's size.
    std::size_t expectedStart = 0;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const auto& sec = sections[k];
        EXPECT_EQ(headings[k], sec.heading);
        std::size_t first = PlayerStatsField::Find(sec.first) - fields.data();
        std::size_t last = PlayerStatsField::Find(sec.last) - fields.data();
        EXPECT_EQ(first, expectedStart) << sec.heading;  // sections follow each other without gaps
        EXPECT_EQ(fields[first].heading, sec.heading);
        // SectionOf must give the heading for every index in the run, including fields whose own
        // heading is empty.
        for (std::size_t i = first; i <= last; ++i)
            EXPECT_EQ(PlayerStatsField::SectionOf(i), sec.heading) << fields[i].name;
        expectedStart = last + 1;
    }
    EXPECT_EQ(expectedStart, fields.size());
    // One past the last field is an accepted index and gives an empty heading.
    EXPECT_EQ(PlayerStatsField::SectionOf(fields.size()), "");
}

}  // namespace
