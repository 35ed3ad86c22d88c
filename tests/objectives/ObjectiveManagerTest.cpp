// The claim flags kept in the record: sizing them to the list and paying a claimed reward.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <variant>
#include <vector>

#include "CaseNames.h"
#include "engine/log.h"
#include "game/profile/PlayerStatsField.h"
#include "objectives/ObjectiveFixture.h"

namespace {

using objectives_test::IntGoal;
using objectives_test::ObjectiveScreen;
using Flags = std::vector<bool>;

// All n goals read the same counter, with targets 10, 20, 30 and rewards 25, 50, 75 and so on. The
// third goal, index 2, therefore needs 30 kills and pays 75.
std::vector<Objective> Goals(int n) {
    std::vector<Objective> goals;
    for (int i = 0; i < n; ++i) goals.push_back(IntGoal("zombieKills", 10 * (i + 1), 25 * (i + 1)));
    return goals;
}

// Leaves out the list and its rows, so claims in these tests come only from the test's own calls
// to the manager.
ObjectiveScreen::Options ManagerOnly() {
    ObjectiveScreen::Options o;
    o.withList = false;
    return o;
}

TEST(ObjectiveClaimArray, SizedToTheListWhenCreated) {
    ObjectiveScreen screen(Goals(4), ManagerOnly());
    ASSERT_TRUE(screen.store->playerStats.completedObjectives.has_value());
    // No frame has been run, so the array must already have its size when the screen's constructor
    // returns.
    EXPECT_EQ(*screen.store->playerStats.completedObjectives, Flags(4, false));
}

TEST(ObjectiveClaimArray, EmptyListMakesAnEmptyArray) {
    ObjectiveScreen screen({}, ManagerOnly());
    // An empty array and no array are different states of the record. With no objectives the array
    // must still be there, with length 0.
    ASSERT_TRUE(screen.store->playerStats.completedObjectives.has_value());
    EXPECT_TRUE(screen.store->playerStats.completedObjectives->empty());
}

// One load and its outcome: the flags that fit keep their place, surplus ones are cut from the
// end, and new places are filled with false. An empty optional in loaded is a record without any
// array.
struct ResizeCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* label;
    std::optional<Flags> loaded;
    int listLength;
    Flags expected;
};

// GoogleTest finds this by argument type and shows the label in failures in place of the raw bytes
// of the struct.
void PrintTo(const ResizeCase& c, std::ostream* os) {
    *os << c.label;
}

class ObjectiveClaimResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ObjectiveClaimResize, KeepsTheClaimsThatFit) {
    const ResizeCase& c = GetParam();
    ObjectiveScreen screen(Goals(c.listLength), ManagerOnly());
    // A load brings its own array, of whatever length the saving version had.
    screen.store->playerStats.completedObjectives = c.loaded;
    // Creating the manager has already sized the array once, and the assignment above undid that,
    // so the sync has to be called again to fit the loaded flags to the list.
    screen.manager->SyncCompletedObjectivesArray();
    // Guards the dereference below, which is undefined on an empty optional; the "AbsentCreated"
    // case gets here with none unless the sync makes one.
    ASSERT_TRUE(screen.store->playerStats.completedObjectives.has_value());
    EXPECT_EQ(*screen.store->playerStats.completedObjectives, c.expected);
}

// The cut case loses two set flags, at 3 and 4, and the padded case gains five false ones. A list
// of length 0 leaves an empty array, not an absent one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectiveClaimResize,
    ::testing::Values(ResizeCase{"FiveCutToThree", Flags{true, false, true, true, true}, 3,
                                 Flags{true, false, true}},
                      ResizeCase{"ThreePaddedToEight", Flags{true, false, true}, 8,
                                 Flags{true, false, true, false, false, false, false, false}},
                      ResizeCase{"SameLengthKept", Flags{false, true, true}, 3, Flags{false, true, true}},
                      ResizeCase{"AbsentCreated", std::nullopt, 2, Flags{false, false}},
                      ResizeCase{"ToEmptyList", Flags{true, true}, 0, Flags{}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ObjectiveClaimArray, WithoutStoreWarnsAndChangesNothing) {
    // Must be made before the screen, because the warning counted below is logged while the screen
    // is being built.
    engine::CapturingLog log;
    ObjectiveScreen::Options o = ManagerOnly();
    o.withStore = false;
    ObjectiveScreen screen(Goals(3), o);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "PlayerData or PlayerStats is missing."), 1);
    EXPECT_FALSE(screen.manager->IsClaimed(0));

    // Drops the warning from the start, so that the check after the claim can only be met by a new
    // one.
    log.Clear();
    screen.manager->ClaimReward(0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "PlayerData or PlayerStats is missing."));
    // Index 0 fits the list of 3, but without a record there is no flag to set, so the claim is
    // refused with the same message as an index out of range.
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error,
                     "Invalid index: 0. Cannot claim reward. Objectives count: 3, Completed array length: "));
    EXPECT_FALSE(screen.manager->objectives[0].isClaimed);
}

