// The run screen's start-up, HUD, death screen, pause, difficulty, scripted waves' menu, the way
// back to the start screen and the menu fades.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/log.h"
#include "runscreen/RunScreenFixture.h"

using namespace runscreen_fixture;

namespace {

// Frame length the fade test reckons with: n frames cover n * kFrame / 0.25 of a 0.25 s ramp, so 7
// frames cover about 0.467 of it.
constexpr float kFrame = 1.0f / 60.0f;

// An unset label gives "<unset>" instead of being dereferenced, so a comparison fails with
// readable text and does not bring down the whole run.
std::string TextOf(const engine::Ref<engine::Text>& label) {
    return label ? label->text : std::string("<unset>");
}

// Enough frames for at least one fixed step (a frame is shorter than the fixed step).
void StepOnce(engine::HeadlessDriver& drv) {
    // Two frames may hold more than one fixed step, so what a test checks afterwards must hold
    // after one step and after several.
    drv.RunFrames(2);
}

}  // namespace

// ---------------------------------------------------------------- start-up

TEST(RunScreenStartUp, ShowsTheDefaultMenuAndHidesTheEndOfWaveMenu) {
    // The fixture builds both panels shown, so the end-of-wave menu can only be hidden here
    // because start-up hid it.
    engine::Engine eng;
    RunScreen r = Build(eng);
    EXPECT_TRUE(r.ui->DefultMenuUI->activeSelf());
    EXPECT_FALSE(r.ui->EndOfWaveMenuUI->activeSelf());
}

// The counting listener is added through Options::extra, while the scene is still being built, so
// it is already in place when start-up sets the slider. A listener added after Build would miss
// exactly the notification this test rules out.
TEST(RunScreenStartUp, GateSliderShowsTheGateWithoutNotifyingAndThenFollowsIt) {
    engine::Engine eng;
    int notified = 0;
    auto countNotifications = [&notified](engine::Scene& s) {
        // The slider sits under two panels that are built hidden, CosmeticMenu and GateCosmetics,
        // so the lookup has to reach objects that are not showing.
        s.FindByName("GateSlider", true)
            ->GetComponent<engine::Slider>()
            ->onValueChanged.AddAuthoredListener([&notified](float) { ++notified; });
    };
    // Gate 3 lies inside the range 1 to 4 and is neither end of it, so a slider merely clamped to
    // a limit would not pass for one that shows the gate.
    RunScreen r = Build(eng, {.gateId = 3, .extra = countNotifications});
    EXPECT_EQ(notified, 0);
    engine::Slider& slider = *r.ui->gateSlider;
    EXPECT_EQ(slider.minValue, 1);
    EXPECT_EQ(slider.maxValue, 4);
    EXPECT_EQ(slider.value(), 3);
    EXPECT_EQ(r.gate->GateID, 3);
    // One run-time listener is expected beside the authored counter above; it is what carries a
    // later slider move to the gate.
    EXPECT_EQ(slider.onValueChanged.RuntimeCount(), 1u);

    // From here the slider leads: a changed value has to reach both the gate's id and the colour
    // held by its effect.
    slider.SetValue(1);
    EXPECT_EQ(r.gate->GateID, 1);
    EXPECT_EQ(r.gateVfx->GetVector4("InnerGateColor"), r.gate->Blue);
}

// The fixture attaches no listeners to these two buttons, so a click can only work through what
// the run screen binds itself. Checking timeScale as well as IsPaused shows that the click froze
// the game and did not just set a flag.
TEST(RunScreenStartUp, PauseAndResumeButtonsAreBoundInCode) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    r.ui->pauseButton->Click();
    EXPECT_TRUE(r.ui->IsPaused);
    EXPECT_EQ(eng.time().timeScale, 0);
    r.ui->resumeButton->Click();
    EXPECT_FALSE(r.ui->IsPaused);
    EXPECT_EQ(eng.time().timeScale, 1);
}

// The fixture authors the box with its own scale and position. No driver frame runs between Build
// and the checks, so the record's range must already be applied during start-up, not by the first
// fixed step.
TEST(RunScreenStartUp, AttackBoxTakesTheRecordsRangeAtOnce) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    const PlayerStats defaults;
    EXPECT_EQ(r.attackBox->transform.localScale, defaults.PAtkRange);
    EXPECT_EQ(r.attackBox->transform.localPosition, defaults.PAtkRangePosition);
}

