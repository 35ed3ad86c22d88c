// The command line: bot, run length, seed, data folder, screenshot and window size, the screens'
// album, and the headless game's and the balance report's options.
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
    std::string screensDir;        // a picture of every screen a player can reach, into this folder
    int windowWidth = 540;         // half a phone's 1080 x 1920, so it fits a desktop screen
    int windowHeight = 960;
    // Bands at the screen's top and bottom, in pixels, that the HUD and buttons keep clear of (a
    // phone's status bar and camera cut-out, its gesture bar).
    int safeTop = 0, safeBottom = 0;
    // How the window draws: "auto" picks (a graphics card, unless the driver only draws in
    // software, where the game's own software path is faster), or "accelerated" or "software".
    std::string renderer = "auto";
    bool frameRate = false;  // print the frames a second when the window closes
    // The record's difficulty id before the game (headless: one; balance report: every one given).
    std::vector<int> difficulties;
    std::optional<double> tapInterval;  // the autoplayer's time between strikes
    // The balance report: many seeded headless games, several at a time.
    bool balance = false;
    int seeds = 64;                  // seeds 1 .. seeds
    int jobs = 0;                    // games at a time; 0: one per core
    std::string out;                 // the report's folder
    int shard = 0;                   // with shards: play only shard `shard` (1-based) of the sweep's games
    int shards = 0;                  // 0: the whole sweep
    std::vector<std::string> merge;  // shard folders of one sweep to merge into `out`
    // Replays: the window game recorded into this file (besides the ring of the last games).
    std::string record;
    std::string replay;                  // a recorded game to play again (headless unless `window`)
    bool window = false;                 // the replay in a window at its own speed
    std::optional<double> screenshotAt;  // the replay's frame at these seconds of play ...
    std::string screenshotAtFile;        // ... drawn into this PNG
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
