// The balance report: the autoplayer plays many seeded games per difficulty, several at a time on
// their own threads, each in its own engine and data folder, and the results go into two tables
// (one row a game, one row a game minute) and one page of plots that opens from disk.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct BalanceOptions {
    int seeds = 64;        // seeds 1 .. seeds, each played at every difficulty
    float seconds = 1800;  // length of each game
    std::vector<int> difficulties{1, 2, 3};
    double tapInterval = 0.12;                // the autoplayer's time between strikes
    int jobs = 1;                             // games played at the same time
    std::string outDir;                       // runs.csv, timeline.csv and report.html go here
    std::string scratchDir;                   // an empty folder for the games' data folders
    bool progress = true;                     // one updating progress line on stderr
    const std::atomic<bool>* stop = nullptr;  // set to stop: games in play are dropped
    std::string plotter = "gnuplot";          // the program that draws the plots
};

// One game minute of a game.
struct TimelineRow {
    int minute = 0;
    int wave = 0;
    int health = 0;
    int maxHealth = 0;
    int xp = 0;
    int damage = 0;
    int kills = 0;
    int deaths = 0;
    std::string scene;
};

// One finished game.
struct BalanceGame {
    uint64_t seed = 0;
    int difficulty = 0;
    double tapInterval = 0;
    std::string summary;  // the results line, as the headless run prints it
    // Seconds of play until the first gate of each rarity (common, rare, legendary, mythic) was
    // rolled; negative when none was.
    std::array<double, 4> firstGate{-1, -1, -1, -1};
    std::vector<TimelineRow> timeline;
};

// The difficulty's name in the report ("Easy", "Medium", "Hard").
std::string DifficultyLabel(int difficulty);

// The tables' text, for the games given.
std::string RunsCsvHeader();
std::string RunsCsvRow(const BalanceGame& game);
std::string TimelineCsvHeader();
std::string TimelineCsvRows(const BalanceGame& game);

// The page of plots for the games given. Plots that cannot be drawn say why in their place.
std::string ReportHtml(const std::vector<BalanceGame>& games, const BalanceOptions& options, bool complete,
                       std::vector<std::string>* problems);

// Plays the games and writes the report. Returns 0 when every game was played and every file
// written, 130 when stopped (the tables then hold the games that finished), 1 on a failure.
int RunBalanceReport(const BalanceOptions& options);

}  // namespace content