TEST(RunScreenStartUp, HighscoreComesFromTheStoredPreference) {
    struct Case {
        int preference;  // -1: none stored
        std::string shown;
    };
    // With 12, Build installs preferences holding that value. With -1 it installs none, and the
    // highscore must fall back to 0 in both the label and the record.
    for (const Case& c : {Case{12, "Highscore: 12"}, Case{-1, "Highscore: 0"}}) {
        SCOPED_TRACE(c.preference);
        engine::Engine eng;
        RunScreen r = Build(eng, {.highscorePreference = c.preference});
        EXPECT_EQ(TextOf(r.ui->InfiniteHighscoreUI), c.shown);
        EXPECT_EQ(r.stats().InfiniteHighscore, c.preference < 0 ? 0.0f : static_cast<float>(c.preference));
    }
}

TEST(RunScreenStartUp, ShowsTheWaveTextOfTheMode) {
    // One of the two wave labels shows in each mode: the plain wave when infinite, the gate wave
    // otherwise.
    for (bool infinite : {true, false}) {
        SCOPED_TRACE(infinite);
        engine::Engine eng;
        RunScreen r = Build(eng, {.isInfinite = infinite});
        EXPECT_EQ(r.ui->waveDisplay->gameObject().activeSelf(), infinite);
        EXPECT_EQ(r.ui->waveGateDisplay->gameObject().activeSelf(), !infinite);
    }
}

// ---------------------------------------------------------------- HUD

TEST(RunScreenHud, WritesEveryLabelEachFixedStep) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    // The fixture's spawner runs no waves, so these counters keep their values until the step
    // reads them. They differ so that swapped labels would show up.
    r.spawner->waveCounter = 5;
    r.spawner->waveGateCounter = 3;
    StepOnce(drv);
    EXPECT_EQ(TextOf(r.ui->playerHealthDisplay), "Health: 100/100");
    EXPECT_EQ(TextOf(r.ui->xpDisplay), "XP: 0");
    EXPECT_EQ(TextOf(r.ui->waveGateDisplay), "G-Wave: 3");
    EXPECT_EQ(TextOf(r.ui->waveDisplay), "Wave: 5");
    // The start label carries the current counter, 5, not the number after it.
    EXPECT_EQ(TextOf(r.ui->NextWaveStart), "Start Wave 5");
    // No highscore was stored, so it starts at 0 and the step lifts it to the wave, 5.
    EXPECT_EQ(TextOf(r.ui->InfiniteHighscoreUI), "Highscore: 5");

    // Health and its maximum change to different numbers, so a label that reused one of them for
    // both sides of the slash would fail.
    r.stats().PlayerHealth = 73;
    r.stats().PlayerMaxHealth = 120;
    r.stats().PlayerXP = 42;
    StepOnce(drv);
    EXPECT_EQ(TextOf(r.ui->playerHealthDisplay), "Health: 73/120");
    EXPECT_EQ(TextOf(r.ui->xpDisplay), "XP: 42");
}

// The counters keep what they last wrote and skip a step that changes nothing: a label put in
// place of another, one that died, or one whose text was cleared is written at the next step.
TEST(RunScreenHud, CountersRefillALabelPutInPlaceOrCleared) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    r.stats().PlayerXP = 7;
    StepOnce(drv);
    ASSERT_EQ(TextOf(r.ui->xpDisplay), "XP: 7");

    engine::GameObject* canvas = r.ui->xpDisplay->transform().parent();
    engine::Text* other = detail::Label(*eng.activeScene(), *canvas, "OtherXP");
    // XP stays at 7 throughout, so the changed label is the only thing that can prompt this write.
    // A counter that compared just the number would leave the new label empty.
    r.ui->xpDisplay = other;
    StepOnce(drv);
    EXPECT_EQ(other->text, "XP: 7") << "another label";

    r.ui->xpDisplay->text.clear();
    StepOnce(drv);
    EXPECT_EQ(TextOf(r.ui->xpDisplay), "XP: 7") << "a cleared label";

    eng.activeScene()->Destroy(&other->gameObject());
    // Lets the destroyed label go before its replacement is made, so the counter meets a dead
    // reference and then a fresh label, with XP still unchanged.
    drv.RunFrames(1);
    r.ui->xpDisplay = detail::Label(*eng.activeScene(), *canvas, "NewXP");
    StepOnce(drv);
    EXPECT_EQ(TextOf(r.ui->xpDisplay), "XP: 7") << "a label made after the last one died";
}