TEST(ObjectiveIsClaimed, OnlySetFlagsInsideTheArray) {
    ObjectiveScreen screen(Goals(3), ManagerOnly());
    // Refers to the optional inside the record, so the assignment and the reset below change what
    // the manager reads.
    auto& claims = screen.store->playerStats.completedObjectives;
    // Two flags for three goals: index 2 is valid in the list but has no flag, and has to read as
    // unclaimed without touching the array.
    claims = Flags{false, true};
    EXPECT_FALSE(screen.manager->IsClaimed(0));
    EXPECT_TRUE(screen.manager->IsClaimed(1));
    EXPECT_FALSE(screen.manager->IsClaimed(2)) << "beyond the array's end";
    EXPECT_FALSE(screen.manager->IsClaimed(-1));
    claims.reset();
    EXPECT_FALSE(screen.manager->IsClaimed(1)) << "no array at all";
}

TEST(ObjectiveClaimReward, ClaimWithoutArrayCreatesItThenPays) {
    ObjectiveScreen screen(Goals(3), ManagerOnly());
    PlayerStats& stats = screen.store->playerStats;
    stats.completedObjectives.reset();
    stats.PlayerXP = 40;
    // The array has to be made before the index is checked against it. Three false flags are
    // created, the third is set, and its reward of 75 takes the XP from 40 to 115.
    screen.manager->ClaimReward(2);
    ASSERT_TRUE(stats.completedObjectives.has_value());
    EXPECT_EQ(*stats.completedObjectives, (Flags{false, false, true}));
    EXPECT_EQ(stats.PlayerXP, 40 + screen.manager->objectives[2].xpReward);
    // The claim is noted twice, in the record's flag and on the objective itself, and the two must
    // agree.
    EXPECT_TRUE(screen.manager->objectives[2].isClaimed);
    EXPECT_FALSE(screen.manager->objectives[1].isClaimed);
}

TEST(ObjectiveClaimReward, ClaimSavesNothing) {
    ObjectiveScreen screen(Goals(2), ManagerOnly());
    // The count is compared with this starting value and not with 0, so writes made while the
    // screen was built do not matter.
    const int writes = screen.storage->writeCount;
    screen.manager->ClaimReward(0);
    EXPECT_EQ(screen.storage->writeCount, writes);
}

// A refused index with the whole log line it must produce; the text is compared in full, so any
// change of wording in the manager has to be made here too.
struct BadIndexCase {
    int index;
    const char* line;
};

void PrintTo(const BadIndexCase& c, std::ostream* os) {
    *os << "index " << c.index;
}

class ObjectiveClaimBadIndex : public ::testing::TestWithParam<BadIndexCase> {};

TEST_P(ObjectiveClaimBadIndex, LogsAndChangesNothing) {
    ObjectiveScreen screen(Goals(5), ManagerOnly());
    PlayerStats& stats = screen.store->playerStats;
    stats.PlayerXP = 12;
    // Made after the screen, so messages from building it are not counted among the errors.
    engine::CapturingLog log;
    screen.manager->ClaimReward(GetParam().index);
    // Also makes sure that there is a last line to read below; back() on an empty log would be
    // undefined.
    ASSERT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
    EXPECT_EQ(log.Lines().back().text, GetParam().line);
    EXPECT_EQ(stats.PlayerXP, 12);
    // A refused claim must leave the XP, the flags and the objectives' own marks as they were, so
    // all three are checked.
    EXPECT_EQ(*stats.completedObjectives, Flags(5, false));
    for (const Objective& o : screen.manager->objectives) EXPECT_FALSE(o.isClaimed);
}

