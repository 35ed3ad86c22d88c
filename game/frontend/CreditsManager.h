// Shows and hides the credits panel from one button.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"

class CreditsManager : public engine::Component {
  public:
    engine::Ref<engine::GameObject> creditsPanel;

    // The first press always shows the panel, whatever the scene started it as.
    void ToggleCredits();

  private:
    bool isOpen = false;
};