TEST(RunScreenHud, WaveAndHighscoreRoundHalfToEven) {
    struct Case {
        float wave;
        std::string shown;
    };
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding halves up
    // would give 3 and 4. The value 2.6 is no tie and gives 3, which rules out plain truncation.
    for (const Case& c : {Case{2.5f, "Wave: 2"}, Case{3.5f, "Wave: 4"}, Case{2.6f, "Wave: 3"}}) {
        SCOPED_TRACE(c.wave);
        engine::Engine eng;
        // Built without a spawner so that the fraction set on the record below is what reaches the
        // label; with one, the wave comes from its counter.
        RunScreen r = Build(eng, {.spawner = false});
        engine::HeadlessDriver drv(eng);
        r.stats().InfiniteWaveCount = c.wave;
        StepOnce(drv);
        // The check after this one drops the six characters of "Wave: " from the expected text, so
        // "Wave: 2" becomes "Highscore: 2".
        EXPECT_EQ(TextOf(r.ui->waveDisplay), c.shown);
        // The highscore follows the wave and is written the same way.
        EXPECT_EQ(TextOf(r.ui->InfiniteHighscoreUI), "Highscore: " + c.shown.substr(6));
    }
    // In one run the wave is rounded afresh whenever it moved, back to an earlier value too.
    engine::Engine eng;
    RunScreen r = Build(eng, {.spawner = false});
    engine::HeadlessDriver drv(eng);
    // The cases share one run, so each starts from the text the last one left. The repeated 2.6
    // covers a step with no change. NAN shows as 0, and since it compares unequal even to itself,
    // the 2.5 after it checks that the label recovers.
    for (const Case& c : {Case{2.6f, "Wave: 3"}, Case{2.6f, "Wave: 3"}, Case{2.5f, "Wave: 2"},
                          Case{3.5f, "Wave: 4"}, Case{NAN, "Wave: 0"}, Case{2.5f, "Wave: 2"}}) {
        SCOPED_TRACE(c.wave);
        r.stats().InfiniteWaveCount = c.wave;
        StepOnce(drv);
        EXPECT_EQ(TextOf(r.ui->waveDisplay), c.shown);
    }
}

TEST(RunScreenHud, HighscoreNeverFallsBelowItsBest) {
    engine::Engine eng;
    RunScreen r = Build(eng, {.highscorePreference = 12});
    engine::HeadlessDriver drv(eng);
    // Wave 7 is below the stored 12 and must leave it alone; wave 13 further down passes it and
    // must raise it.
    r.spawner->waveCounter = 7;
    StepOnce(drv);
    EXPECT_EQ(r.stats().InfiniteHighscore, 12);
    EXPECT_EQ(TextOf(r.ui->InfiniteHighscoreUI), "Highscore: 12");
    r.spawner->waveCounter = 13;
    StepOnce(drv);
    EXPECT_EQ(TextOf(r.ui->InfiniteHighscoreUI), "Highscore: 13");
}

TEST(RunScreenHud, StandsStillWhileTheGameIsFrozen) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    StepOnce(drv);
    r.ui->PauseGame();
    // Changed while timeScale is 0. Ten frames then pass without the label moving from "XP: 0",
    // and the new value appears with the first step after resuming.
    r.stats().PlayerXP = 99;
    drv.RunFrames(10);
    EXPECT_EQ(TextOf(r.ui->xpDisplay), "XP: 0");
    r.ui->ResumeGame();
    StepOnce(drv);
    EXPECT_EQ(TextOf(r.ui->xpDisplay), "XP: 99");
}

// ---------------------------------------------------------------- death screen

