// The balance report when its plots cannot be drawn: the tables are still written whole, the
// page says in each plot's place why it is missing, and the run reports the failure.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/BalanceReport.h"
#include "engine/log.h"

namespace {

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t Lines(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(BalanceReport, WithoutItsPlotterTheTablesAreWrittenAndThePageSaysWhy) {
    std::string pattern = (std::filesystem::temp_directory_path() / "wavetap-balance-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root = pattern;
    std::filesystem::create_directories(root / "scratch");

    content::BalanceOptions o;
    o.seeds = 2;
    o.seconds = 70;
    o.difficulties = {2};
    o.jobs = 2;
    o.outDir = (root / "out").string();
    o.scratchDir = (root / "scratch").string();
    o.progress = false;
    o.plotter = "wavetap-no-such-plotter";
    engine::CapturingLog log;
    EXPECT_EQ(content::RunBalanceReport(o), 1);
    EXPECT_GE(log.CountLevel(engine::LogLevel::Error), 1) << "the missing plots are reported";

    EXPECT_EQ(Lines(Slurp(root / "out" / "runs.csv")), 3u) << "a header and a row per game";
    EXPECT_EQ(Lines(Slurp(root / "out" / "timeline.csv")), 5u) << "a header and minutes 0 and 1 per game";
    const std::string page = Slurp(root / "out" / "report.html");
    EXPECT_NE(page.find("Not drawn: &quot;wavetap-no-such-plotter&quot; could not be started"),
              std::string::npos)
        << page.substr(0, 3000);
    EXPECT_NE(page.find("<h2>Medians per difficulty</h2>"), std::string::npos)
        << "the table needs no plotter";
    EXPECT_EQ(page.find("<svg"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(root / "scratch")) << "each game's data folder goes with it";
    std::filesystem::remove_all(root);
}

}  // namespace
