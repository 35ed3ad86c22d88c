// The command line of the game binary: what it accepts, what it turns away and why.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/LaunchOptions.h"

namespace {

using app::LaunchOptions;
using app::ParseLaunchOptions;
using Args = std::vector<std::string>;

}  // namespace

// Hands argument lists, without the program's name, to ParseLaunchOptions and checks either the
// options it fills in or the error it gives. Accepted command lines have tests of their own;
// refused ones are rows of a parameterized suite, each pairing a whole command line with text its
// error must contain. The parsing tests check ok() before they look further, since the options
// count only for an accepted line and the error only for a refused one. The last test runs the
// game binary itself and checks its exit codes and output.
TEST(AppLaunchOptions, NothingGivenPlaysForARealPlayer) {
    auto p = ParseLaunchOptions({});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_FALSE(p.help);
    const LaunchOptions& o = p.options;
    EXPECT_FALSE(o.bot);
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.continueGame);
    EXPECT_FALSE(o.seconds.has_value()) << "no time limit unless asked";
    // The seed is an optional because 0 is a valid seed and so could not stand for "not given".
    EXPECT_FALSE(o.seed.has_value()) << "a seed from the clock unless asked";
    EXPECT_TRUE(o.dataDir.empty());
    EXPECT_TRUE(o.screenshot.empty());
    EXPECT_TRUE(o.screensDir.empty()) << "no album unless asked";
    EXPECT_EQ(o.windowWidth, 540);
    EXPECT_EQ(o.windowHeight, 960);
    EXPECT_EQ(o.renderer, "auto");
    EXPECT_FALSE(o.frameRate);
    EXPECT_EQ(o.safeTop, 0);
    EXPECT_EQ(o.safeBottom, 0);
}

TEST(AppLaunchOptions, EveryOptionTakesItsValue) {
    // Several values sit on the edge of what is accepted: the seed is 2^64 - 1, and 64 and 8192
    // are the smallest and largest window sides. The table of refused lines holds their
    // neighbours: 2^64, 63 and 8193.
    auto p = ParseLaunchOptions({"--bot", "--headless", "--continue", "--seconds", "2.5", "--seed",
                                 "18446744073709551615", "--data-dir", "/tmp/d", "--screenshot", "shot.png",
                                 "--window-size", "64x8192", "--screens", "album", "--renderer", "software",
                                 "--frame-rate"});
    ASSERT_TRUE(p.ok()) << p.error;
    const LaunchOptions& o = p.options;
    EXPECT_TRUE(o.bot);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.continueGame);
    // This has to be an ASSERT: reading an empty optional on the next line would be undefined
    // behaviour, so the test must stop first.
    ASSERT_TRUE(o.seconds.has_value());
    EXPECT_FLOAT_EQ(*o.seconds, 2.5f);
    ASSERT_TRUE(o.seed.has_value());
    // The ull suffix is needed because the number is too large for a signed 64-bit literal.
    EXPECT_EQ(*o.seed, 18446744073709551615ull) << "the largest seed";
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.screensDir, "album");
    EXPECT_EQ(o.windowWidth, 64);
    EXPECT_EQ(o.windowHeight, 8192);
    EXPECT_EQ(o.renderer, "software");
    EXPECT_TRUE(o.frameRate);

    // Seed 0 is a seed, not "none"; the other corner of the window sizes; help in its short form.
    auto q = ParseLaunchOptions({"--seed", "0", "--window-size", "8192X64", "-h", "--safe-area", "132,4096"});
    ASSERT_TRUE(q.ok()) << q.error;
    ASSERT_TRUE(q.options.seed.has_value());
    EXPECT_EQ(*q.options.seed, 0u);
    // Width comes before height, and a capital X separates them as well as a small one.
    EXPECT_EQ(q.options.windowWidth, 8192);
    EXPECT_EQ(q.options.windowHeight, 64);
    // Help does not end the parsing: the safe area given after -h is still read, and an unknown
    // option after --help is still refused in the table below.
    EXPECT_TRUE(q.help);
    // The top inset comes first, then the bottom one; 4096 is the largest accepted, as the table
    // refuses 4097.
    EXPECT_EQ(q.options.safeTop, 132);
    EXPECT_EQ(q.options.safeBottom, 4096);
    EXPECT_FALSE(q.options.continueGame) << "--continue only when given";
}

