/*
 * Builds the pages of a tutorial panel from a constant table of titles and bodies. Each entry
 * becomes a child object with a title, a body and a page number, all laid over the same spot. The
 * slide objects and three navigation buttons are handed to the TutorialManager; nothing here hides
 * a slide or gives a button an action.
 */
#include "content/TutorialSlides.h"

#include <iterator>
#include <string>

#include "content/UiKit.h"
#include "game/frontend/TutorialManager.h"

namespace content {

namespace {

namespace pal = ui::palette;

struct Slide {
    const char* title;
    const char* body;
};
// A short tutorial of the game's controls.
constexpr Slide kSlides[] = {
    {"Tap to strike",
     "Tap anywhere on the field to swing your sword.\nEvery enemy inside your attack box\n(the strip just in "
     "front of you)\ntakes your damage."},
    {"Earn XP, grow stronger",
     "Slain enemies pay XP.\nOpen the Shop to buy more damage,\na wider attack box, more health\nand "
     "healing."},
    {"Survive the waves",
     "Enemies halt when they reach you and\nstrike at their own pace. If you fall,\nthe foes vanish, your "
     "health refills\nand the wave falls back to 40%."},
    {"Gates",
     "Every tenth wave a gate may open.\nEnter it for ten fixed waves. When the\ngate is cleared, bring "
     "fallen foes back\nas summons with your XP."},
    {"Summons and goals",
     "Place up to three summons in your slots:\nthey strike every enemy that walks by.\nClaim Goals for "
     "bonus XP. Finish the\ntutorial to claim a free zombie!"},
};
}  // namespace

engine::GameObject& AddTutorialSlides(engine::GameObject& panel, TutorialManager& tm) {
    int i = 0;
    for (const Slide& slide : kSlides) {
        // The increment comes before the page label is made, so names and pages count from 1: the
        // first entry becomes "Slide1" and shows "1 / 5".
        engine::GameObject& so = ui::Element(panel, "Slide" + std::to_string(++i), {0, 120}, {940, 900});
        ui::Label(so, "Title", slide.title, {0, 360}, {900, 100}, 66, pal::Gold).bold = true;
        ui::Label(so, "Body", slide.body, {0, 40}, {900, 520}, 46, pal::Text);
        ui::Label(so, "Page", std::to_string(i) + " / " + std::to_string(std::size(kSlides)), {0, -330},
                  {300, 50}, ui::kMinText, pal::TextDim);
        // Appends in table order without clearing, so slides the manager already holds would stay
        // in front of these.
        tm.tutorialSlides.emplace_back(&so);
    }
    // At 144 units high and centred on y -542, the buttons span -614 to -470: inside a 1300-unit
    // panel's lower edge at -650 and below the slides, which end at -330.
    tm.backButton = &ui::Button(panel, "Back", "Back", {-330, -542}, {260, ui::kTap}, pal::ButtonGrey);
    tm.nextButton = &ui::Button(panel, "Next", "Next", {330, -542}, {260, ui::kTap}, pal::ButtonGreen);
    tm.closeButton = &ui::Button(panel, "Close", "Close", {0, -542}, {260, ui::kTap}, pal::ButtonRed);
    return *tm.tutorialSlides.back().get();
}

}  // namespace content
