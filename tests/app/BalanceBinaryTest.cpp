// The balance report from the game binary: its two tables and its page, the same games whatever
// the number of threads and equal to the headless game of the same seed, and what a Ctrl-C leaves.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "content/BalanceReport.h"

namespace {

using apptest::Contains;
using apptest::RunResult;
using apptest::ScratchDir;

RunResult RunGame(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> argv = {WAVETAP_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return apptest::Run(argv, {}, dir, 300);
}

// One table row's fields; a row with a quote left open is a failure of the test.
std::vector<std::string> CsvFields(const std::string& line) {
    bool ok = false;
    std::vector<std::string> fields = content::SplitCsvRow(line, &ok);
    EXPECT_TRUE(ok) << line;
    return fields;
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

// The games done by the last progress line ("[balance] 3/400 games").
size_t GamesDone(const std::string& err) {
    const size_t at = err.rfind("[balance] ");
    return at == std::string::npos ? 0 : std::stoul(err.substr(at + 10));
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
        seen = GamesDone(apptest::ReadFile(tmp / "err"));
    }
    EXPECT_FALSE(std::filesystem::exists(runsPath)) << "the tables are written whole when the run ends";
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

namespace {

// Starts the game binary in the background with stderr into `err`; TMPDIR is `tmpdir`.
pid_t StartGame(const std::vector<std::string>& args, const std::string& err, const std::string& tmpdir) {
    std::vector<std::string> argv = {WAVETAP_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env = apptest::Environment({{"TMPDIR", tmpdir}});
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    if (posix_spawn(&pid, cargv[0], &files, nullptr, cargv.data(), cenv.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// A sweep in four shards played through GNU parallel, one shard per job as a batch system's array
// would run them, then merged: the tables of the same sweep played in one run, byte for byte.
TEST(AppBalance, FourShardsThroughParallelMergeIntoTheSingleRunsTables) {
    if (!apptest::OnPath("parallel"))
        GTEST_SKIP() << "GNU parallel is not installed (scripts/install-deps adds it)";
    ScratchDir tmp("balance-shards");
    const std::vector<std::string> sweep = {"--balance", "--seeds",      "5",  "--seconds",
                                            "65",        "--difficulty", "1,3"};
    std::vector<std::string> single = sweep;
    for (const char* a : {"--jobs", "3", "--out"}) single.push_back(a);
    single.push_back(tmp / "single");
    RunResult one = RunGame(single, tmp.path());
    ASSERT_EQ(one.exitCode, 0) << one.Transcript();

    std::vector<std::string> shards = {"parallel", "--halt", "now,fail=1", "--jobs", "4", WAVETAP_EXE};
    shards.insert(shards.end(), sweep.begin(), sweep.end());
    for (const char* a : {"--jobs", "1", "--shard", "{}/4", "--out"}) shards.push_back(a);
    shards.push_back(tmp / "shard-{}");
    for (const char* a : {":::", "1", "2", "3", "4"}) shards.push_back(a);
    RunResult four = apptest::Run(shards, {}, tmp.path(), 300);
    ASSERT_EQ(four.exitCode, 0) << four.Transcript();

    RunResult merge = RunGame({"--merge", tmp / "shard-3", tmp / "shard-1", tmp / "shard-4", tmp / "shard-2",
                               "--out", tmp / "merged"},
                              tmp.path());
    ASSERT_EQ(merge.exitCode, 0) << merge.Transcript();
    for (const char* table : {"runs.csv", "timeline.csv"}) {
        const std::string whole = apptest::ReadFile(tmp / ("single/" + std::string(table)));
        EXPECT_EQ(apptest::Lines(whole).size(), table[0] == 'r' ? 11u : 21u) << table;
        EXPECT_EQ(apptest::ReadFile(tmp / ("merged/" + std::string(table))), whole) << table;
        EXPECT_NE(apptest::ReadFile(tmp / ("shard-2/" + std::string(table))), whole)
            << "a shard holds its share";
    }

    // What the merge and the shards refuse: exit 2 and the reason.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--balance", "--out", tmp / "x", "--shard", "5/4"}, "--shard wants K/N"},
        {{"--merge", tmp / "shard-1", tmp / "shard-2", tmp / "shard-3", "--out", tmp / "x"},
         "shard 4/4 is missing"},
        {{"--merge", tmp / "shard-1", tmp / "shard-2", tmp / "shard-3", tmp / "shard-3", tmp / "shard-4",
          "--out", tmp / "x"},
         "are both shard 3/4"},
        {{"--merge", tmp / "shard-1", tmp / "single", "--out", tmp / "x"}, "is a shard of another sweep"},
        {{"--merge", tmp / "shard-1", tmp / "nowhere", "--out", tmp / "x"},
         "nowhere/sweep.json: No such file"},
        {{"--merge", tmp / "shard-1", tmp / "shard-2", tmp / "shard-3", tmp / "shard-4", "--out",
          tmp / "shard-2/"},
         "is the folder of a shard"},
    };
    for (const Case& c : cases) {
        RunResult r = RunGame(c.args, tmp.path());
        EXPECT_EQ(r.exitCode, 2) << r.Transcript();
        EXPECT_TRUE(Contains(r.err, c.says)) << r.Transcript();
    }
    EXPECT_FALSE(std::filesystem::exists(tmp / "x"));
}

// Past a file size limit (as on a disk that fills) the tables are not written half: the run says
// what could not be written and why and what is lost, exits 1, and the earlier tables stay whole.
TEST(AppBalance, AWriteThatFailsKeepsTheEarlierTablesAndSaysWhatWasLost) {
    if (!apptest::OnPath("prlimit")) GTEST_SKIP() << "prlimit (util-linux) is not installed";
    ScratchDir tmp("balance-full");
    const std::string out = tmp / "report";
    std::filesystem::create_directories(out);
    for (const char* t : {"runs.csv", "timeline.csv"})
        std::ofstream(out + "/" + t) << "the tables of an earlier run\n";
    // Each game's own save stays far below the limit; the table of 30 games does not.
    RunResult r = apptest::Run({"prlimit", "--fsize=12000", WAVETAP_EXE, "--balance", "--seeds", "30",
                                "--seconds", "65", "--difficulty", "2", "--jobs", "3", "--out", out},
                               {}, tmp.path(), 300);
    EXPECT_EQ(r.exitCode, 1) << r.Transcript();
    EXPECT_TRUE(Contains(r.err, "cannot write " + out + "/runs.csv: File too large")) << r.Transcript();
    EXPECT_TRUE(Contains(r.err, "rows of the 30 games played (of 30) are lost")) << r.Transcript();
    for (const char* t : {"runs.csv", "timeline.csv"})
        EXPECT_EQ(apptest::ReadFile(out + "/" + t), "the tables of an earlier run\n") << t;
    EXPECT_EQ(Entries(out), (std::vector<std::string>{"runs.csv", "timeline.csv"})) << "no part file stays";
}

// A run killed outright leaves its scratch folder; the next run removes it, and only it: not a
// live run's, not a link, not another program's folder of a like name. A hang-up stops a run
// cleanly. The default number of games at a time is the processors the run may use.
TEST(AppBalance, ScratchOfAKilledRunIsRemovedByTheNextAndAHangUpStopsCleanly) {
    ScratchDir tmp("balance-scratch");
    const std::string temp = tmp / "temp";
    std::filesystem::create_directories(temp);
    const std::vector<std::string> decoys = {"wavetap-balance-keep", "wavetap-run-abc123",
                                             "wavetap-balance-abc12-"};
    for (const std::string& d : decoys) std::filesystem::create_directories(temp + "/" + d);
    std::filesystem::create_directories(tmp / "target");
    std::filesystem::create_directory_symlink(tmp / "target", temp + "/wavetap-balance-link01");
    std::ofstream(tmp / "target/keep") << "x";

    const std::vector<std::string> longRun = {"--balance", "--seeds", "400",          "--seconds", "600",
                                              "--jobs",    "2",       "--difficulty", "2",         "--out"};
    auto started = [&](const std::string& out, const std::string& err) {
        std::vector<std::string> args = longRun;
        args.push_back(out);
        const pid_t pid = StartGame(args, err, temp);
        for (int i = 0; i < 1200 && GamesDone(apptest::ReadFile(err)) < 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return pid;
    };
    auto scratchFolders = [&] {
        std::vector<std::string> out;
        for (const std::string& e : Entries(temp))
            if (e.size() == 22 && e.rfind("wavetap-balance-", 0) == 0 &&
                std::all_of(e.begin() + 16, e.end(), ::isalnum) &&
                !std::filesystem::is_symlink(temp + "/" + e))
                out.push_back(e);
        return out;
    };

    // A live run, and one killed outright.
    const pid_t live = started(tmp / "live", tmp / "live.err");
    ASSERT_GT(live, 0);
    const std::vector<std::string> liveScratch = scratchFolders();
    ASSERT_EQ(liveScratch.size(), 1u) << apptest::ReadFile(tmp / "live.err");
    const pid_t killed = started(tmp / "killed", tmp / "killed.err");
    ASSERT_GT(killed, 0);
    kill(killed, SIGKILL);
    int status = 0;
    waitpid(killed, &status, 0);
    ASSERT_EQ(scratchFolders().size(), 2u) << "the killed run's folder is left";

    // The next run, on one processor: the killed run's folder goes, the live run's stays.
    cpu_set_t all, first;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&first);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &first);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof first, &first), 0);
    RunResult next = apptest::Run({WAVETAP_EXE, "--balance", "--seeds", "1", "--seconds", "5", "--difficulty",
                                   "1", "--out", tmp / "next"},
                                  {{"TMPDIR", temp}}, tmp.path(), 300);
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_EQ(next.exitCode, 0) << next.Transcript();
    EXPECT_TRUE(Contains(next.err, ", 1 at a time,")) << next.err;
    EXPECT_EQ(scratchFolders(), liveScratch);
    for (const std::string& d : decoys) EXPECT_TRUE(std::filesystem::is_directory(temp + "/" + d)) << d;
    EXPECT_TRUE(std::filesystem::is_symlink(temp + "/wavetap-balance-link01"));
    EXPECT_TRUE(std::filesystem::exists(tmp / "target/keep"));

    // A hang-up stops the live run like Ctrl-C: its finished games in the tables, no folder left.
    kill(live, SIGHUP);
    ASSERT_EQ(waitpid(live, &status, 0), live);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of stopping";
    EXPECT_EQ(WEXITSTATUS(status), 130) << apptest::ReadFile(tmp / "live.err");
    EXPECT_TRUE(scratchFolders().empty());
    EXPECT_GE(apptest::Lines(apptest::ReadFile(tmp / "live/runs.csv")).size(), 2u);
}
