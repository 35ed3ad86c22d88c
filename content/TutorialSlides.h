// The tutorial's slides, for the start screen's tutorial and the one a fallen new player is offered
// in the run.
#pragma once

#include "engine/object.h"

class TutorialManager;

namespace content {

// Fills `panel` (980 x 1300 canvas units) with the slides and their Back, Next and Close buttons,
// wired to `tutorial`. Returns the last slide, for what it should offer.
engine::GameObject& AddTutorialSlides(engine::GameObject& panel, TutorialManager& tutorial);

}  // namespace content