TEST(RunScreenDeath, CutsTheWaveToFortyPercent) {
    // The cut is 0.4 times the wave, rounded to the nearest whole number: 2 gives 0.8 and so 1, 4
    // gives 1.6 and so 2, 11 gives 4.4 and so 4. Truncation would fail at 2, 4 and 7. No whole
    // wave lands on a half, so the tie rule does not matter here.
    const std::pair<int, int> cuts[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {7, 3}, {11, 4}, {25, 10}};
    for (auto [before, after] : cuts) {
        SCOPED_TRACE(before);
        engine::Engine eng;
        RunScreen r = Build(eng);
        engine::HeadlessDriver drv(eng);
        r.spawner->waveCounter = before;
        r.stats().PlayerHealth = 0;
        StepOnce(drv);
        EXPECT_EQ(r.spawner->waveCounter, after);
        EXPECT_EQ(eng.time().timeScale, 0);
        EXPECT_TRUE(r.ui->InfiniteDeathUI->activeSelf());
        // The refill is also what keeps the next step from finding the player dead again and
        // cutting the wave a second time.
        EXPECT_EQ(r.stats().PlayerHealth, r.stats().PlayerMaxHealth);
    }
}

TEST(RunScreenDeath, WipesTheEnemiesCountingThemWithoutPayingXp) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    // Three enemies of kind 1 at x = 100, 105 and 110 and one of kind 4 at 120 stand well away
    // from the summon hit boxes at 10, 20 and 30, so the wipe accounts for their kills.
    for (int i = 0; i < 3; ++i) PlaceEnemy(*r.scene, {100.0f + 5 * i, 0, 0}, 50, 1);
    PlaceEnemy(*r.scene, {120, 0, 0}, 50, 4);
    // Tagged like an enemy but not one: the wipe leaves it.
    engine::GameObject& prop = r.scene->CreateObject("EnemyProp");
    prop.tag = "Enemy";
    r.stats().PlayerXP = 7;
    // A maximum of 130 tells a refill to the current maximum apart from one to the usual 100, and
    // the -12 below shows that health under zero counts as death too.
    r.stats().PlayerMaxHealth = 130;
    r.stats().PlayerHealth = -12;

    StepOnce(drv);
    drv.Frame();  // the wiped enemies go at the frame's end
    EXPECT_EQ(r.stats().zombieKills, 3);
    EXPECT_EQ(r.stats().wolfKills, 1);
    EXPECT_EQ(r.stats().PlayerXP, 7);
    EXPECT_EQ(r.stats().PlayerHealth, 130);
    EXPECT_EQ(r.scene->FindFirst<BaseEnemy>(), nullptr);
    EXPECT_EQ(r.scene->FindByName("EnemyProp"), &prop);
}

TEST(RunScreenDeath, KeepsXpUpgradesAndHighscoreAndRaisesTheScreenOnce) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    // The step at wave 20 records the highscore before the player dies. The death then cuts the
    // wave to 8, since 0.4 * 20 = 8, and the recorded 20 has to survive that.
    r.spawner->waveCounter = 20;
    StepOnce(drv);
    r.stats().PlayerXP = 300;
    r.stats().PAtkDam = 4;
    r.stats().PlayerHealth = -1;
    StepOnce(drv);
    ASSERT_TRUE(r.ui->InfiniteDeathUI->activeSelf());
    EXPECT_EQ(r.spawner->waveCounter, 8);
    EXPECT_EQ(r.stats().PlayerXP, 300);
    EXPECT_EQ(r.stats().PAtkDam, 4);
    EXPECT_EQ(r.stats().InfiniteHighscore, 20);

    r.ui->CloseInfiniteMenu();
    EXPECT_EQ(eng.time().timeScale, 1);
    EXPECT_FALSE(r.ui->InfiniteDeathUI->activeSelf());
    // Time runs again here, so fixed steps check for death anew. The refilled health must keep the
    // screen down and the wave at 8, not cut it further to 3.
    drv.RunFrames(10);
    EXPECT_FALSE(r.ui->InfiniteDeathUI->activeSelf());
    EXPECT_EQ(r.spawner->waveCounter, 8);
    EXPECT_EQ(r.stats().InfiniteHighscore, 20);
    EXPECT_EQ(TextOf(r.ui->InfiniteHighscoreUI), "Highscore: 20");
    EXPECT_EQ(TextOf(r.ui->waveDisplay), "Wave: 8");
}

