// Tutorial slides with their next/back/close buttons, and the credits toggle.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "game/frontend/CreditsManager.h"
#include "game/frontend/TutorialManager.h"

namespace {

// Builds small start-screen scenes for the tutorial and the credits, presses their controls, and
// reads the result back from the active flags of slides, buttons and panels. The tutorial tests
// mix Click, which goes through the button wiring, with direct calls to the paging methods, which
// reach the ends where the button is hidden. No frames are run: the scene load alone brings the
// components to their starting state, and each action takes effect at once. The scene structs hold
// plain pointers to objects owned by their engine.
struct TutorialScene {
    engine::Engine eng;
    TutorialManager* tutorial = nullptr;
    engine::GameObject* panel = nullptr;
    std::vector<engine::GameObject*> slides;
    engine::Button* next = nullptr;
    engine::Button* back = nullptr;
    engine::Button* close = nullptr;

    explicit TutorialScene(int slideCount) {
        eng.LoadSceneNow("StartScreen", 0, [&](engine::Scene& s) {
            engine::GameObject& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<engine::Canvas>();
            canvas.AddComponent<engine::RectTransform>();
            panel = &s.CreateObject("TutorialPanel", &canvas);
            // The manager sits on the very panel it hides, so reopening has to come from a direct
            // call to OpenTutorial.
            tutorial = &panel->AddComponent<TutorialManager>();
            tutorial->tutorialPanel = panel;
            for (int i = 0; i < slideCount; ++i) {
                slides.push_back(&s.CreateObject("Slide" + std::to_string(i), panel));
                tutorial->tutorialSlides.push_back(slides.back());
            }
            // Makes a button under the panel and returns the component, not its object, because
            // the manager's fields take buttons.
            auto button = [&](const char* name) {
                engine::GameObject& o = s.CreateObject(name, panel);
                o.AddComponent<engine::RectTransform>();
                return &o.AddComponent<engine::Button>();
            };
            next = button("Next");
            back = button("Back");
            close = button("Close");
            tutorial->nextButton = next;
            tutorial->backButton = back;
            tutorial->closeButton = close;
        });
    }

