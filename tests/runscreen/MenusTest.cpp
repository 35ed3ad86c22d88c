// The gate menus, the gate slider and the cosmetic menus.
#include <gtest/gtest.h>

#include "runscreen/RunScreenFixture.h"

using namespace runscreen_fixture;

namespace {

// The gate's effect holds its colour as two properties, inner and outer. Both are checked, so a
// recolour that reaches only one of them fails.
void ExpectGateColour(const RunScreen& r, engine::Color c) {
    EXPECT_EQ(r.gateVfx->GetVector4("InnerGateColor"), c);
    EXPECT_EQ(r.gateVfx->GetVector4("OuterGateColor"), c);
}

}  // namespace

TEST(GateSlider, SetsTheGateAndRecoloursItAtOnce) {
    struct Case {
        float value;
        int id;
        // A pointer to the controller's own colour member, so the table names which colour is
        // expected and the value is read from the gate built for that case.
        engine::Color GateController::*colour;
    };
    // The two halves pin the rounding: a tie goes to the even id, so 2.5 gives 2 and 3.5 gives 4.
    // Rounding ties upward would give 3 for the first, and cutting off the fraction would give 3
    // for the second.
    const Case cases[] = {
        {3, 3, &GateController::Yellow},
        {2.5f, 2, &GateController::Red},
        {3.5f, 4, &GateController::White},
        {1, 1, &GateController::Blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        engine::Engine eng;
        RunScreen r = Build(eng, {.gateId = 4});
        r.ui->AdjustGateID(c.value);
        EXPECT_EQ(r.gate->GateID, c.id);
        // No frame has run since AdjustGateID, so the colour has to be set by that call itself and
        // not by a later step of the gate.
        ExpectGateColour(r, r.gate->*c.colour);
    }
}

TEST(GateSlider, MovingTheSliderReachesTheGate) {
    engine::Engine eng;
    RunScreen r = Build(eng, {.gateId = 4});
    engine::HeadlessDriver drv(eng);
    // Goes in through the slider's value and not through AdjustGateID, so this covers the link
    // from the slider to the gate as well.
    r.ui->gateSlider->SetValue(3);
    EXPECT_EQ(r.gate->GateID, 3);
    ExpectGateColour(r, r.gate->Yellow);
    // The gate keeps the colour in its own steps.
    drv.RunFrames(10);
    ExpectGateColour(r, r.gate->Yellow);
}

TEST(GateSlider, WithoutAGateControllerNothingHappens) {
    engine::Engine eng;
    RunScreen r = Build(eng, {.gate = false});
    // With no gate to change, the call must simply return. The slider's range still has to be 1 to
    // 4, the ids in the table above.
    r.ui->AdjustGateID(2);
    EXPECT_EQ(r.ui->gateSlider->minValue, 1);
    EXPECT_EQ(r.ui->gateSlider->maxValue, 4);
}

TEST(GateMenus, GateMenuOpensAndCloses) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    r.ui->GateMenuOn();
    EXPECT_TRUE(r.ui->GateMenu->activeSelf());
    r.ui->GateMenuOff();
    EXPECT_FALSE(r.ui->GateMenu->activeSelf());
}

TEST(GateMenus, OptionsReplaceTheGateButtonAndGiveItBack) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    r.ui->GateOptionsOn();
    EXPECT_FALSE(r.ui->GateButton->activeSelf());
    EXPECT_TRUE(r.ui->GateOptions->activeSelf());
    r.ui->GateOptionsOff();
    EXPECT_TRUE(r.ui->GateButton->activeSelf());
    EXPECT_FALSE(r.ui->GateOptions->activeSelf());
}

TEST(CosmeticMenus, SubPanelsAreExclusive) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    UIManager& ui = *r.ui;
    ui.BackgroundMenuOn();
    EXPECT_TRUE(ui.BackgroundSelect->activeSelf());
    EXPECT_FALSE(ui.GateCosmeticMenu->activeSelf());
    ui.GateCosmeticMenuOn();
    EXPECT_FALSE(ui.BackgroundSelect->activeSelf());
    EXPECT_TRUE(ui.GateCosmeticMenu->activeSelf());
    // Opening the first panel again checks the exclusion in the other direction too.
    ui.BackgroundMenuOn();
    EXPECT_TRUE(ui.BackgroundSelect->activeSelf());
    EXPECT_FALSE(ui.GateCosmeticMenu->activeSelf());
    // Hiding one leaves the other as it is.
    ui.GateCosmeticMenuOff();
    EXPECT_TRUE(ui.BackgroundSelect->activeSelf());
    // The gate panel is already hidden here, so closing the background panel leaves neither open:
    // closing one does not bring the other back.
    ui.BackgroundMenuOff();
    EXPECT_FALSE(ui.BackgroundSelect->activeSelf());
    EXPECT_FALSE(ui.GateCosmeticMenu->activeSelf());
}

TEST(CosmeticMenus, OpenAndCloseSwitchWithTheDefaultMenu) {
    engine::Engine eng;
    RunScreen r = Build(eng);
    engine::HeadlessDriver drv(eng);
    r.ui->CosmeticMenuOn();
    // The menus fade, so the result is checked after 20 frames. By then the shown menu must have
    // reached full alpha and the other must be inactive.
    drv.RunFrames(20);
    EXPECT_TRUE(r.ui->CosmeticMenu->activeSelf());
    EXPECT_EQ(r.FadeOf(r.ui->CosmeticMenu)->alpha, 1);
    EXPECT_FALSE(r.ui->DefultMenuUI->activeSelf());
    r.ui->CosmeticMenuOff();
    drv.RunFrames(20);
    EXPECT_FALSE(r.ui->CosmeticMenu->activeSelf());
    EXPECT_TRUE(r.ui->DefultMenuUI->activeSelf());
    EXPECT_EQ(r.FadeOf(r.ui->DefultMenuUI)->alpha, 1);
}
