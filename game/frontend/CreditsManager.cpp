/*
 * Flips the open flag, even without a panel, then applies it.
 */
#include "game/frontend/CreditsManager.h"

void CreditsManager::ToggleCredits() {
    isOpen = !isOpen;
    if (engine::GameObject* panel = creditsPanel.get()) panel->SetActive(isOpen);
}