TEST(RunScreenDeath, NoDeathWhileHealthRemains) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    r.spawner->waveCounter = 10;
    // The lowest whole number that is still alive; the tests above cover 0 and below.
    r.stats().PlayerHealth = 1;
    drv.RunFrames(5);
    EXPECT_FALSE(r.ui->InfiniteDeathUI->activeSelf());
    EXPECT_EQ(r.spawner->waveCounter, 10);
    EXPECT_EQ(eng.time().timeScale, 1);
}

// ---------------------------------------------------------------- pause

TEST(RunScreenPause, PausesAndResumes) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    // Pausing swaps the two buttons and shows the menu as it freezes time; resuming has to undo
    // each of these, or the player would be left without the button needed next.
    r.ui->PauseGame();
    EXPECT_TRUE(r.ui->IsPaused);
    EXPECT_FALSE(r.ui->pauseButton->gameObject().activeSelf());
    EXPECT_TRUE(r.ui->PauseMenu->activeSelf());
    EXPECT_TRUE(r.ui->resumeButton->gameObject().activeSelf());
    EXPECT_EQ(eng.time().timeScale, 0);

    r.ui->ResumeGame();
    EXPECT_FALSE(r.ui->IsPaused);
    EXPECT_TRUE(r.ui->pauseButton->gameObject().activeSelf());
    EXPECT_FALSE(r.ui->PauseMenu->activeSelf());
    EXPECT_FALSE(r.ui->resumeButton->gameObject().activeSelf());
    EXPECT_EQ(eng.time().timeScale, 1);
}

TEST(RunScreenPause, InTheStartScreenFreezesWithoutMarkingPaused) {
    engine::Engine eng;
    // Scene name and build index are both set to the start screen's, so the test holds whichever
    // of the two the run screen goes by.
    RunScreen r = Build(eng, {.sceneName = "StartScreen", .buildIndex = 0});
    r.ui->PauseGame();
    // In this scene timeScale, not IsPaused, tells whether the game stands still.
    EXPECT_FALSE(r.ui->IsPaused);
    EXPECT_TRUE(r.ui->PauseMenu->activeSelf());
    EXPECT_EQ(eng.time().timeScale, 0);
    r.ui->ResumeGame();
    EXPECT_FALSE(r.ui->IsPaused);
    EXPECT_EQ(eng.time().timeScale, 1);
}

TEST(RunScreenPause, ResumeClosesTheDifficultyMenuSoItsButtonOpensItAgain) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    r.ui->PauseGame();
    // DifficultyMenuOn is a toggle. Resuming must therefore put the menu and its flag back to off,
    // or the next press would close a menu the player cannot see.
    r.ui->DifficultyMenuOn();
    ASSERT_TRUE(r.ui->DifficultyMenu->activeSelf());
    r.ui->ResumeGame();
    EXPECT_FALSE(r.ui->DifficultyMenu->activeSelf());
    EXPECT_FALSE(r.ui->isDifficultyMenuOn);
    r.ui->DifficultyMenuOn();
    EXPECT_TRUE(r.ui->DifficultyMenu->activeSelf());
    EXPECT_TRUE(r.ui->isDifficultyMenuOn);
}

// ---------------------------------------------------------------- difficulty

TEST(RunScreenDifficulty, ButtonTogglesTheMenuAndTheFlagFollows) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    // Despite its name the method opens on one call and closes on the next. Ending on an odd call
    // leaves the menu open, which gives DifficultyMenuOff below something to close.
    for (bool expected : {true, false, true}) {
        r.ui->DifficultyMenuOn();
        EXPECT_EQ(r.ui->DifficultyMenu->activeSelf(), expected);
        EXPECT_EQ(r.ui->isDifficultyMenuOn, expected);
    }
    r.ui->DifficultyMenuOff();
    EXPECT_FALSE(r.ui->DifficultyMenu->activeSelf());
    EXPECT_FALSE(r.ui->isDifficultyMenuOn);
}

