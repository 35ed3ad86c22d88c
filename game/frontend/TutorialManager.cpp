/*
 * Steps through a list of slides, with currentSlide holding the position. Each move goes through
 * ShowSlide, which updates the slides, the position and the back and next buttons together.
 * NextSlide and PreviousSlide check the end first, so a press on the last or first slide changes
 * nothing.
 */
#include "game/frontend/TutorialManager.h"

namespace {

void ShowButton(const engine::Ref<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.get()) b->gameObject().SetActive(shown);
}

}  // namespace

void TutorialManager::OnStart() {
    ShowSlide(0);
    auto self = engine::Ref<TutorialManager>(this);
    if (engine::Button* b = nextButton.get())
        b->onClick.AddListener([self] {
            if (self) self->NextSlide();
        });
    if (engine::Button* b = backButton.get())
        b->onClick.AddListener([self] {
            if (self) self->PreviousSlide();
        });
    if (engine::Button* b = closeButton.get())
        b->onClick.AddListener([self] {
            if (self) self->CloseTutorial();
        });
}

void TutorialManager::ShowSlide(int index) {
    for (int i = 0; i < static_cast<int>(tutorialSlides.size()); ++i)
        if (engine::GameObject* slide = tutorialSlides[i].get()) slide->SetActive(i == index);
    currentSlide = index;
    // With three slides this is 2: index 0 hides back and index 2 hides next. An empty list gives
    // -1, so index 0 hides both; the cast comes before the subtraction because an unsigned size of
    // 0 would wrap.
    const int lastSlide = static_cast<int>(tutorialSlides.size()) - 1;
    ShowButton(backButton, currentSlide > 0);
    ShowButton(nextButton, currentSlide < lastSlide);
}

void TutorialManager::NextSlide() {
    if (currentSlide < static_cast<int>(tutorialSlides.size()) - 1) ShowSlide(currentSlide + 1);
}

void TutorialManager::PreviousSlide() {
    if (currentSlide > 0) ShowSlide(currentSlide - 1);
}

void TutorialManager::CloseTutorial() {
    if (engine::GameObject* panel = tutorialPanel.get()) panel->SetActive(false);
}

void TutorialManager::OpenTutorial() {
    if (engine::GameObject* panel = tutorialPanel.get()) panel->SetActive(true);
    ShowSlide(0);
}
