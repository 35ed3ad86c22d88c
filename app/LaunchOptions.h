// The window's command line: bot, run length, seed, data folder, screenshot and window size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct LaunchOptions {
    bool bot = false;              // the autoplayer plays
    bool headless = false;         // no window
    bool continueGame = false;     // the autoplayer presses Continue instead of New Game
    std::optional<float> seconds;  // end after this much real time; absent: until closed
    std::optional<uint64_t> seed;  // seeds the game's random generator
    std::string dataDir;           // overrides the per-user data folder
    std::string screenshot;        // PNG of the last frame, written when the run ends
    int windowWidth = 540;         // half a phone's 1080 x 1920, so it fits a desktop screen
    int windowHeight = 960;
};

struct LaunchParse {
    LaunchOptions options;
    std::string error;  // empty when the command line was understood
    bool help = false;
    bool ok() const { return error.empty(); }
};

// `args` excludes the program name.
LaunchParse ParseLaunchOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace app