TEST(RunScreenDifficulty, ChoicesSetTheIdWithoutSaving) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    // Created after Build, so it captures what the choices log and nothing from start-up. The main
    // menu test shows that a save writes "Game Saved" at this level.
    engine::CapturingLog log;
    struct Case {
        void (UIManager::*choose)();
        int id;
    };
    for (const Case& c : {Case{&UIManager::SetDifficultyHard, 3}, Case{&UIManager::SetDifficultyEasy, 1},
                          Case{&UIManager::SetDifficultyMedium, 2}}) {
        (r.ui->*c.choose)();
        EXPECT_EQ(r.stats().DifficultyID, c.id);
    }
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Game Saved"));
}

// ---------------------------------------------------------------- scripted waves

TEST(RunScreenScriptedWaves, EndOfWaveMenuMirrorsTheSpawnerFlagAndStartsTheNextWave) {
    engine::Engine eng;
    RunScreen r = Build(eng, {.scripted = true});
    r.gameManager->CurrentWave = 2;
    // Cleared by hand so that the true expected after StartNextWave must come from that call.
    r.scripted->WaveStart = false;

    // The panel and the spawner's flag have to change together, here and when StartNextWave closes
    // the menu again.
    r.ui->EndOfWaveMenuOn();
    EXPECT_TRUE(r.scripted->EndOfWaveMenuIsOn);
    EXPECT_TRUE(r.ui->EndOfWaveMenuUI->activeSelf());

    r.ui->StartNextWave();
    EXPECT_EQ(r.gameManager->CurrentWave, 3);
    EXPECT_TRUE(r.scripted->WaveStart);
    EXPECT_FALSE(r.scripted->EndOfWaveMenuIsOn);
    EXPECT_FALSE(r.ui->EndOfWaveMenuUI->activeSelf());
}

TEST(RunScreenScriptedWaves, WithoutTheSpawnerTheMenuStillCloses) {
    engine::Engine eng;
    // The default options leave out both the scripted spawner and the GameManager, so these calls
    // must cope with neither being there.
    RunScreen r = Build(eng);
    r.ui->EndOfWaveMenuOn();
    EXPECT_TRUE(r.ui->EndOfWaveMenuUI->activeSelf());
    r.ui->StartNextWave();
    EXPECT_FALSE(r.ui->EndOfWaveMenuUI->activeSelf());
}

TEST(RunScreenPanels, PlainSwitchesShowTheirPanel) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    // The default menu is built shown and has to be hidden first, or the call would have nothing
    // to prove; the wave-end menu is built hidden already.
    r.ui->DefultMenuUI->SetActive(false);
    r.ui->DefultMenuOn();
    EXPECT_TRUE(r.ui->DefultMenuUI->activeSelf());
    r.ui->WaveEndMenuOn();
    EXPECT_TRUE(r.ui->WaveEndMenu->activeSelf());
}

// ---------------------------------------------------------------- back to the start screen

TEST(RunScreenMainMenu, SavesAndReachesTheStartScreenRunning) {
    engine::Engine eng;
    // Registered before the run screen is built, so that the main menu button has a scene to go
    // to; its single object is enough for that.
    eng.RegisterScene("StartScreen", 0, [](engine::Scene& s) { s.CreateObject("Title"); });
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    drv.Frame();  // the store has read the (missing) save file: a save keeps progress
    engine::CapturingLog log;
    r.stats().PlayerXP = 55;
    // From the pause menu: frozen when the button is pressed.
    r.ui->PauseGame();
    // Saving and unfreezing are part of this one call, while the change of scene is checked after
    // the next frame. Later checks ask the engine and not `r`, whose pointers belong to the scene
    // being left.
    r.ui->MainMenu();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Game Saved"));
    drv.Frame();
    EXPECT_EQ(eng.ActiveSceneName(), "StartScreen");
    EXPECT_EQ(eng.time().timeScale, 1);
}

// ---------------------------------------------------------------- fades