    // Index of the one slide shown; -1 for none, -2 for more than one.
    int Shown() const {
        int shown = -1;
        // The first active slide stores its index and any further one turns the result into -2,
        // which then sticks. With slides 0 and 2 active, shown goes -1, 0, -2.
        for (int i = 0; i < static_cast<int>(slides.size()); ++i)
            if (slides[i]->activeSelf()) shown = shown == -1 ? i : -2;
        return shown;
    }
    // Reads the button's own flag, not the panel's, so the answer does not depend on whether the
    // panel is open.
    bool NextShown() const { return next->gameObject().activeSelf(); }
    bool BackShown() const { return back->gameObject().activeSelf(); }
};

struct SlideCase {
    int slideCount;
    int slide;
    bool backShown;
    bool nextShown;
};

void PrintTo(const SlideCase& c, std::ostream* os) {
    *os << c.slideCount << " slides, slide " << c.slide;
}

class TutorialButtons : public ::testing::TestWithParam<SlideCase> {};

TEST_P(TutorialButtons, ShownOnlyWhenThereIsASlideToGoTo) {
    const SlideCase c = GetParam();
    TutorialScene scene(c.slideCount);
    // Loading the scene has already shown slide 0, so this call must also hide that one.
    scene.tutorial->ShowSlide(c.slide);
    // A negative index needs no branch of its own: -1 is below the count and is expected back as
    // -1, which is also what Shown returns for no slide. Index 5 of 3 and index 0 of 0 take the
    // other branch to the same value.
    EXPECT_EQ(scene.Shown(), c.slide < c.slideCount ? c.slide : -1);
    EXPECT_EQ(scene.BackShown(), c.backShown);
    EXPECT_EQ(scene.NextShown(), c.nextShown);
}

// The expected flags fit back = slide > 0 and next = slide < slideCount - 1, even off the list.
// Slide 5 of 3 gives back only, slide -1 gives next only, and slide 0 of 0 gives neither, since 0
// is not below -1.
INSTANTIATE_TEST_SUITE_P(Cases, TutorialButtons,
                         ::testing::Values(SlideCase{3, 0, false, true}, SlideCase{3, 1, true, true},
                                           SlideCase{3, 2, true, false}, SlideCase{1, 0, false, false},
                                           SlideCase{0, 0, false, false},
                                           // An index off the list hides every slide.
                                           SlideCase{3, 5, true, false}, SlideCase{3, -1, false, true}),
                         case_names::Printed());

TEST(Tutorial, StartsAtTheFirstSlideWithBackHidden) {
    TutorialScene scene(3);
    EXPECT_EQ(scene.Shown(), 0);
    EXPECT_FALSE(scene.BackShown());
    EXPECT_TRUE(scene.NextShown());
}

TEST(Tutorial, ButtonsPageThroughAndStopAtTheEnds) {
    TutorialScene scene(3);
    scene.next->Click();
    EXPECT_EQ(scene.Shown(), 1);
    scene.next->Click();
    EXPECT_EQ(scene.Shown(), 2);
    // The hidden next button cannot be pressed; the operation itself does nothing either.
    scene.tutorial->NextSlide();
    EXPECT_EQ(scene.Shown(), 2);
    scene.back->Click();
    scene.back->Click();
    EXPECT_EQ(scene.Shown(), 0);
    // Called directly because back is hidden on slide 0; the method has to hold the lower bound
    // itself.
    scene.tutorial->PreviousSlide();
    EXPECT_EQ(scene.Shown(), 0);
    EXPECT_FALSE(scene.BackShown());
}

TEST(Tutorial, WithoutSlidesPagingDoesNothing) {
    TutorialScene scene(0);
    // With no slides there is no valid index, so both calls must leave the list alone instead of
    // stepping into it.
    scene.tutorial->NextSlide();
    scene.tutorial->PreviousSlide();
    EXPECT_FALSE(scene.NextShown());
    EXPECT_FALSE(scene.BackShown());
}

TEST(Tutorial, CloseKeepsTheSlideOpenStartsOver) {
    TutorialScene scene(3);
    scene.tutorial->ShowSlide(2);
    scene.close->Click();
    EXPECT_FALSE(scene.panel->activeSelf());
    // The slide keeps its own active flag while its parent panel is hidden, so closing alone does
    // not rewind. The return to slide 0 happens in OpenTutorial.
    EXPECT_EQ(scene.Shown(), 2);
    scene.tutorial->OpenTutorial();
    EXPECT_TRUE(scene.panel->activeSelf());
    EXPECT_EQ(scene.Shown(), 0);
    EXPECT_FALSE(scene.BackShown());
}

struct CreditsScene {
    engine::Engine eng;
    CreditsManager* credits = nullptr;
    engine::GameObject* panel = nullptr;

    explicit CreditsScene(bool authoredShown) {
        eng.LoadSceneNow("StartScreen", 0, [&](engine::Scene& s) {
            panel = &s.CreateObject("CreditsPanel");
            // Set before the credits component exists, so the component meets the panel in its
            // authored state when it starts.
            panel->SetActive(authoredShown);
            credits = &s.CreateObject("Credits").AddComponent<CreditsManager>();
            credits->creditsPanel = panel;
        });
    }
};

class CreditsToggle : public ::testing::TestWithParam<bool> {};

// Runs with the panel authored both shown and hidden. A panel authored shown must still be shown
// after the first press, so the result cannot be a plain flip of the authored state.
TEST_P(CreditsToggle, FirstPressShowsSecondHides) {
    CreditsScene scene(GetParam());
    scene.credits->ToggleCredits();
    EXPECT_TRUE(scene.panel->activeSelf());
    scene.credits->ToggleCredits();
    EXPECT_FALSE(scene.panel->activeSelf());
    scene.credits->ToggleCredits();
    EXPECT_TRUE(scene.panel->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(AuthoredShownOrHidden, CreditsToggle, ::testing::Bool(), case_names::Printed());

}  // namespace
