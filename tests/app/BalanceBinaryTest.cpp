// The balance report from the game binary: its two tables and its page, the same games whatever
// the number of threads and equal to the headless game of the same seed, and what a Ctrl-C leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "AppTestSupport.h"

namespace {

using apptest::Contains;
using apptest::RunResult;
using apptest::ScratchDir;

RunResult RunGame(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> argv = {WAVETAP_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return apptest::Run(argv, {}, dir, 300);
}

// One table row split at its commas; a quoted field keeps its commas and its doubled quotes
// become one.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                out.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::string Field(size_t row, const std::string& column) const {
        auto it = std::find(header.begin(), header.end(), column);
        if (it == header.end() || row >= rows.size()) return "<no " + column + ">";
        const size_t k = static_cast<size_t>(it - header.begin());
        return k < rows[row].size() ? rows[row][k] : "<short row>";
    }
};

Table ReadTable(const std::string& path) {
    Table t;
    std::vector<std::string> lines = apptest::Lines(apptest::ReadFile(path));
    if (lines.empty()) return t;
    t.header = CsvFields(lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) t.rows.push_back(CsvFields(lines[i]));
    return t;
}

std::string HeadlessLine(uint64_t seed, int difficulty, const std::string& seconds, const ScratchDir& tmp) {
    RunResult r = RunGame({"--headless", "--bot", "--seconds", seconds, "--seed", std::to_string(seed),
                           "--difficulty", std::to_string(difficulty), "--data-dir",
                           tmp / ("headless-" + std::to_string(seed) + "-" + std::to_string(difficulty))},
                          tmp.path());
    EXPECT_EQ(r.exitCode, 0) << r.Transcript();
    return r.LastOutLine();
}

}  // namespace

// Two seeds at easy and hard for a minute each, played one at a time and four at a time.
TEST(AppBalance, TablesAndPageOfTwoSeedsAtTwoDifficultiesAndTheSameGamesOnOneOrFourThreads) {
    ScratchDir tmp("balance");
    std::vector<std::string> outs;
    for (const char* jobs : {"1", "4"}) {
        const std::string out = tmp / (std::string("report-j") + jobs);
        RunResult r = RunGame({"--balance", "--seeds", "2", "--seconds", "60", "--difficulty", "1,3",
                               "--jobs", jobs, "--out", out},
                              tmp.path());
        ASSERT_EQ(r.exitCode, 0) << r.Transcript();
        EXPECT_TRUE(Contains(r.err, "4/4 games")) << "the progress line reaches the end: " << r.err;
        outs.push_back(out);
    }

    const Table runs = ReadTable(outs[0] + "/runs.csv");
    const std::vector<std::pair<std::string, std::string>> games = {
        {"1", "1"}, {"2", "1"}, {"1", "3"}, {"2", "3"}};
    ASSERT_EQ(runs.rows.size(), games.size()) << apptest::ReadFile(outs[0] + "/runs.csv");
    for (size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE("game " + std::to_string(i));
        EXPECT_EQ(runs.rows[i].size(), runs.header.size()) << "every row has every column";
        EXPECT_EQ(runs.Field(i, "seed"), games[i].first);
        EXPECT_EQ(runs.Field(i, "difficulty"), games[i].second);
        EXPECT_EQ(runs.Field(i, "tapInterval"), "0.12");
        EXPECT_EQ(runs.Field(i, "frames"), "3600");
        // The summary's fields stand in their own columns too.
        const nlohmann::json summary = nlohmann::json::parse(runs.Field(i, "summary"), nullptr, false);
        ASSERT_TRUE(summary.is_object()) << runs.Field(i, "summary");
        EXPECT_EQ(runs.Field(i, "kills"), summary["kills"].dump());
        EXPECT_EQ(runs.Field(i, "scene"), summary["scene"].get<std::string>());
        EXPECT_EQ(runs.Field(i, "slot2"), summary["slots"][1].dump());
        EXPECT_EQ(runs.Field(i, "summonDKnight"), summary["summons"]["dKnight"].dump());
        // The same game as the headless run of that seed at that difficulty, to the byte.
        EXPECT_EQ(runs.Field(i, "summary"),
                  HeadlessLine(std::stoull(games[i].first), std::stoi(games[i].second), "60", tmp));
    }

    // A row per game minute, from the start screen at minute 0 to the game at minute 1.
    const Table timeline = ReadTable(outs[0] + "/timeline.csv");
    ASSERT_EQ(timeline.rows.size(), 2 * games.size());
    for (size_t i = 0; i < timeline.rows.size(); ++i) {
        SCOPED_TRACE("timeline row " + std::to_string(i));
        EXPECT_EQ(timeline.rows[i].size(), timeline.header.size());
        EXPECT_EQ(timeline.Field(i, "seed"), games[i / 2].first);
        EXPECT_EQ(timeline.Field(i, "difficulty"), games[i / 2].second);
        EXPECT_EQ(timeline.Field(i, "minute"), std::to_string(i % 2));
        EXPECT_EQ(timeline.Field(i, "scene"), i % 2 ? runs.Field(i / 2, "scene") : "StartScreen");
        if (i % 2) {
            EXPECT_EQ(timeline.Field(i, "kills"), runs.Field(i / 2, "kills"));
        }
    }

    // Four games at a time: the same tables, byte for byte.
    EXPECT_EQ(apptest::ReadFile(outs[1] + "/runs.csv"), apptest::ReadFile(outs[0] + "/runs.csv"));
    EXPECT_EQ(apptest::ReadFile(outs[1] + "/timeline.csv"), apptest::ReadFile(outs[0] + "/timeline.csv"));

    // One page that names every plot, draws it, and fetches nothing.
    const std::string page = apptest::ReadFile(outs[0] + "/report.html");
    for (const char* title :
         {"Wave reached over game time", "Deaths per game minute", "Time to the first gate of each rarity",
          "XP over time", "Medians per difficulty"})
        EXPECT_TRUE(Contains(page, std::string("<h2>") + title + "</h2>")) << title;
    size_t drawn = 0;
    for (size_t at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1)) ++drawn;
    EXPECT_EQ(drawn, 3u) << "the wave, death and XP plots (no gate comes in a minute)";
    EXPECT_FALSE(Contains(page, "Not drawn")) << page.substr(0, 2000);
    for (const char* fetch : {"<script", "<link", "<img", "src=", "@import", "url("})
        EXPECT_FALSE(Contains(page, fetch)) << fetch;
    for (const char* name : {"Easy", "Hard"}) EXPECT_TRUE(Contains(page, name)) << name;
}