TEST(RunScreenFades, MenuSwitchFadesBothPanelsOnUnscaledTimeWhileFrozen) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    engine::FadeGroup* shop = r.FadeOf(r.ui->UpgradesMenuUI);
    engine::FadeGroup* menu = r.FadeOf(r.ui->DefultMenuUI);
    // Starting from a half-faded panel shows that the fade goes on from the current alpha and does
    // not jump to 0 first.
    shop->alpha = 0.5f;
    // With timeScale at 0, a fade that counted scaled time would never move.
    r.ui->PauseGame();
    drv.Frame();

    r.ui->UpgradeMenuOn();
    EXPECT_TRUE(r.ui->UpgradesMenuUI->activeSelf());
    EXPECT_FLOAT_EQ(shop->alpha, 0.5f);
    // Along the straight ramp of 0.25 s, within a frame's progress either way.
    const int frames = 7;
    drv.RunFrames(frames);
    // 7 frames cover 7/60 s, or 0.467 of the ramp, so the shop should stand near 0.5 + 0.5 * 0.467
    // = 0.733 and the default menu near 0.533. The slack of two frames is 0.133 of the ramp,
    // halved for the shop because it travels half the distance.
    const float done = frames * kFrame / 0.25f;
    const float slack = 2 * kFrame / 0.25f;
    EXPECT_NEAR(shop->alpha, 0.5f + 0.5f * done, 0.5f * slack);
    EXPECT_NEAR(menu->alpha, 1.0f - done, slack);
    EXPECT_TRUE(r.ui->DefultMenuUI->activeSelf());

    // Brings the total to 17 frames, about 0.283 s and past the 0.25 s ramp. Both alphas must now
    // be exact, and the old panel is switched off only at this point, having stayed active while
    // it faded.
    drv.RunFrames(10);
    EXPECT_EQ(shop->alpha, 1);
    EXPECT_TRUE(shop->interactable);
    EXPECT_TRUE(shop->blocksRaycasts);
    EXPECT_EQ(menu->alpha, 0);
    EXPECT_FALSE(menu->interactable);
    EXPECT_FALSE(menu->blocksRaycasts);
    EXPECT_FALSE(r.ui->DefultMenuUI->activeSelf());
    EXPECT_EQ(eng.time().timeScale, 0);
}

TEST(RunScreenFades, PanelsWithoutFadeGroupsAreLeftAlone) {
    engine::Engine eng;
    RunScreen r = Build(eng, {.fadeGroups = false});
    engine::HeadlessDriver drv(eng);
    r.ui->UpgradeMenuOn();
    // 20 frames are about 0.33 s, longer than a fade, so a switch that was merely late would have
    // shown by now. Without fade groups neither panel changes state.
    drv.RunFrames(20);
    EXPECT_TRUE(r.ui->DefultMenuUI->activeSelf());
    EXPECT_FALSE(r.ui->UpgradesMenuUI->activeSelf());
}

TEST(RunScreenFades, ClosingAMenuDuringItsFadeLeavesTheMenuItReturnedTo) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    r.ui->UpgradeMenuOn();
    // 6 frames are 0.1 s of the 0.25 s ramp, so the menu is closed while both fades are still
    // under way.
    drv.RunFrames(6);
    r.ui->UpgradeMenuOff();
    // Half a second outlasts the old fades and the new ones. If the first fade-out of the default
    // menu ran on to its end, it would switch off the menu the player has just returned to.
    drv.RunFrames(30);
    EXPECT_TRUE(r.ui->DefultMenuUI->activeSelf());
    EXPECT_EQ(r.FadeOf(r.ui->DefultMenuUI)->alpha, 1);
    EXPECT_TRUE(r.FadeOf(r.ui->DefultMenuUI)->interactable);
    EXPECT_FALSE(r.ui->UpgradesMenuUI->activeSelf());
    EXPECT_EQ(r.FadeOf(r.ui->UpgradesMenuUI)->alpha, 0);
}

TEST(RunScreenFades, FadeOutRunsOnAfterItsPanelIsHidden) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    r.ui->SummonMenuOn();
    // The default menu goes at once, the summon menu fades in from where it was.
    EXPECT_FALSE(r.ui->DefultMenuUI->activeSelf());
    EXPECT_TRUE(r.ui->SummonMenuUI->activeSelf());
    // The panel is already inactive, yet its alpha must still reach 0, so the fade cannot depend
    // on its panel being active.
    drv.RunFrames(20);
    EXPECT_EQ(r.FadeOf(r.ui->DefultMenuUI)->alpha, 0);
    EXPECT_FALSE(r.ui->DefultMenuUI->activeSelf());
    EXPECT_EQ(r.FadeOf(r.ui->SummonMenuUI)->alpha, 1);
}