// Five goals have the indexes 0 to 4. The cases take one far beyond, the first one past the end,
// and one below zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectiveClaimBadIndex,
    ::testing::Values(
        BadIndexCase{7,
                     "Invalid index: 7. Cannot claim reward. Objectives count: 5, Completed array length: 5"},
        BadIndexCase{5,
                     "Invalid index: 5. Cannot claim reward. Objectives count: 5, Completed array length: 5"},
        BadIndexCase{
            -1, "Invalid index: -1. Cannot claim reward. Objectives count: 5, Completed array length: 5"}),
    case_names::Printed());

}  // namespace

// The progress stamp lets the rows and the badge skip frames in which nothing changed: it must
// move on for every change a goal can show, and hold still when nothing changed.
TEST(ObjectiveProgressStamp, MovesOnForEveryChangeAGoalCanShowAndOnlyThen) {
    ObjectiveScreen screen(Goals(3), ManagerOnly());
    screen.Frames(3);  // past the store's load of the (absent) save file
    ObjectiveManager& m = *screen.manager;
    PlayerStats& stats = screen.store->playerStats;
    // Set up before the first stamp is read, so that the later step "another store" changes
    // nothing but the manager's pointer.
    PlayerData& otherStore = screen.scene->CreateObject("OtherStore").AddComponent<PlayerData>();
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The steps build on each other and must keep their order. The flags go from {0,0,0} to
    // {0,1,0}, {0,1,1}, {0,1} and {0,1,0}, then to no array, and the sync brings back {0,0,0}.
    // Steps that dereference the array have to come before it is dropped.
    const std::vector<Change> changes = {
        {"a counter", [&] { stats.zombieKills += 1; }},
        {"a float", [&] { stats.InfiniteHighscore = 12.5f; }},
        {"a flag", [&] { stats.isTutorialComplete = !stats.isTutorialComplete; }},
        {"a claim", [&] { (*stats.completedObjectives)[1] = true; }},
        {"the last flag claimed", [&] { stats.completedObjectives->back() = true; }},
        {"the last flag cut off", [&] { stats.completedObjectives->pop_back(); }},
        {"an unclaimed flag put back in its place", [&] { stats.completedObjectives->push_back(false); }},
        {"the claims dropped", [&] { stats.completedObjectives.reset(); }},
        {"the claims sized again", [&] { m.SyncCompletedObjectivesArray(); }},
        {"the record replaced by a load",
         [&] {
             // The copy differs only in goblinKills, which none of the goals here reads. The stamp
             // follows the whole record, not just the fields in use.
             PlayerStats loaded = stats;
             loaded.goblinKills = 7;
             stats = loaded;
         }},
        {"the list grown", [&] { m.objectives.push_back(IntGoal("tankKills", 1, 5)); }},
        {"another store", [&] { m.playerData = &otherStore; }},
        {"no store", [&] { m.playerData = nullptr; }},
        {"the store back", [&] { m.playerData = screen.store; }},
    };
    std::uint64_t before = m.ProgressStamp();
    EXPECT_NE(before, 0u);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Read again without a change, and after the frame of the previous round, so neither
        // asking nor a passing frame may move the number.
        EXPECT_EQ(m.ProgressStamp(), before) << "nothing changed yet";
        c.apply();
        const std::uint64_t after = m.ProgressStamp();
        // Only a different number is asked for, not a larger one.
        EXPECT_NE(after, before);
        before = after;
        screen.Frames(1);
    }
    // The frame after the last change has no further round to check it, so it is checked here.
    EXPECT_EQ(m.ProgressStamp(), before);
}