TEST(AppLaunchOptions, BalanceReportAndTheAutoplayersPace) {
    auto p = ParseLaunchOptions({"--balance", "--seeds", "2", "--seconds", "60", "--difficulty", "hard,1",
                                 "--tap-interval", "0.33", "--jobs", "4", "--out", "/tmp/report"});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_TRUE(p.options.balance);
    EXPECT_EQ(p.options.seeds, 2);
    // Names and numbers may be mixed in one list: "hard" is 3, so "hard,1" becomes {3, 1} and is
    // not sorted.
    EXPECT_EQ(p.options.difficulties, (std::vector<int>{3, 1})) << "in the order given";
    ASSERT_TRUE(p.options.tapInterval.has_value());
    // The exact comparison is deliberate: 0.33 read as a float and widened to double is about
    // 0.330000013, which would fail here.
    EXPECT_EQ(*p.options.tapInterval, 0.33) << "the decimal as written, not the float nearest it";
    EXPECT_EQ(p.options.jobs, 4);
    EXPECT_EQ(p.options.out, "/tmp/report");

    auto all = ParseLaunchOptions({"--balance", "--out", "r", "--difficulty", "all"});
    ASSERT_TRUE(all.ok()) << all.error;
    EXPECT_EQ(all.options.difficulties, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(all.options.seeds, 64) << "the report's default";
    // 0 can only mean that --jobs was not given, since the table refuses a typed "--jobs 0".
    EXPECT_EQ(all.options.jobs, 0) << "one game per core";

    // A single difficulty and a slower autoplayer for one headless game.
    auto one = ParseLaunchOptions({"--headless", "--bot", "--difficulty", "medium", "--tap-interval", "0.5"});
    ASSERT_TRUE(one.ok()) << one.error;
    // Without --balance one difficulty is accepted, but it still arrives as a list, here with a
    // single entry; "all" needs --balance.
    EXPECT_EQ(one.options.difficulties, (std::vector<int>{2}));
    EXPECT_FALSE(one.options.balance);

    // A shard of a sweep, and the merge of its shards' folders.
    auto shard = ParseLaunchOptions({"--balance", "--out", "r", "--shard", "4/4"});
    ASSERT_TRUE(shard.ok()) << shard.error;
    // Shards count from 1, so 4/4 is the last of four; the table refuses 0/4 and 5/4.
    EXPECT_EQ(shard.options.shard, 4);
    EXPECT_EQ(shard.options.shards, 4);
    auto merge = ParseLaunchOptions({"--merge", "a", "b c", "--out", "r"});
    ASSERT_TRUE(merge.ok()) << merge.error;
    // --merge takes the words up to the next option, one folder each. The space in "b c" splits
    // nothing, because the arguments arrive already separated.
    EXPECT_EQ(merge.options.merge, (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(merge.options.out, "r");
    // Merging is a mode of its own: it makes --out valid without --balance, and the table refuses
    // the two modes together.
    EXPECT_FALSE(merge.options.balance);

    auto shot = ParseLaunchOptions({"--replay", "g.replay", "--screenshot-at", "12.5", "f.png"});
    ASSERT_TRUE(shot.ok()) << shot.error;
    EXPECT_EQ(shot.options.replay, "g.replay");
    // --screenshot-at takes two values, the time and then the file. 12.5 has an exact binary form,
    // so EXPECT_EQ is enough.
    EXPECT_EQ(shot.options.screenshotAt, 12.5);
    EXPECT_EQ(shot.options.screenshotAtFile, "f.png");
    auto rec = ParseLaunchOptions({"--bot", "--record", "my.replay", "--seed", "4"});
    ASSERT_TRUE(rec.ok()) << rec.error;
    EXPECT_EQ(rec.options.record, "my.replay");
}

struct RejectCase {
    Args args;
    std::string mentions;  // the error names the option or the value at fault
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RejectCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const RejectCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.args);
}

// Holds no state; it ties the parameter type to the TEST_P below and gives
// INSTANTIATE_TEST_SUITE_P the name to refer to.
class AppLaunchOptionsRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(AppLaunchOptionsRejects, WithAReason) {
    const RejectCase& c = GetParam();
    auto p = ParseLaunchOptions(c.args);
    ASSERT_FALSE(p.ok()) << "accepted: " << ::testing::PrintToString(c.args);
    // A plain substring search. Rows that look for a value with its quotes, such as "0", avoid a
    // chance match with a digit elsewhere in the message; rows with an empty value look for the
    // option's name instead.
    EXPECT_NE(p.error.find(c.mentions), std::string::npos) << p.error;
}

// A word that begins with two dashes is not taken as a value, so "--data-dir --bot" lacks one,
// while "-3" is read as a value and refused as such. Some run lengths fail only by their size:
// 1e39 is above the largest float, about 3.4e38, and 1e-50 would round to 0 as a float. Add a row
// together with text that only the intended error would contain, or the row may pass for another
// reason.
INSTANTIATE_TEST_SUITE_P(
    AppLaunchOptions, AppLaunchOptionsRejects,
    ::testing::Values(
        // Missing values, also when the option is last after others.
        RejectCase{{"--seconds"}, "--seconds"}, RejectCase{{"--bot", "--seed"}, "--seed"},
        RejectCase{{"--data-dir"}, "--data-dir"}, RejectCase{{"--screenshot"}, "--screenshot"},
        RejectCase{{"--window-size"}, "--window-size"}, RejectCase{{"--screens"}, "--screens"},
        RejectCase{{"--screens", "--window-size", "540x960"}, "--screens needs a value"},
        RejectCase{{"--data-dir", "--bot"}, "--data-dir needs a value"},
        RejectCase{{"--seconds", "--seed", "3"}, "--seconds needs a value"},
        // Run lengths that are no positive finite number.
        RejectCase{{"--seconds", "0"}, "\"0\""}, RejectCase{{"--seconds", "-3"}, "\"-3\""},
        RejectCase{{"--seconds", "abc"}, "\"abc\""}, RejectCase{{"--seconds", "5s"}, "\"5s\""},
        RejectCase{{"--seconds", ""}, "--seconds"}, RejectCase{{"--seconds", "nan"}, "\"nan\""},
        RejectCase{{"--seconds", "inf"}, "\"inf\""}, RejectCase{{"--seconds", "1e39"}, "\"1e39\""},
        RejectCase{{"--seconds", "1e-50"}, "\"1e-50\""}, RejectCase{{"--seconds", " 5"}, "\" 5\""},
        RejectCase{{"--seconds", "0x10"}, "\"0x10\""},
        // Finite, but more frames than the runner counts (they used to overflow into 0 frames).
        RejectCase{{"--seconds", "1e38"}, "\"1e38\""}, RejectCase{{"--seconds", "31536001"}, "\"31536001\""},
        // Seeds that are no whole number from 0 up, or too large for 64 bits.
        RejectCase{{"--seed", "-1"}, "\"-1\""}, RejectCase{{"--seed", "+1"}, "\"+1\""},
        RejectCase{{"--seed", "1.5"}, "\"1.5\""}, RejectCase{{"--seed", "12a"}, "\"12a\""},
        RejectCase{{"--seed", ""}, "--seed"},
        RejectCase{{"--seed", "18446744073709551616"}, "18446744073709551616"},
        // Empty folder and file names.
        RejectCase{{"--data-dir", ""}, "--data-dir"}, RejectCase{{"--screenshot", ""}, "--screenshot"},
        RejectCase{{"--screens", ""}, "--screens wants a folder"},
        // Window sizes outside 64..8192 or not WIDTHxHEIGHT.
        RejectCase{{"--window-size", "63x960"}, "\"63x960\""},
        RejectCase{{"--window-size", "540x63"}, "\"540x63\""},
        RejectCase{{"--window-size", "8193x960"}, "\"8193x960\""},
        RejectCase{{"--window-size", "540x8193"}, "\"540x8193\""},
        RejectCase{{"--window-size", "0x0"}, "\"0x0\""}, RejectCase{{"--window-size", "540"}, "\"540\""},
        RejectCase{{"--window-size", "x960"}, "\"x960\""}, RejectCase{{"--window-size", "540x"}, "\"540x\""},
        RejectCase{{"--window-size", "540x960x2"}, "\"540x960x2\""},
        RejectCase{{"--window-size", "-540x960"}, "\"-540x960\""},
        RejectCase{{"--window-size", "99999999999999999999x960"}, "99999999999999999999x960"},
        // Unknown options, also a known one in another spelling.
        RejectCase{{"--safe-area"}, "--safe-area"}, RejectCase{{"--safe-area", "120"}, "\"120\""},
        RejectCase{{"--safe-area", "-1,0"}, "\"-1,0\""}, RejectCase{{"--safe-area", "0,4097"}, "\"0,4097\""},
        RejectCase{{"--safe-area", "1,2,3"}, "\"1,2,3\""}, RejectCase{{"--safe-area", "1,"}, "\"1,\""},
        RejectCase{{"--renderer", "gpu"}, "\"gpu\""}, RejectCase{{"--frobnicate"}, "--frobnicate"},
        RejectCase{{"--bot", "bot"}, "\"bot\""}, RejectCase{{"--seconds=5"}, "--seconds=5"},
        RejectCase{{"--help", "--nope"}, "--nope"},
        // The balance report's options: their values, and what does not go with them.
        RejectCase{{"--balance"}, "--out"}, RejectCase{{"--seeds", "2"}, "--balance"},
        RejectCase{{"--out", "r"}, "--balance"}, RejectCase{{"--jobs", "2"}, "--balance"},
        RejectCase{{"--balance", "--out", "r", "--seed", "3"}, "--seed"},
        RejectCase{{"--balance", "--out", "r", "--data-dir", "d"}, "--data-dir"},
        RejectCase{{"--headless", "--difficulty", "all"}, "--balance"}, RejectCase{{"--seeds", "0"}, "\"0\""},
        RejectCase{{"--jobs", "0"}, "\"0\""}, RejectCase{{"--jobs", "1025"}, "\"1025\""},
        RejectCase{{"--difficulty", "4"}, "\"4\""}, RejectCase{{"--difficulty", "0"}, "\"0\""},
        RejectCase{{"--difficulty", "1,1"}, "\"1,1\""}, RejectCase{{"--difficulty", "1,"}, "\"1,\""},
        RejectCase{{"--difficulty", "Easy"}, "\"Easy\""}, RejectCase{{"--tap-interval", "0"}, "\"0\""},
        RejectCase{{"--tap-interval", "61"}, "\"61\""}, RejectCase{{"--tap-interval", "nan"}, "\"nan\""},
        // Shards and their merge.
        RejectCase{{"--balance", "--out", "r", "--shard", "5/4"}, "\"5/4\""},
        RejectCase{{"--balance", "--out", "r", "--shard", "0/4"}, "\"0/4\""},
        RejectCase{{"--balance", "--out", "r", "--shard", "1/0"}, "\"1/0\""},
        RejectCase{{"--balance", "--out", "r", "--shard", "2"}, "\"2\""},
        RejectCase{{"--balance", "--out", "r", "--shard", "1/4/2"}, "\"1/4/2\""},
        RejectCase{{"--balance", "--out", "r", "--shard", "-1/4"}, "\"-1/4\""},
        RejectCase{{"--shard", "1/4"}, "--balance"}, RejectCase{{"--merge", "a"}, "--out"},
        RejectCase{{"--merge", "--out", "r"}, "--merge"},
        RejectCase{{"--merge", "a", "--out", "r", "--seeds", "3"}, "--merge"},
        RejectCase{{"--merge", "a", "--out", "r", "--balance"}, "--merge"},
        // A replay plays as recorded: nothing that would change its game goes with it.
        RejectCase{{"--replay", "g", "--seed", "3"}, "--replay"},
        RejectCase{{"--replay", "g", "--bot"}, "--replay"},
        RejectCase{{"--replay", "g", "--data-dir", "d"}, "--replay"},
        RejectCase{{"--replay", "g", "--window-size", "540x960"}, "--replay"},
        RejectCase{{"--window"}, "--replay"}, RejectCase{{"--screenshot-at", "3", "f.png"}, "--replay"},
        RejectCase{{"--replay", "g", "--screenshot-at", "3"}, "--screenshot-at"},
        RejectCase{{"--replay", "g", "--screenshot-at", "-1", "f.png"}, "\"-1\""},
        RejectCase{{"--replay", "g", "--window", "--screenshot-at", "1", "f.png"}, "--window"},
        RejectCase{{"--record", "f", "--headless"}, "--record"}, RejectCase{{"--record", ""}, "--record"}),
    [](const ::testing::TestParamInfo<RejectCase>& info) {
        // The command line in letters and digits, e.g. "seconds_5s".
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in these names, so each argument
        // becomes one cleaned word and underscores join the words: "--seed", "1.5" gives
        // "seed_1x5".
        for (const std::string& a : info.param.args) {
            std::string word;
            for (char ch : a)
                word += std::isalnum(static_cast<unsigned char>(ch)) ? ch : (ch == '-' ? '\0' : 'x');
            // The conditional above must yield some character, so a dash becomes a NUL as a mark
            // for removal and is taken out here; other punctuation stays visible as an x.
            std::erase(word, '\0');
            // An argument with nothing left, such as "", becomes "empty", so that the name still
            // shows it was there.
            name += (name.empty() ? "" : "_") + (word.empty() ? std::string("empty") : word);
        }
        // The index keeps names unique, as GoogleTest requires: "-3" and "3" both shorten to "3".
        // It also means that a row inserted in the middle renames the rows after it.
        return std::to_string(info.index) + "_" + name;
    });

// The binary itself: a bad command line exits 2 with the reason and the usage on stderr; help
// prints the usage on stdout and exits 0. Every option the parser takes is in the usage.
TEST(AppLaunchOptions, BinaryExitCodesAndUsage) {
    apptest::ScratchDir tmp("usage");
    auto bad = apptest::Run({WAVETAP_EXE, "--seed", "x"}, {}, tmp.path(), 30);
    EXPECT_EQ(bad.exitCode, 2) << bad.Transcript();
    EXPECT_TRUE(apptest::Contains(bad.err, "--seed wants")) << bad.Transcript();
    EXPECT_TRUE(apptest::Contains(bad.err, "usage: wavetap")) << bad.Transcript();
    EXPECT_TRUE(bad.out.empty()) << bad.Transcript();

    auto help = apptest::Run({WAVETAP_EXE, "--help"}, {}, tmp.path(), 30);
    EXPECT_EQ(help.exitCode, 0) << help.Transcript();
    // The whole output is compared, so anything else the binary printed to stdout along with the
    // help would fail this.
    EXPECT_EQ(help.out, app::UsageText());

    // The list is written by hand, so a new option is checked here only once it has been added.
    for (const char* option : {"--bot", "--continue", "--seconds", "--seed", "--data-dir", "--screenshot",
                               "--window-size", "--headless", "--screens", "--balance", "--shard", "--merge",
                               "--record", "--replay", "--window", "--screenshot-at"})
        EXPECT_TRUE(apptest::Contains(app::UsageText(), option)) << option;
}
