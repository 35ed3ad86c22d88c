// The balance report: its numbers from hand-made games with known results, the page where a plot
// has nothing to draw or cannot be drawn, how its files are written, and shards and their merge.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "content/BalanceReport.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Spit(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

size_t Lines(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class TempRoot {
  public:
    TempRoot() {
        std::string pattern = (fs::temp_directory_path() / "wavetap-balance-test-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
        fs::create_directories(path / "scratch");
    }
    ~TempRoot() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Short games at one difficulty, each in a data folder of its own under the root's scratch.
content::BalanceOptions SmallSweep(const TempRoot& root, const std::string& out) {
    content::BalanceOptions o;
    o.seeds = 3;
    o.seconds = 65;
    o.difficulties = {1, 3};
    o.jobs = 2;
    o.outDir = (root.path / out).string();
    o.scratchDir = (root.path / "scratch").string();
    o.progress = false;
    o.plotter = "wavetap-no-such-plotter";  // the tables and the merge need no plots
    return o;
}

// A game whose record at each minute m holds wave waves[m], XP 10 * waves[m] and deaths[m] deaths
// so far, and whose summary gives the wave at the end.
content::BalanceGame Game(uint64_t seed, int difficulty, const std::vector<int>& waves,
                          const std::vector<int>& deaths,
                          std::array<double, 4> firstGate = {-1, -1, -1, -1}) {
    content::BalanceGame g;
    g.seed = seed;
    g.difficulty = difficulty;
    g.tapInterval = 0.12;
    g.firstGate = firstGate;
    for (size_t m = 0; m < waves.size(); ++m) {
        content::TimelineRow r;
        r.minute = static_cast<int>(m);
        r.wave = waves[m];
        r.xp = 10 * waves[m];
        r.deaths = deaths[m];
        r.scene = "InfiniteWaveScene";
        g.timeline.push_back(r);
    }
    g.summary =
        "{\"wave\":" + std::to_string(waves.back()) + ",\"deaths\":" + std::to_string(deaths.back()) + "}";
    return g;
}

void ExpectSpread(const content::Spread& s, double q1, double median, double q3) {
    EXPECT_DOUBLE_EQ(s.q1, q1);
    EXPECT_DOUBLE_EQ(s.median, median);
    EXPECT_DOUBLE_EQ(s.q3, q3);
}

TEST(BalanceReport, QuartilesInterpolateBetweenTheSortedValues) {
    struct Case {
        std::vector<double> values;
        double q1, median, q3;
    };
    const Case cases[] = {
        {{7}, 7, 7, 7},
        {{1, 2}, 1.25, 1.5, 1.75},
        {{4, 1, 3, 2}, 1.75, 2.5, 3.25},  // unsorted on purpose
        {{5, 1, 4, 2, 3}, 2, 3, 4},
        {{0, 0, 0, 10, 10, 100}, 0, 5, 10},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        ExpectSpread(content::SpreadOf(c.values), c.q1, c.median, c.q3);
    }
    const content::Spread none = content::SpreadOf({});
    EXPECT_TRUE(std::isnan(none.q1) && std::isnan(none.median) && std::isnan(none.q3));
}

// Four medium games and one easy game that ends a minute early, with their minutes, deaths and
// gates chosen so that every number the page shows is known.
TEST(BalanceReport, NumbersOfHandMadeGames) {
    const std::vector<content::BalanceGame> games = {
        Game(1, 2, {0, 4, 10}, {0, 1, 1}, {90, -1, -1, -1}),
        Game(2, 2, {0, 2, 6}, {0, 0, 2}, {30, 600, -1, -1}),
        Game(3, 2, {0, 8, 14}, {0, 2, 2}, {-1, -1, -1, -1}),
        Game(4, 2, {0, 6, 12}, {0, 1, 3}, {150, -1, -1, -1}),
        Game(1, 1, {0, 3}, {0, 0}),
    };
    const std::vector<content::DifficultyNumbers> n = content::ReportNumbers(games);
    ASSERT_EQ(n.size(), 2u);
    const content::DifficultyNumbers& easy = n[0];
    const content::DifficultyNumbers& medium = n[1];
    EXPECT_EQ(easy.difficulty, 1);
    EXPECT_EQ(easy.games, 1u);
    EXPECT_EQ(medium.difficulty, 2);
    EXPECT_EQ(medium.games, 4u);

    // Waves at minute 1 are 2, 4, 6, 8; at minute 2 they are 6, 10, 12, 14.
    ASSERT_EQ(medium.wave.size(), 3u);
    EXPECT_EQ(medium.wave[1].minute, 1);
    ExpectSpread(medium.wave[1].value, 3.5, 5, 6.5);
    ExpectSpread(medium.wave[2].value, 9, 11, 12.5);
    ExpectSpread(medium.xp[2].value, 90, 110, 125);
    ASSERT_EQ(easy.wave.size(), 2u) << "the easy game has no minute 2";
    ExpectSpread(easy.wave[1].value, 3, 3, 3);

    // Deaths in minute 1: 1, 0, 2, 1; in minute 2: 0, 2, 0, 2.
    ASSERT_EQ(medium.deathsPerMinute.size(), 2u);
    EXPECT_EQ(medium.deathsPerMinute[0].first, 1);
    EXPECT_DOUBLE_EQ(medium.deathsPerMinute[0].second, 1.0);
    EXPECT_DOUBLE_EQ(medium.deathsPerMinute[1].second, 1.0);
    ASSERT_EQ(easy.deathsPerMinute.size(), 1u);
    EXPECT_DOUBLE_EQ(easy.deathsPerMinute[0].second, 0.0);

    // First common gates at 0.5, 1.5 and 2.5 minutes in three of the four games; one rare.
    EXPECT_EQ(medium.gamesWithGate, (std::array<size_t, 4>{3, 1, 0, 0}));
    ExpectSpread(medium.firstGateMinutes[0], 1, 1.5, 2);
    ExpectSpread(medium.firstGateMinutes[1], 10, 10, 10);
    EXPECT_EQ(easy.gamesWithGate, (std::array<size_t, 4>{0, 0, 0, 0}));

    // The page's table of medians at the end: wave (6, 10, 12, 14) and deaths (1, 2, 2, 3).
    content::BalanceOptions o;
    o.plotter = "wavetap-no-such-plotter";
    const std::string page = content::ReportHtml(games, o, true, nullptr);
    EXPECT_TRUE(Has(page, "<tr><td>Wave at the end</td><td>3</td><td>11</td></tr>")) << page;
    EXPECT_TRUE(Has(page, "<tr><td>Deaths</td><td>0</td><td>2</td></tr>")) << page;
    EXPECT_TRUE(Has(page, "gate (game minute; games with one)</td><td>– (0 of 1)</td><td>1.5 (3 of 4)</td>"))
        << page;
}

// A plotter that quits without reading its script (here one far longer than a pipe holds) is a
// plot not drawn, with its reason: the report goes on, it is not killed by the closed pipe.
TEST(BalanceReport, APlotterThatQuitsUnreadIsAPlotNotDrawn) {
    const std::vector<int> waves(12000, 3), deaths(12000, 0);
    const std::vector<content::BalanceGame> games = {Game(1, 2, waves, deaths), Game(2, 2, waves, deaths)};
    content::BalanceOptions o;
    o.plotter = "true";  // exits at once and reads nothing
    std::vector<std::string> problems;
    const std::string page = content::ReportHtml(games, o, true, &problems);
    ASSERT_FALSE(problems.empty());
    EXPECT_TRUE(Has(problems.front(), "\"true\" drew nothing")) << problems.front();
    EXPECT_TRUE(Has(page, "Not drawn: &quot;true&quot; drew nothing")) << page.substr(0, 3000);
}

// The gate plot when no game rolled a gate, and when only some difficulties did: a note in the
// first case and bars for those difficulties in the second, never a failed plot.
TEST(BalanceReport, GatePlotWithNoGateOrGatesAtOneDifficultyOnly) {
    content::BalanceOptions o;  // the real plotter
    const std::vector<content::BalanceGame> none = {Game(1, 1, {0, 3}, {0, 0}), Game(1, 2, {0, 3}, {0, 0})};
    std::vector<std::string> problems;
    std::string page = content::ReportHtml(none, o, true, &problems);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_TRUE(Has(page, "Nothing to plot: no gate in these games.")) << page.substr(0, 3000);

    std::vector<content::BalanceGame> some = none;
    some[1].firstGate = {119, -1, -1, -1};
    problems.clear();
    page = content::ReportHtml(some, o, true, &problems);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_FALSE(Has(page, "no gate in these games"));
    EXPECT_TRUE(Has(page, "No gate in the games at Easy.")) << page.substr(0, 3000);
    const size_t gates = page.find("<h2>Time to the first gate of each rarity</h2>");
    ASSERT_NE(gates, std::string::npos);
    EXPECT_LT(page.find("<svg", gates), page.find("</section>", gates)) << "the gate plot is drawn";
}

TEST(BalanceReport, WithoutItsPlotterTheTablesAreWrittenAndThePageSaysWhy) {
    TempRoot root;
    content::BalanceOptions o = SmallSweep(root, "out");
    o.difficulties = {2};
    o.seeds = 2;
    engine::CapturingLog log;
    EXPECT_EQ(content::RunBalanceReport(o), 1);
    EXPECT_GE(log.CountLevel(engine::LogLevel::Error), 1) << "the missing plots are reported";

    EXPECT_EQ(Lines(Slurp(root.path / "out" / "runs.csv")), 3u) << "a header and a row per game";
    EXPECT_EQ(Lines(Slurp(root.path / "out" / "timeline.csv")), 5u)
        << "a header and minutes 0 and 1 per game";
    const std::string page = Slurp(root.path / "out" / "report.html");
    EXPECT_TRUE(Has(page, "Not drawn: &quot;wavetap-no-such-plotter&quot; could not be started"))
        << page.substr(0, 3000);
    EXPECT_TRUE(Has(page, "<h2>Medians per difficulty</h2>")) << "the table needs no plotter";
    EXPECT_FALSE(Has(page, "<svg"));
    EXPECT_TRUE(fs::is_empty(root.path / "scratch")) << "each game's data folder goes with it";
}

// A link at a table's name is replaced by the table, never followed; part files a killed run
// left are removed, a user's files of like names are not.
TEST(BalanceReport, TablesReplaceALinkAndLeftoverPartFilesGo) {
    TempRoot root;
    const content::BalanceOptions o = SmallSweep(root, "out");
    const fs::path out = o.outDir;
    fs::create_directories(out);
    Spit(root.path / "elsewhere.csv", "not the report's\n");
    fs::create_symlink(root.path / "elsewhere.csv", out / "runs.csv");
    fs::create_symlink(root.path / "elsewhere-part.csv", out / ".timeline.csv.part-a1B2c3");
    Spit(out / ".runs.csv.part-x9Y8z7", "half a table");
    const std::vector<std::string> kept = {".runs.csv.part-mine", "runs.csv.part-abcdef", "notes.txt"};
    for (const std::string& name : kept) Spit(out / name, "the user's\n");

    EXPECT_EQ(content::RunBalanceReport(o), 1) << "no plots without the plotter, the tables are written";
    EXPECT_EQ(Slurp(root.path / "elsewhere.csv"), "not the report's\n");
    EXPECT_FALSE(fs::exists(root.path / "elsewhere-part.csv"));
    EXPECT_FALSE(fs::is_symlink(out / "runs.csv"));
    EXPECT_EQ(Lines(Slurp(out / "runs.csv")), 7u);
    for (const std::string& name : kept) EXPECT_EQ(Slurp(out / name), "the user's\n") << name;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".runs.csv.part-mine", "notes.txt", "report.html", "runs.csv",
                                               "runs.csv.part-abcdef", "sweep.json", "timeline.csv"}));
}

