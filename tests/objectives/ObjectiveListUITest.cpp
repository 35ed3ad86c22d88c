// The objective screen's rows: built for unclaimed objectives, refreshed after the record changed,
// claim button only while claimable, gone for good after the claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "objectives/ObjectiveFixture.h"

namespace {

using objectives_test::BoolGoal;
using objectives_test::IntGoal;
using objectives_test::ObjectiveScreen;

// The order counts, because the tests below address rows, objectives and claim flags by position:
// 0 is the zombie goal, 1 the tutorial, 2 the goblin goal. The rewards 50, 30 and 80 all differ,
// so a PlayerXP total tells which goal was paid.
std::vector<Objective> ThreeGoals() {
    return {IntGoal("zombieKills", 10, 50, "Defeat 10 zombies"),
            BoolGoal("isTutorialComplete", 30, "Finish the tutorial"),
            IntGoal("goblinKills", 4, 80, "Defeat 4 goblins")};
}

TEST(ObjectiveRows, OneFilledRowPerUnclaimedObjective) {
    ObjectiveScreen screen(ThreeGoals());
    auto rows = screen.Rows();
    // Has to stop the test on failure, since the lines below index into rows and would read past
    // the end of a shorter list.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(ObjectiveScreen::TextOf(*rows[0], "Description").text, "Defeat 10 zombies");
    EXPECT_EQ(ObjectiveScreen::TextOf(*rows[0], "Reward").text, "+50 XP");
    EXPECT_EQ(ObjectiveScreen::TextOf(*rows[0], "ProgressText").text, "0/10");
    EXPECT_EQ(ObjectiveScreen::TextOf(*rows[1], "ProgressText").text, "Incomplete");
    EXPECT_EQ(ObjectiveScreen::TextOf(*rows[2], "Reward").text, "+80 XP");
    // The bar runs on the fraction and not on the count: its maximum stays 1 for a goal of 10, so
    // 6 kills later read as 0.6.
    EXPECT_EQ(ObjectiveScreen::BarOf(*rows[0]).maxValue, 1);
    EXPECT_EQ(ObjectiveScreen::BarOf(*rows[0]).value(), 0);
    for (ObjectiveUI* row : rows) EXPECT_FALSE(ObjectiveScreen::ClaimShown(*row));
}

TEST(ObjectiveRows, EmptyListMakesNoRows) {
    ObjectiveScreen screen({});
    screen.Frames(2);
    EXPECT_TRUE(screen.Rows().empty());
    EXPECT_TRUE(screen.container->transform().children().empty());
}

TEST(ObjectiveRows, ClaimButtonAppearsAtTheNextRefresh) {
    ObjectiveScreen screen(ThreeGoals());
    screen.Frames(3);  // past the store's load of the (absent) save file
    // The pointer is kept over several frames, so the checks below also need the refresh to update
    // the same row in place instead of building a new one.
    ObjectiveUI* zombies = screen.Rows()[0];
    EXPECT_FALSE(ObjectiveScreen::ClaimShown(*zombies));

    screen.store->playerStats.zombieKills = 6;
    screen.Frames(1);
    EXPECT_EQ(ObjectiveScreen::TextOf(*zombies, "ProgressText").text, "6/10");
    EXPECT_FLOAT_EQ(ObjectiveScreen::BarOf(*zombies).value(), 0.6f);
    // 6 of 10 moves the text and the bar, but the button stays hidden until the goal is met.
    EXPECT_FALSE(ObjectiveScreen::ClaimShown(*zombies));

    screen.store->playerStats.zombieKills = 10;
    EXPECT_FALSE(ObjectiveScreen::ClaimShown(*zombies)) << "nothing but the refresh shows it";
    screen.Frames(1);
    EXPECT_TRUE(ObjectiveScreen::ClaimShown(*zombies));
    EXPECT_EQ(ObjectiveScreen::TextOf(*zombies, "ProgressText").text, "10/10");
    // The tutorial flag is still false, so one goal being met must not bring up another row's
    // button.
    EXPECT_FALSE(ObjectiveScreen::ClaimShown(*screen.Rows()[1]));

    // Falling back below the goal (a new game in another scene) hides it again.
    screen.store->playerStats.zombieKills = 0;
    screen.Frames(1);
    EXPECT_FALSE(ObjectiveScreen::ClaimShown(*zombies));
}

TEST(ObjectiveRows, RowsShownAgainShowWhatChangedWhileTheScreenWasHidden) {
    ObjectiveScreen screen(ThreeGoals());
    screen.Frames(3);
    ObjectiveUI* zombies = screen.Rows()[0];
    ObjectiveUI* tutorial = screen.Rows()[1];
    // Only deactivates the list's object. The rows stay alive, so both pointers taken above can
    // still be read after it is shown again.
    screen.list->gameObject().SetActive(false);
    screen.store->playerStats.zombieKills = 4;
    // Frames pass at 4 kills while the list is hidden; this passing value must not be what the
    // rows show later.
    screen.Frames(2);
    screen.store->playerStats.zombieKills = 12;  // the last change before the screen opens counts
    screen.store->playerStats.isTutorialComplete = true;
    screen.Frames(1);
    screen.list->gameObject().SetActive(true);
    // One frame after showing must be enough for the rows to catch up.
    screen.Frames(1);
    // The text is not capped at the target, so 12 kills against a goal of 10 read "12/10".
    EXPECT_EQ(ObjectiveScreen::TextOf(*zombies, "ProgressText").text, "12/10");
    EXPECT_TRUE(ObjectiveScreen::ClaimShown(*zombies));
    EXPECT_EQ(ObjectiveScreen::TextOf(*tutorial, "ProgressText").text, "Complete");
    EXPECT_TRUE(ObjectiveScreen::ClaimShown(*tutorial));
    EXPECT_FALSE(ObjectiveScreen::ClaimShown(*screen.Rows()[2]));
}

TEST(ObjectiveRows, ClaimPaysRemovesTheRowAndIsNotRebuilt) {
    ObjectiveScreen screen(ThreeGoals());
    screen.Frames(3);
    PlayerStats& stats = screen.store->playerStats;
    stats.isTutorialComplete = true;
    // Starting from 5 shows that the reward is added to the XP and does not overwrite it: 5 + 30 =
    // 35.
    stats.PlayerXP = 5;
    screen.Frames(1);
    ObjectiveUI* tutorial = screen.Rows()[1];
    ASSERT_TRUE(ObjectiveScreen::ClaimShown(*tutorial));

    ObjectiveScreen::ClaimOf(*tutorial).Click();
    EXPECT_EQ(stats.PlayerXP, 35);
    // The flag set is the one at the objective's own index, 1, and its neighbours stay false.
    EXPECT_EQ(*stats.completedObjectives, (std::vector<bool>{false, true, false}));
    // The claimed row leaves at the end of a frame, so the rows are counted only after one has
    // run. The tutorial pointer must not be used from here on.
    screen.Frames(1);
    auto rows = screen.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(ObjectiveScreen::TextOf(*rows[0], "Description").text, "Defeat 10 zombies");
    EXPECT_EQ(ObjectiveScreen::TextOf(*rows[1], "Description").text, "Defeat 4 goblins");

    // A rebuild goes over the whole objective list again and has to pass over index 1, whose flag
    // is set. Row positions and objective indexes now differ: rows[1] shows objective 2.
    screen.list->PopulateObjectives();
    screen.Frames(1);
    rows = screen.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(ObjectiveScreen::TextOf(*rows[1], "Description").text, "Defeat 4 goblins");
    EXPECT_EQ(stats.PlayerXP, 35);
}

TEST(ObjectiveRows, SecondPressBeforeTheRowGoesPaysOnce) {
    ObjectiveScreen screen(ThreeGoals());
    screen.Frames(3);
    screen.store->playerStats.goblinKills = 4;
    screen.Frames(1);
    // The reference stays good for both presses because no frame runs between them, so the row has
    // not been removed yet.
    engine::Button& claim = ObjectiveScreen::ClaimOf(*screen.Rows()[2]);
    claim.Click();
    claim.Click();
    // The XP starts at 0, so one payment gives 80; a second one would make it 160.
    EXPECT_EQ(screen.store->playerStats.PlayerXP, 80);
}

TEST(ObjectiveRows, RowsForClaimsOfTheLoadedSaveRemoveThemselves) {
    PlayerStats saved;
    // Flags 0 and 2 are claimed, which leaves only the tutorial row once the save has been read.
    saved.completedObjectives = std::vector<bool>{true, false, true};
    saved.zombieKills = 50;
    ObjectiveScreen screen(ThreeGoals(), saved);
    // Built when the screen started, before the store read the file.
    EXPECT_EQ(screen.Rows().size(), 3u);
    // The three rows were made without these flags, so each claimed one has to notice its flag in
    // a later refresh and go by itself.
    screen.Frames(3);
    auto rows = screen.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(ObjectiveScreen::TextOf(*rows[0], "Description").text, "Finish the tutorial");
}

TEST(ObjectiveRows, PopulateClearsWhateverWasInTheContainer) {
    ObjectiveScreen::Options options;
    options.strayChildren = {"Placeholder", "OldRow"};
    ObjectiveScreen screen(ThreeGoals(), options);
    // Removed children leave at the end of the frame, so the container is looked at only after one
    // has run.
    screen.Frames(1);
    std::vector<std::string> names;
    // Goes through the container's children directly, because Rows() hands out ObjectiveUI rows
    // and a stray child need not be one.
    for (engine::GameObject* child : screen.container->transform().children()) names.push_back(child->name);
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Placeholder"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "OldRow"), 0);

    screen.list->PopulateObjectives();
    screen.Frames(1);
    EXPECT_EQ(screen.container->transform().children().size(), 3u) << "old rows replaced, not added to";
}

TEST(ObjectiveRows, SetupRebindsTheClaimButtonAndKeepsAuthoredBindings) {
    ObjectiveScreen screen(ThreeGoals());
    screen.Frames(3);
    PlayerStats& stats = screen.store->playerStats;
    stats.zombieKills = 10;
    // Both goals are met, so a binding left over from objective 0 would also pay on the press and
    // give 130 instead of 80.
    stats.goblinKills = 4;
    ObjectiveUI* row = screen.Rows()[0];
    int authoredPresses = 0;
    ObjectiveScreen::ClaimOf(*row).onClick.AddAuthoredListener([&] { ++authoredPresses; });

    // Re-bound to the goblin objective: pressing claims that one only.
    row->Setup(screen.manager->objectives[2], 2, screen.manager);
    // The binding from the first setup must be gone, not joined by a second. The authored listener
    // is not part of this count, yet it still has to fire on the press.
    EXPECT_EQ(ObjectiveScreen::ClaimOf(*row).onClick.RuntimeCount(), 1u);
    ObjectiveScreen::ClaimOf(*row).Click();
    EXPECT_EQ(stats.PlayerXP, 80);
    EXPECT_EQ(*stats.completedObjectives, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(authoredPresses, 1);
}

TEST(ObjectiveRows, ClaimedRowIsNotRefreshedAgain) {
    ObjectiveScreen screen(ThreeGoals());
    screen.Frames(3);
    screen.store->playerStats.zombieKills = 10;
    screen.Frames(1);
    ObjectiveUI* row = screen.Rows()[0];
    // Reads as false once the object is gone, which the raw pointer cannot tell. After the next
    // frame only ref may be asked about the row.
    engine::Ref<ObjectiveUI> ref(row);
    ObjectiveScreen::ClaimOf(*row).Click();
    screen.Frames(1);
    EXPECT_FALSE(ref) << "the row's object went at the end of the frame";
    screen.Frames(2);  // the list skips the gone row without touching it
    EXPECT_EQ(screen.Rows().size(), 2u);
}

}  // namespace
