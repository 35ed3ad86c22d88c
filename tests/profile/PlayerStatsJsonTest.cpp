// The save file's text: what a record is written as, that it reads back to the bit, and how the
// reader treats members it cannot use and text that is not a whole save.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/portable.h"
#include "game/profile/PlayerStatsField.h"
#include "game/profile/PlayerStatsJson.h"
#include "profile/ProfileTestSupport.h"

namespace {

using nlohmann::ordered_json;
using Status = PlayerStatsJson::Status;

// Replaces one member's value in a written record's text.
std::string WithMember(const PlayerStats& s, const std::string& name, const std::string& valueJson) {
    // Assigning to a name already present replaces the value and keeps its place; a new name would
    // be added at the end. The value must be valid JSON by itself, or parse throws. Because the
    // text passes through parse and dump, the reader receives the library's spelling of a number,
    // for instance 2.5E-1 as 0.25.
    ordered_json doc = ordered_json::parse(PlayerStatsJson::Write(s));
    doc[name] = ordered_json::parse(valueJson);
    return doc.dump();
}

// The erased members are gone altogether, which the reader treats differently from null: a missing
// completedObjectives is reported as unread, while null there means that there is no array.
std::string WithoutMembers(const PlayerStats& s, const std::vector<std::string>& names) {
    ordered_json doc = ordered_json::parse(PlayerStatsJson::Write(s));
    for (const auto& n : names) doc.erase(n);
    return doc.dump();
}

// ---------------- writing ----------------

TEST(PlayerStatsJsonWrite, ANewRecordIsWrittenWithTheNewGameValues) {
    const std::string text = PlayerStatsJson::Write(PlayerStats{});
    ordered_json doc = ordered_json::parse(text);

    // Indexing a missing member yields null, which equals none of these values, so an omitted
    // member fails here too. Numbers are compared by value, whether written as 1 or 1.0; the text
    // searches below are what fix the spelling.
    EXPECT_EQ(doc["IsNewGame"], false);
    EXPECT_EQ(doc["DifficultyID"], 1);
    EXPECT_EQ(doc["IsInfinite"], true);
    EXPECT_EQ(doc["InfiniteWaveCount"], 0);
    EXPECT_EQ(doc["InfiniteHighscore"], 0);
    EXPECT_EQ(doc["PlayerMaxHealth"], 100);
    EXPECT_EQ(doc["PlayerHealth"], 100);
    EXPECT_EQ(doc["PlayerXP"], 0);
    EXPECT_EQ(doc["PAtkDam"], 1);
    EXPECT_EQ(doc["PAtkSpeed"], 1.0);
    EXPECT_EQ(doc["PAtkRangeCount"], 1);
    // Floats in their shortest text, the hand-placed -0.8699999 kept as it is.
    EXPECT_NE(text.find("\"PAtkRangeIncrease\":0.25,"), std::string::npos) << text;
    // A whole float is written without a decimal point, so y appears as 1 and not 1.0.
    EXPECT_NE(text.find("\"PAtkRange\":{\"x\":1.6,\"y\":1,\"z\":5.2}"), std::string::npos) << text;
    EXPECT_NE(text.find("\"PAtkRangePosition\":{\"x\":-0.8699999,\"y\":0.12,\"z\":0.036}"), std::string::npos)
        << text;

    // Every other member is 0 or false (the objective array is absent).
    const std::set<std::string> named = {
        "IsNewGame", "DifficultyID",      "IsInfinite", "PlayerMaxHealth",   "PlayerHealth",  "PAtkDam",
        "PAtkSpeed", "PAtkRangeIncrease", "PAtkRange",  "PAtkRangePosition", "PAtkRangeCount"};
    // Walking the whole document instead of a list of names means that a newly added field must
    // either start at 0 or false or be entered in the set above.
    for (auto& [key, value] : doc.items()) {
        if (named.count(key)) continue;
        // An absent array is still written, as null, so the member is always there to be found.
        // Booleans need their own branch because in this library false does not compare equal to
        // 0.
        if (key == "completedObjectives")
            EXPECT_TRUE(value.is_null());
        else if (value.is_boolean())
            EXPECT_EQ(value, false) << key;
        else
            EXPECT_EQ(value, 0) << key;
    }
}

TEST(PlayerStatsJsonWrite, IsOneCompactObjectOfPlainAscii) {
    const std::string text = PlayerStatsJson::Write(profile_test::DistinctRecord());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');
    for (char c : text) {
        EXPECT_FALSE(c == ' ' || c == '\n' || c == '\r' || c == '\t') << "white space in " << text;
        // Plain char may be signed, and then a byte of 0x80 or more would be negative and pass the
        // comparison; the cast prevents that.
        EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80);
    }
}

