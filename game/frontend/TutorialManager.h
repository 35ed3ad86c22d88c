// Pages through the tutorial slides with next, back and close buttons; one slide is shown at a
// time, and the next/back buttons only when there is a slide to go to.
#pragma once

#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class TutorialManager : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> tutorialSlides;
    engine::Ref<engine::GameObject> tutorialPanel;
    engine::Ref<engine::Button> nextButton;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> closeButton;

    void OnStart() override;

    // Shows the slide at index and hides the rest; an index off the list hides them all.
    void ShowSlide(int index);
    void NextSlide();
    void PreviousSlide();
    // Hides the panel; the slide shown stays where it was.
    void CloseTutorial();
    // Shows the panel from the first slide.
    void OpenTutorial();

  private:
    int currentSlide = 0;
};
