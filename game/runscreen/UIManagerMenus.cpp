// The gate menus, the gate slider and the cosmetic menu with its two exclusive sub-panels.
#include "engine/math.h"
#include "game/gates/GateController.h"
#include "game/runscreen/RunScreenPanels.h"
#include "game/runscreen/UIManager.h"

using runscreen::Show;

// ---------------------------------------------------------------- gate slider

void UIManager::AdjustGateID(float value) {
    const int id = engine::RoundHalfEven(value);
    GateController* gate = gateController.get();
    if (!gate) return;
    gate->GateID = id;
    // Recolour at once rather than waiting for the gate's next fixed step.
    gate->SwitchColor(gate->GetGateByID(id));
}

// ---------------------------------------------------------------- gate menus

void UIManager::GateMenuOn() {
    Show(GateMenu, true);
}

void UIManager::GateMenuOff() {
    Show(GateMenu, false);
}

void UIManager::GateOptionsOn() {
    Show(GateButton, false);
    Show(GateOptions, true);
}

void UIManager::GateOptionsOff() {
    Show(GateOptions, false);
    Show(GateButton, true);
}

// ---------------------------------------------------------------- cosmetic menus

void UIManager::CosmeticMenuOn() {
    MenuSwitch(DefultMenuUI, CosmeticMenu);
}

void UIManager::CosmeticMenuOff() {
    MenuSwitch(CosmeticMenu, DefultMenuUI);
}

// At most one of the background and gate cosmetic panels is shown at a time.
void UIManager::BackgroundMenuOn() {
    GateCosmeticMenuOff();
    Show(BackgroundSelect, true);
}

void UIManager::BackgroundMenuOff() {
    Show(BackgroundSelect, false);
}

void UIManager::GateCosmeticMenuOn() {
    BackgroundMenuOff();
    Show(GateCosmeticMenu, true);
}

void UIManager::GateCosmeticMenuOff() {
    Show(GateCosmeticMenu, false);
}