TEST(BalanceReport, ShardsShareTheSweepsGamesBetweenThem) {
    content::BalanceOptions o;
    o.seeds = 3;
    o.difficulties = {1, 3};
    o.shards = 4;
    std::map<int, std::vector<std::pair<uint64_t, int>>> byShard;
    for (o.shard = 1; o.shard <= 4; ++o.shard)
        for (const content::SweepGame& g : content::ShardGames(o))
            byShard[o.shard].push_back({g.seed, g.difficulty});
    using Games = std::vector<std::pair<uint64_t, int>>;
    EXPECT_EQ(byShard[1], (Games{{1, 1}, {2, 3}}));
    EXPECT_EQ(byShard[2], (Games{{2, 1}, {3, 3}}));
    EXPECT_EQ(byShard[3], (Games{{3, 1}}));
    EXPECT_EQ(byShard[4], (Games{{1, 3}}));
    o.shards = 1;
    o.shard = 1;
    EXPECT_EQ(content::ShardGames(o).size(), 6u) << "one shard is the whole sweep";
}

// Two shards merge into the tables of the sweep played in one run; folders that are not all of
// one finished sweep are refused with the reason.
TEST(BalanceReport, MergeOfShardsAndWhatItRefuses) {
    TempRoot root;
    content::BalanceOptions whole = SmallSweep(root, "whole");
    content::RunBalanceReport(whole);
    for (int k = 1; k <= 2; ++k) {
        content::BalanceOptions s = SmallSweep(root, "shard" + std::to_string(k));
        s.shard = k;
        s.shards = 2;
        content::RunBalanceReport(s);
    }
    const std::string s1 = (root.path / "shard1").string(), s2 = (root.path / "shard2").string();
    const std::string merged = (root.path / "merged").string();
    EXPECT_EQ(content::MergeBalanceReports({s2, s1}, merged, "wavetap-no-such-plotter"), 1) << "plots only";
    for (const char* table : {"runs.csv", "timeline.csv"})
        EXPECT_EQ(Slurp(fs::path(merged) / table), Slurp(root.path / "whole" / table)) << table;
    EXPECT_EQ(Slurp(fs::path(merged) / "sweep.json"), Slurp(root.path / "whole" / "sweep.json"));

    // Copies of the shards, each spoilt in one way.
    struct Case {
        const char* name;
        std::function<void(const fs::path& a, const fs::path& b)> spoil;
        const char* says;
    };
    auto edit = [](const fs::path& p, const std::string& from, const std::string& to) {
        std::string text = Slurp(p);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        Spit(p, text.replace(at, from.size(), to));
    };
    const Case cases[] = {
        {"missing", [](const fs::path&, const fs::path& b) { fs::remove_all(b); }, "no such file"},
        {"twice", [](const fs::path& a, const fs::path& b) { fs::remove_all(b), fs::copy(a, b); },
         "both shard 1/2"},
        {"other sweep",
         [&](const fs::path&, const fs::path& b) { edit(b / "sweep.json", "\"seeds\": 3", "\"seeds\": 4"); },
         "another sweep"},
        {"stopped", [&](const fs::path&, const fs::path& b) { edit(b / "sweep.json", "true", "false"); },
         "stopped"},
        {"cut row",
         [&](const fs::path&, const fs::path& b) {
             std::string t = Slurp(b / "timeline.csv");
             Spit(b / "timeline.csv", t.substr(0, t.size() - 5));
         },
         "timeline.csv line"},
        {"changed row",
         [&](const fs::path&, const fs::path& b) {
             edit(b / "runs.csv", "\n2,1,0.12,65.0,", "\n2,1,0.12,66.0,");
         },
         "runs.csv line 2 is damaged"},
        {"other shard's games",
         [](const fs::path& a, const fs::path& b) {
             for (const char* t : {"runs.csv", "timeline.csv"})
                 fs::copy_file(a / t, b / t, fs::copy_options::overwrite_existing);
         },
         "does not hold the games of shard 2/2"},
        {"not a report", [](const fs::path&, const fs::path& b) { fs::remove(b / "sweep.json"); },
         "sweep.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path a = root.path / "try" / "a", b = root.path / "try" / "b";
        fs::remove_all(root.path / "try");
        fs::create_directories(root.path / "try");
        fs::copy(s1, a);
        fs::copy(s2, b);
        c.spoil(a, b);
        engine::CapturingLog log;
        const std::string out = (root.path / "try" / "out").string();
        EXPECT_EQ(content::MergeBalanceReports({a.string(), b.string()}, out), 2);
        ASSERT_FALSE(log.Lines().empty());
        std::string said = log.Lines().back().text;
        for (char& ch : said) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(Has(said, c.says)) << log.Lines().back().text;
        EXPECT_FALSE(fs::exists(fs::path(out) / "runs.csv")) << "nothing written from a bad merge";
    }
    engine::CapturingLog log;
    EXPECT_EQ(content::MergeBalanceReports({s1}, (root.path / "one").string()), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Balance merge: shard 2/2 is missing: give the folders of all 2 shards"));
}

}  // namespace