// Ctrl-C in the middle: the games that finished keep their rows, whole; the ones in play leave none.
TEST(AppBalance, StoppedByCtrlCKeepsTheFinishedGamesRows) {
    ScratchDir tmp("balance-stop");
    const std::string out = tmp / "report";
    const std::string runsPath = out + "/runs.csv";
    std::vector<std::string> argv = {WAVETAP_EXE,    "--balance", "--seeds", "400", "--seconds", "600",
                                     "--difficulty", "2",         "--jobs",  "2",   "--out",     out};
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, (tmp / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, cargv[0], &files, nullptr, cargv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);

    // Wait for a few finished games, then press Ctrl-C.
    size_t seen = 0;
    for (int i = 0; i < 1200 && seen < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = apptest::Lines(apptest::ReadFile(runsPath)).size();
        seen = seen > 0 ? seen - 1 : 0;
    }
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_GE(seen, 3u) << "no games finished within a minute: " << apptest::ReadFile(tmp / "err");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of stopping";
    EXPECT_EQ(WEXITSTATUS(status), 130) << apptest::ReadFile(tmp / "err");

    const std::string text = apptest::ReadFile(runsPath);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the last row is whole";
    const Table runs = ReadTable(runsPath);
    EXPECT_GE(runs.rows.size(), seen);
    EXPECT_LT(runs.rows.size(), 400u) << "the run was stopped";
    std::vector<std::string> seeds;
    for (size_t i = 0; i < runs.rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(runs.rows[i].size(), runs.header.size());
        EXPECT_EQ(runs.Field(i, "frames"), "36000") << "only games that ran their whole length";
        seeds.push_back(runs.Field(i, "seed"));
    }
    // Each finished game has its whole timeline, and no game in play left any.
    const Table timeline = ReadTable(out + "/timeline.csv");
    EXPECT_EQ(timeline.rows.size(), 11 * runs.rows.size());
    for (size_t i = 0; i < timeline.rows.size(); ++i)
        EXPECT_NE(std::find(seeds.begin(), seeds.end(), timeline.Field(i, "seed")), seeds.end());
    // A stopped game's row is still its headless game.
    ASSERT_FALSE(runs.rows.empty());
    EXPECT_EQ(runs.Field(0, "summary"), HeadlessLine(std::stoull(runs.Field(0, "seed")), 2, "600", tmp));
    EXPECT_TRUE(Contains(apptest::ReadFile(out + "/report.html"), "stopped"));
}