TEST(PlayerStatsJsonWrite, MembersFollowTheFieldTableFromIsNewGameToIsSoundOn) {
    PlayerStats s;
    s.completedObjectives = std::vector<bool>{true};
    // ordered_json keeps members in the order of the text. The default json type would sort them
    // by name and hide a wrong order.
    ordered_json doc = ordered_json::parse(PlayerStatsJson::Write(s));
    std::vector<std::string> keys;
    for (auto& [key, value] : doc.items()) keys.push_back(key);

    std::vector<std::string> table;
    for (const auto& f : PlayerStatsField::All()) table.emplace_back(f.name);
    EXPECT_EQ(keys, table);
    // The comparison with the table alone would still pass if the table and the written text were
    // reordered together. The fixed positions below catch that, and they need the size checked
    // before they index.
    ASSERT_EQ(keys.size(), 56u);
    EXPECT_EQ(keys.front(), "IsNewGame");
    EXPECT_EQ(keys.back(), "isSoundOn");
    EXPECT_EQ(keys[52], "mythicGatesCompleted");
    EXPECT_EQ(keys[53], "completedObjectives");
    EXPECT_EQ(keys[54], "isTutorialComplete");

    // Vectors carry x, y, z in that order.
    std::vector<std::string> axes;
    for (auto& [key, value] : doc["PAtkRange"].items()) axes.push_back(key);
    EXPECT_EQ(axes, (std::vector<std::string>{"x", "y", "z"}));
}

TEST(PlayerStatsJsonWrite, ObjectiveFlagsAreAnArrayInListOrder) {
    PlayerStats s;
    s.completedObjectives = std::vector<bool>{true, false, true};
    const std::string text = PlayerStatsJson::Write(s);
    // The comma in the expected text also shows that another member follows the array.
    EXPECT_NE(text.find("\"completedObjectives\":[true,false,true],"), std::string::npos) << text;
}

// An absent array and an empty one are separate cases, and each must come back as itself.
struct ArrayCase {
    const char* label;
    std::optional<std::vector<bool>> flags;
};

class ObjectiveArrayRoundTrip : public ::testing::TestWithParam<ArrayCase> {};

