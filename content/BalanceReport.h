// The balance report: the autoplayer plays many seeded games per difficulty, several at a time on
// their own threads, each in its own engine and data folder, and the results go into two tables
// (one row a game, one row a game minute) and one page of plots that opens from disk. A sweep can
// be split into shards played on different machines and merged into the same tables.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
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
    int shard = 1;                            // this run plays shard `shard` of `shards` (1-based)
    int shards = 1;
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
    // Game seconds until the first gate of each rarity (common, rare, legendary, mythic) was
    // rolled, to the second; negative when none was.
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

// First quartile, median and third quartile, by linear interpolation between the sorted values
// (NaN each when there are none).
struct Spread {
    double q1 = 0, median = 0, q3 = 0;
};
Spread SpreadOf(std::vector<double> values);

// What the page plots and tabulates, per difficulty in increasing order.
struct MinuteSpread {
    int minute = 0;
    Spread value;
};
struct DifficultyNumbers {
    int difficulty = 0;
    size_t games = 0;
    std::vector<MinuteSpread> wave, xp;                   // the minutes some game reached
    std::vector<std::pair<int, double>> deathsPerMinute;  // minute, deaths in it per game
    std::array<Spread, 4> firstGateMinutes{};             // over the games that rolled one
    std::array<size_t, 4> gamesWithGate{};
};
std::vector<DifficultyNumbers> ReportNumbers(const std::vector<BalanceGame>& games);

// The games of a sweep in the order of its tables (difficulty by difficulty, seeds rising) and
// the share of them a shard plays: every shards-th game from game shard-1 on.
struct SweepGame {
    uint64_t seed = 0;
    int difficulty = 0;
};
std::vector<SweepGame> ShardGames(const BalanceOptions& options);

// Plays the shard's games and writes the report. Returns 0 when every game was played and every
// file written, 130 when stopped (the tables then hold the games that finished), 1 on a failure.
// The tables (runs.csv, timeline.csv and sweep.json, which names the sweep and the shard) are
// written together, each whole, or none of them.
int RunBalanceReport(const BalanceOptions& options);

// A table's line split at its commas; a quoted field keeps its commas and its doubled quotes
// become one. *ok is false where a quote is left open.
std::vector<std::string> SplitCsvRow(const std::string& line, bool* ok);

// One report from the folders of every shard of one sweep: tables equal to the same sweep played
// in one run. Returns 0, 1 when a file cannot be written or a plot drawn, 2 when the folders are
// not the whole of one finished sweep (the reason on the log).
int MergeBalanceReports(const std::vector<std::string>& shardDirs, const std::string& outDir,
                        const std::string& plotter = "gnuplot");

}  // namespace content
