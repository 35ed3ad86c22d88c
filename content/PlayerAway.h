// What the game does when the player leaves it without quitting. Going to the background on a
// phone saves the run's progress and pauses the run, because the system may kill a backgrounded
// app with no quit notice at all; losing focus on a desktop pauses the run. A player coming back
// finds the run paused, not lost. The window reports either; what they mean for play is here.
#pragma once

#include "engine/engine.h"

namespace content {

enum class Away {
    FocusLost,   // another window has the focus
    Background,  // the system sent the game to the background
};

// `progressLoaded`: the scene's profile store has read the save file, which it does one frame after
// its scene starts. Before that the store holds start-of-scene values, and a save would write them
// over the player's progress, so there is none.
void OnPlayerAway(engine::Engine& engine, Away how, bool progressLoaded);

// The run screen's pause: the scene's UIManager, unless already paused, frozen by its death screen,
// or in the start screen where there is no run. True if it paused.
bool PauseRunScreen(engine::Engine& engine);

}  // namespace content