// A badge or list keeps the manager and the number it showed; a manager made where a gone one stood
// (objects reuse the memory of gone ones) must not give a number the gone one gave.
TEST(ObjectiveProgressStamp, NoTwoManagersGiveTheSameNumber) {
    ObjectiveScreen screen(Goals(2), ManagerOnly());
    screen.Frames(3);
    std::vector<std::uint64_t> given{screen.manager->ProgressStamp()};
    // Gives the first manager a second number, so the fresh ones are compared with a later stamp
    // as well as with its first.
    screen.store->playerStats.zombieKills += 1;
    given.push_back(screen.manager->ProgressStamp());
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& other = screen.scene->CreateObject("OtherGoals");
        ObjectiveManager& fresh = other.AddComponent<ObjectiveManager>();
        const std::uint64_t first = fresh.ProgressStamp();
        EXPECT_NE(first, 0u);
        // The list also holds the numbers of managers already destroyed. The third fresh manager
        // is compared with four: two from the first manager and one from each of the two gone
        // ones.
        for (const std::uint64_t g : given) EXPECT_NE(first, g) << "manager " << i;
        given.push_back(first);
        screen.scene->Destroy(&other);
        // Lets the destroyed object really go before the next one is made, so that its memory can
        // be used again.
        screen.Frames(1);
    }
}

// Every field of the record, whatever its kind, moves the stamp when it changes alone, and claims
// past the first 64 count as much as the first ones.
TEST(ObjectiveProgressStamp, MovesOnForAChangeOfAnyFieldOrAnyClaim) {
    // 70 flags do not fit into one 64-bit word, so the indexes 64 to 69 test what lies beyond the
    // first.
    ObjectiveScreen screen(Goals(70), ManagerOnly());
    screen.Frames(3);
    ObjectiveManager& m = *screen.manager;
    PlayerStats& stats = screen.store->playerStats;
    // Changes one field through its member pointer, with one overload for each kind. std::visit
    // must be able to take every kind in the variant, so a new kind of field does not compile
    // until it gets an overload here.
    struct Overloads {
        PlayerStats& s;
        void operator()(bool PlayerStats::*f) const { s.*f = !(s.*f); }
        void operator()(int PlayerStats::*f) const { s.*f += 1; }
        void operator()(float PlayerStats::*f) const { s.*f += 0.5f; }
        // Moves z alone, so a comparison that stopped at x or y would be noticed.
        void operator()(engine::Vec3 PlayerStats::*f) const { (s.*f).z += 0.5f; }
        // Needs the array to be present with at least 70 flags; index 69 is the last one.
        void operator()(PlayerStatsField::BoolArray PlayerStats::*f) const {
            auto& claims = *(s.*f);
            claims[69] = !claims[69];
        }
    };
    std::uint64_t before = m.ProgressStamp();
    for (const PlayerStatsField& field : PlayerStatsField::All()) {
        SCOPED_TRACE(field.name);
        // No frame runs between the change and the next read, so the stamp has to find the change
        // when it is asked.
        std::visit(Overloads{stats}, field.member);
        const std::uint64_t after = m.ProgressStamp();
        EXPECT_NE(after, before);
        EXPECT_EQ(m.ProgressStamp(), after) << "moves once a change";
        before = after;
    }
    // Takes the first two flags, both sides of the step from 63 to 64, and the last. Flag 69 is
    // already set by the field loop, so its first flip here clears it.
    for (const std::size_t claim : {0u, 1u, 63u, 64u, 65u, 69u}) {
        SCOPED_TRACE(claim);
        auto& claims = *stats.completedObjectives;
        claims[claim] = !claims[claim];
        const std::uint64_t after = m.ProgressStamp();
        EXPECT_NE(after, before);
        EXPECT_EQ(m.ProgressStamp(), after);
        before = after;
        // Back as it was is a change too.
        claims[claim] = !claims[claim];
        EXPECT_NE(m.ProgressStamp(), before);
        before = m.ProgressStamp();
    }
    // The claims cut by one and sized back: the flag that went comes back unclaimed.
    stats.completedObjectives->pop_back();
    EXPECT_NE(m.ProgressStamp(), before);
    before = m.ProgressStamp();
    // Flag 69 was set when it was cut and returns as false. The length is 70 again, but the stamp
    // must differ from the one taken at 69 flags.
    m.SyncCompletedObjectivesArray();
    EXPECT_NE(m.ProgressStamp(), before);
}
