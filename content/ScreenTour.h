// Every screen a player can reach, each with the way there from a freshly started game: the
// front end draws one picture of each (`--screens`), the layout tests check each one's buttons.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace content {

struct TourStop {
    std::string name;   // short and file-name safe: "start-menu", "shop"
    std::string title;  // what the screen is, in the player's words
    // Drives an engine set up for the game (no scene loaded yet) to the screen. Empty when it got
    // there, else what was missing on the way.
    std::function<std::string(engine::Engine&)> reach;
};

// In the order a player meets them: the start screen and its panels, the run screen and each of
// its panels, the gate run and its end, the practice ground.
const std::vector<TourStop>& ScreenTour();

// Runs the engine's frames for this many seconds of real time at 60 frames a second.
void RunFrames(engine::Engine& engine, float seconds);

}  // namespace content