TEST_P(ObjectiveArrayRoundTrip, ReadsBackAsWritten) {
    PlayerStats s;
    s.completedObjectives = GetParam().flags;
    auto read = PlayerStatsJson::Read(PlayerStatsJson::Write(s));
    ASSERT_EQ(read.status, Status::Ok);
    // Comparing the optionals, not just their contents, is what tells "no array" from "an array
    // with no flags".
    EXPECT_EQ(read.stats.completedObjectives, GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(
    Arrays, ObjectiveArrayRoundTrip,
    ::testing::Values(ArrayCase{"absent", std::nullopt}, ArrayCase{"empty", std::vector<bool>{}},
                      ArrayCase{"one", std::vector<bool>{true}},
                      ArrayCase{"many", std::vector<bool>(300, true)},
                      ArrayCase{"mixed", std::vector<bool>{false, true, false, false, true}}),
    [](const auto& info) { return std::string(info.param.label); });

// A float that JSON cannot hold must not make the whole file unreadable.
TEST(PlayerStatsJsonWrite, NonFiniteFloatsBecomeNullAndTheRestStillReads) {
    // The three floats are set in one order and expected back in another, since unreadMembers
    // follows the field table: InfiniteHighscore comes before PAtkSpeed and PAtkRange.
    PlayerStats s = profile_test::DistinctRecord();
    s.PAtkSpeed = std::nanf("");
    s.PAtkRange.y = INFINITY;
    s.InfiniteHighscore = -INFINITY;
    auto read = PlayerStatsJson::Read(PlayerStatsJson::Write(s));
    ASSERT_EQ(read.status, Status::Partial);
    EXPECT_EQ(read.unreadMembers, (std::vector<std::string>{"InfiniteHighscore", "PAtkSpeed", "PAtkRange"}));
    const PlayerStats fresh;
    EXPECT_EQ(read.stats.PAtkSpeed, fresh.PAtkSpeed);
    // Only y was infinite, yet the whole vector returns to its new-record value. A vector is read
    // completely or not at all, so the saved x and z are dropped with it.
    EXPECT_EQ(read.stats.PAtkRange, fresh.PAtkRange);
    EXPECT_EQ(read.stats.InfiniteHighscore, fresh.InfiniteHighscore);
    EXPECT_EQ(read.stats.zombieKills, s.zombieKills);
}

// ---------------- round trip ----------------

TEST(PlayerStatsJsonRoundTrip, EveryFieldReadsBackToTheBit) {
    // DistinctRecord is used because a field that the reader skipped would keep its new-record
    // value and so show up as a difference.
    const PlayerStats s = profile_test::DistinctRecord();
    auto read = PlayerStatsJson::Read(PlayerStatsJson::Write(s));
    ASSERT_EQ(read.status, Status::Ok) << read.problem;
    EXPECT_TRUE(read.unreadMembers.empty());
    EXPECT_EQ(profile_test::Differences(read.stats, s), std::vector<std::string>{});
    // And the new record too.
    auto fresh = PlayerStatsJson::Read(PlayerStatsJson::Write(PlayerStats{}));
    // Status is Ok although completedObjectives was written as null, because null is that member's
    // normal form when there is no array.
    ASSERT_EQ(fresh.status, Status::Ok);
    EXPECT_EQ(profile_test::Differences(fresh.stats, PlayerStats{}), std::vector<std::string>{});
}

class FloatRoundTrip : public ::testing::TestWithParam<float> {};

// Puts the value into every float and every vector component of a record.
TEST_P(FloatRoundTrip, EveryFloatFieldKeepsTheExactValue) {
    const float v = GetParam();
    PlayerStats s = profile_test::DistinctRecord();
    for (const auto& f : PlayerStatsField::All()) {
        // In<T> is null for fields of another type, so these two tests write only to floats and
        // vectors and leave ints, bools and the flag array alone. The middle component gets -v, so
        // each value is tried with both signs inside one vector.
        if (float* p = f.In<float>(s)) *p = v;
        if (engine::Vec3* p = f.In<engine::Vec3>(s)) *p = {v, -v, v};
    }
    auto read = PlayerStatsJson::Read(PlayerStatsJson::Write(s));
    ASSERT_EQ(read.status, Status::Ok) << profile_test::FloatBits(v) << " " << PlayerStatsJson::Write(s);
    EXPECT_EQ(profile_test::Differences(read.stats, s), std::vector<std::string>{})
        << profile_test::FloatBits(v);
}

// The list holds both zeros, the largest finite values, the smallest normal ones and denormals
// such as FLT_TRUE_MIN and 1e-40f. Infinities and NaN do not belong here: they are written as
// null, so the read would end Partial and fail the status check.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatRoundTrip,
    ::testing::Values(-0.8699999f, -0.87f, 1.6f, 0.25f, 0.1f, 0.0f, -0.0f, 1.0f, 12.0f, 16777216.0f,
                      16777217.0f, 123456790.0f, 1e20f, -1e20f, FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN,
                      FLT_TRUE_MIN, -FLT_TRUE_MIN, 1e-40f, FLT_EPSILON,
                      // Read through a double this one comes back one bit off.
                      engine::BitCast<float>(0x15ae43fdu), engine::BitCast<float>(0x95ae43fdu)),
    // Each value by its place and its bits: some print alike, 16777217 is 16777216 as a float.
    [](const ::testing::TestParamInfo<float>& info) {
        return std::to_string(info.index) + "_bits_" + profile_test::FloatBits(info.param);
    });

// A large sample of bit patterns across the whole float range.
TEST(PlayerStatsJsonRoundTrip, RandomFloatsKeepTheirBits) {
    // The fixed seed gives the same sequence on each run, so a failing record can be reproduced.
    std::mt19937 rng(20240607);
    int checked = 0;
    // Each record adds 10 to the count, so the loop runs through 2000 records.
    while (checked < 20000) {
        PlayerStats s;
        for (const auto& f : PlayerStatsField::All()) {
            // Draws raw 32-bit patterns until one is a finite float. Infinities and NaNs have all
            // exponent bits set, about one pattern in 256, so a redraw is rare.
            auto next = [&] {
                for (;;) {
                    float v = engine::BitCast<float>(static_cast<std::uint32_t>(rng()));
                    if (std::isfinite(v)) return v;
                }
            };
            if (float* p = f.In<float>(s)) *p = next();
            // A braced list is evaluated from left to right, so x, y and z take their draws in a
            // fixed order and the sequence stays repeatable.
            if (engine::Vec3* p = f.In<engine::Vec3>(s)) *p = {next(), next(), next()};
        }
        auto read = PlayerStatsJson::Read(PlayerStatsJson::Write(s));
        // Asserting stops at the first bad record, which is printed, instead of reporting
        // thousands of them.
        ASSERT_EQ(read.status, Status::Ok) << PlayerStatsJson::Write(s);
        ASSERT_EQ(profile_test::Differences(read.stats, s), std::vector<std::string>{})
            << PlayerStatsJson::Write(s);
        checked += 10;  // 4 floats and 2 vectors per record
    }
}

// Negative health and kill counts read back unchanged, so the reader checks only that a number
// fits the type, not that it makes sense in the game.
TEST(PlayerStatsJsonRoundTrip, IntExtremesReadBack) {
    PlayerStats s;
    s.PlayerXP = INT_MAX;
    s.PlayerHealth = INT_MIN;
    s.zombieKills = -1;
    auto read = PlayerStatsJson::Read(PlayerStatsJson::Write(s));
    ASSERT_EQ(read.status, Status::Ok);
    EXPECT_EQ(read.stats.PlayerXP, INT_MAX);
    EXPECT_EQ(read.stats.PlayerHealth, INT_MIN);
    EXPECT_EQ(read.stats.zombieKills, -1);
}

// ---------------- members that cannot be read ----------------

struct BadMemberCase {
    const char* label;
    const char* member;
    const char* value;  // JSON text
};

class BadMember : public ::testing::TestWithParam<BadMemberCase> {};

TEST_P(BadMember, KeepsTheNewRecordValueAndReadsEverythingElse) {
    const auto& c = GetParam();
    const PlayerStats saved = profile_test::DistinctRecord();
    auto read = PlayerStatsJson::Read(WithMember(saved, c.member, c.value));
    // One unusable member makes the read Partial, not Damaged, and only that member is named.
    ASSERT_EQ(read.status, Status::Partial) << read.problem;
    EXPECT_EQ(read.unreadMembers, std::vector<std::string>{c.member});
    // The bad member holds a new record's value, never a wrapped or truncated one; every other
    // member holds the saved value.
    PlayerStats expected = saved;
    const auto* field = PlayerStatsField::Find(c.member);
    ASSERT_NE(field, nullptr);
    const PlayerStats fresh;
    // CopyField takes its source before its target, so this puts the new-record value of the one
    // bad field over the saved record. For PlayerXP 3000000000 the expected value is then 0, where
    // wrapping to 32 bits would have given -1294967296.
    profile_test::CopyField(*field, fresh, expected);
    EXPECT_EQ(profile_test::Differences(read.stats, expected), std::vector<std::string>{});
}

// The int limits are tried one step outside: 2147483648 and -2147483649. A fraction is refused,
// not cut to 2, and booleans and numbers never stand in for each other. 1e39 is a good double but
// lies beyond the largest float, about 3.4e38. One bad axis or array element rejects the whole
// member. There is no null case for completedObjectives, because null is a valid value there.
INSTANTIATE_TEST_SUITE_P(
    Members, BadMember,
    ::testing::Values(
        BadMemberCase{"IntAboveRange", "PlayerXP", "3000000000"},
        BadMemberCase{"IntJustAboveRange", "PlayerXP", "2147483648"},
        BadMemberCase{"IntJustBelowRange", "PlayerHealth", "-2147483649"},
        BadMemberCase{"IntHugeExponent", "PAtkDam", "1e20"},
        BadMemberCase{"IntThirtyDigits", "zombieKills", "123456789012345678901234567890"},
        BadMemberCase{"IntNegativeThirtyDigits", "zombieKills", "-123456789012345678901234567890"},
        BadMemberCase{"IntFraction", "DifficultyID", "2.5"}, BadMemberCase{"IntAsText", "PAtkDam", "\"5\""},
        BadMemberCase{"IntAsBool", "PlayerMaxHealth", "true"}, BadMemberCase{"IntNull", "Summon1ID", "null"},
        BadMemberCase{"IntArray", "Summon2ID", "[1]"}, BadMemberCase{"BoolAsNumber", "IsNewGame", "1"},
        BadMemberCase{"BoolAsText", "isSoundOn", "\"true\""},
        BadMemberCase{"BoolNull", "isTutorialComplete", "null"},
        BadMemberCase{"FloatAsText", "PAtkSpeed", "\"1.0\""},
        BadMemberCase{"FloatAsBool", "InfiniteWaveCount", "false"},
        BadMemberCase{"FloatBeyondFloatRange", "InfiniteHighscore", "1e39"},
        BadMemberCase{"FloatBeyondFloatRangeNegative", "PAtkRangeIncrease", "-3.5e38"},
        BadMemberCase{"FloatNull", "PAtkSpeed", "null"},
        BadMemberCase{"VectorAsArray", "PAtkRange", "[1,2,3]"},
        BadMemberCase{"VectorMissingAxis", "PAtkRange", "{\"x\":1,\"y\":2}"},
        BadMemberCase{"VectorAxisAsText", "PAtkRangePosition", "{\"x\":1,\"y\":2,\"z\":\"3\"}"},
        BadMemberCase{"VectorAxisOutOfRange", "PAtkRangePosition", "{\"x\":1,\"y\":1e300,\"z\":3}"},
        BadMemberCase{"VectorAsNumber", "PAtkRange", "5"},
        BadMemberCase{"ArrayWithNumber", "completedObjectives", "[true,1]"},
        BadMemberCase{"ArrayAsBool", "completedObjectives", "true"},
        BadMemberCase{"ArrayAsObject", "completedObjectives", "{\"0\":true}"},
        BadMemberCase{"ArrayOfArrays", "completedObjectives", "[[true]]"}),
    [](const auto& info) { return std::string(info.param.label); });

// A double holds every int and every float exactly, so one column serves both types and is cast to
// the field's own type when compared.
struct GoodValueCase {
    const char* label;
    const char* member;
    const char* value;
    double expected;
};

class AcceptedValue : public ::testing::TestWithParam<GoodValueCase> {};

// Values that are not what the writer produces but still mean one exact number of the field's type.
TEST_P(AcceptedValue, IsReadAsTheNumberItMeans) {
    const auto& c = GetParam();
    auto read = PlayerStatsJson::Read(WithMember(PlayerStats{}, c.member, c.value));
    ASSERT_EQ(read.status, Status::Ok) << read.problem;
    // The result is used without a null check, so the case must name a real field. It must also be
    // an int or float field, since for other types neither branch below would compare anything.
    const auto* field = PlayerStatsField::Find(c.member);
    if (const int* i = field->In<int>(read.stats)) {
        EXPECT_EQ(*i, static_cast<int>(c.expected));
    }
    if (const float* f = field->In<float>(read.stats)) {
        EXPECT_EQ(*f, static_cast<float>(c.expected));
    }
}

// Both int limits are accepted, the counterpart of the refused neighbours in the BadMember list.
// 18446744073709551615 has no exact float and is read as the nearest one, 2 to the power of 64.
// Too small and too large are treated differently: 1e-60 becomes 0 and counts as read, whereas
// 1e39 is reported as unread.
INSTANTIATE_TEST_SUITE_P(Values, AcceptedValue,
                         ::testing::Values(GoodValueCase{"IntMax", "PlayerXP", "2147483647", 2147483647.0},
                                           GoodValueCase{"IntMin", "PlayerXP", "-2147483648", -2147483648.0},
                                           GoodValueCase{"IntMinusZero", "PlayerXP", "-0", 0.0},
                                           GoodValueCase{"FloatFromInteger", "InfiniteWaveCount", "12", 12.0},
                                           GoodValueCase{"FloatFromBigInteger", "InfiniteWaveCount",
                                                         "18446744073709551615", 18446744073709551616.0},
                                           GoodValueCase{"FloatExponent", "PAtkSpeed", "2.5E-1", 0.25},
                                           GoodValueCase{"FloatTooPreciseText", "PAtkSpeed",
                                                         "1.00000000000000000000000000001", 1.0},
                                           GoodValueCase{"FloatLargest", "PAtkSpeed", "3.4028235e38",
                                                         FLT_MAX},
                                           GoodValueCase{"FloatUnderflowsToZero", "PAtkSpeed", "1e-60", 0.0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PlayerStatsJsonRead, MissingMembersKeepNewRecordValuesAndAreNamedInTableOrder) {
    const PlayerStats saved = profile_test::DistinctRecord();
    // The names are removed in a jumbled order on purpose of the check below, which expects them
    // sorted by table position, IsNewGame first and isSoundOn last.
    auto read = PlayerStatsJson::Read(
        WithoutMembers(saved, {"isSoundOn", "PAtkDam", "completedObjectives", "IsNewGame"}));
    ASSERT_EQ(read.status, Status::Partial);
    EXPECT_EQ(read.unreadMembers,
              (std::vector<std::string>{"IsNewGame", "PAtkDam", "completedObjectives", "isSoundOn"}));
    const PlayerStats fresh;
    EXPECT_EQ(read.stats.PAtkDam, fresh.PAtkDam);
    EXPECT_EQ(read.stats.IsNewGame, fresh.IsNewGame);
    EXPECT_EQ(read.stats.isSoundOn, fresh.isSoundOn);
    // The array is absent in the result just as it would be after a null, but here the member is
    // also listed as unread.
    EXPECT_FALSE(read.stats.completedObjectives.has_value());
    EXPECT_EQ(read.stats.PlayerXP, saved.PlayerXP);
    EXPECT_EQ(read.stats.isTutorialComplete, saved.isTutorialComplete);
}

// A complete JSON object is enough to avoid Damaged, even if it supplies no field at all, so
// callers cannot take Partial to mean that something was recovered.
TEST(PlayerStatsJsonRead, AnEmptyObjectIsANewRecordWithEveryMemberNamed) {
    auto read = PlayerStatsJson::Read("{}");
    ASSERT_EQ(read.status, Status::Partial);
    EXPECT_EQ(read.unreadMembers.size(), 56u);
    EXPECT_EQ(profile_test::Differences(read.stats, PlayerStats{}), std::vector<std::string>{});
}

TEST(PlayerStatsJsonRead, UnknownMembersAreIgnored) {
    const PlayerStats saved = profile_test::DistinctRecord();
    ordered_json doc = ordered_json::parse(PlayerStatsJson::Write(saved));
    doc["fromANewerVersion"] = {{"nested", {1, 2, {{"deep", nullptr}}}}};
    // If names were matched without regard to case, this 5 would replace the saved zombieKills and
    // appear in the differences below.
    doc["zombiekills"] = 5;  // not a field: names are case-sensitive
    auto read = PlayerStatsJson::Read(doc.dump());
    // Extra members do not lower the status to Partial; only fields of the table that could not be
    // read do that.
    ASSERT_EQ(read.status, Status::Ok);
    EXPECT_EQ(profile_test::Differences(read.stats, saved), std::vector<std::string>{});
}

TEST(PlayerStatsJsonRead, WhiteSpaceAroundTheObjectIsFine) {
    const std::string text = " \n\t" + PlayerStatsJson::Write(profile_test::DistinctRecord()) + "\r\n ";
    EXPECT_EQ(PlayerStatsJson::Read(text).status, Status::Ok);
}

// ---------------- text that is not a whole save ----------------

struct DamagedCase {
    const char* label;
    // A std::string and not a C string, because several cases contain NUL bytes that must count
    // towards the length.
    std::string text;
};

// The case list below calls this while the parameters are being built, before any test body runs.
std::string Valid() {
    return PlayerStatsJson::Write(profile_test::DistinctRecord());
}

class DamagedText : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedText, IsDamagedWithAReason) {
    auto read = PlayerStatsJson::Read(GetParam().text);
    // Only the status and a non-empty reason are required; the record returned with a Damaged
    // result is not checked, so nothing here promises its contents.
    EXPECT_EQ(read.status, Status::Damaged);
    EXPECT_FALSE(read.problem.empty());
}

// Null, Array, Number and String are valid JSON but not objects. NulInside passes its length, 31,
// because the text would otherwise end at the NUL. 1e400 does not fit a double and condemns the
// whole text, while 1e39 in the BadMember list costs only one member. TooLarge wraps kMaxBytes
// letters in 10 more characters, so it is over the cap although its JSON is well formed.
INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedText,
    ::testing::Values(
        DamagedCase{"Empty", ""}, DamagedCase{"OnlyWhiteSpace", " \n "}, DamagedCase{"OpenBrace", "{"},
        DamagedCase{"Truncated", Valid().substr(0, Valid().size() / 2)},
        DamagedCase{"LastBraceMissing", Valid().substr(0, Valid().size() - 1)},
        DamagedCase{"NulPadding", Valid() + std::string(64, '\0')},
        DamagedCase{"AllNul", std::string(512, '\0')},
        DamagedCase{"NulInside", std::string("{\"IsNewGame\":true,\0\"PAtkDam\":3}", 31)},
        DamagedCase{"SecondValue", Valid() + " {}"}, DamagedCase{"TrailingGarbage", Valid() + "x"},
        DamagedCase{"TrailingComma", Valid() + ","}, DamagedCase{"Null", "null"}, DamagedCase{"Array", "[]"},
        DamagedCase{"Number", "42"}, DamagedCase{"String", "\"save\""},
        DamagedCase{"NotJson", "IsNewGame=true"}, DamagedCase{"Comments", "/* old */" + Valid()},
        DamagedCase{"NumberBeyondDouble", "{\"PAtkSpeed\":1e400}"},
        DamagedCase{"InvalidUtf8", "{\"\xff\xfe\":1}"},
        DamagedCase{"TooLarge", "{\"pad\":\"" + std::string(PlayerStatsJson::kMaxBytes, 'a') + "\"}"}),
    [](const auto& info) { return std::string(info.param.label); });

// However the file was cut short, what is left is never taken for a save.
TEST(PlayerStatsJsonRead, EveryShorterPrefixOfASaveIsDamaged) {
    // The last character is the brace that closes the outer object, so every shorter prefix, from
    // the empty one upwards, is incomplete. The full text is read at the end to show that the
    // failures come from the cutting.
    const std::string text = Valid();
    for (std::size_t n = 0; n < text.size(); ++n)
        ASSERT_EQ(PlayerStatsJson::Read(std::string_view(text).substr(0, n)).status, Status::Damaged) << n;
    EXPECT_EQ(PlayerStatsJson::Read(text).status, Status::Ok);
}

TEST(PlayerStatsJsonRead, AFileJustUnderTheCapIsStillRead) {
    std::string text = Valid();
    // Fills up with trailing spaces, which are allowed after the object, so that length alone
    // decides the result. The cap is inclusive: exactly kMaxBytes is read and one more space makes
    // the text Damaged. The plain save must itself be shorter than the cap, or this unsigned
    // subtraction would wrap.
    text += std::string(PlayerStatsJson::kMaxBytes - text.size(), ' ');
    ASSERT_EQ(text.size(), PlayerStatsJson::kMaxBytes);
    EXPECT_EQ(PlayerStatsJson::Read(text).status, Status::Ok);
    EXPECT_EQ(PlayerStatsJson::Read(text + " ").status, Status::Damaged);
}

TEST(PlayerStatsJsonRead, DeeplyNestedUnknownMemberDoesNotStopTheRead) {
    // The text is 200006 bytes long and must stay within kMaxBytes, or the size check would answer
    // Damaged before the nesting mattered. A reader that used a stack frame for each of the 100000
    // levels could run out of stack. Partial is right because the object is whole but holds none
    // of the table's fields.
    std::string deep = "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_EQ(PlayerStatsJson::Read(deep).status, Status::Partial);
}

}  // namespace
