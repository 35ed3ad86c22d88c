// The game binary without a window: the headless run's results line, same seed same game, the
// save it leaves, and the fall-back to the headless demo where there is no display.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AppTestSupport.h"

namespace {

using apptest::Contains;
using apptest::RunResult;
using apptest::ScratchDir;
using nlohmann::json;

RunResult RunGame(const std::vector<std::string>& args, const std::string& dir,
                  apptest::EnvChanges env = {}) {
    std::vector<std::string> argv = {WAVETAP_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return apptest::Run(argv, env, dir, 120);
}

json ParseObject(const std::string& line) {
    json j = json::parse(line, nullptr, false);
    return j.is_object() ? j : json();
}

}  // namespace

// Forty seconds of the autoplayer's game with one seed, in two fresh data folders: the same
// results line to the byte, and the save file holds the state the line reports.
TEST(AppHeadless, SameSeedSameGameAndItsSave) {
    ScratchDir tmp("headless");
    const std::vector<std::string> args = {"--headless", "--bot", "--seconds", "40",
                                           "--seed",     "5",     "--data-dir"};
    auto with = [&](std::vector<std::string> a, const std::string& last) {
        a.push_back(last);
        return a;
    };
    RunResult first = RunGame(with(args, tmp / "D1"), tmp.path());
    RunResult second = RunGame(with(args, tmp / "D2"), tmp.path());
    ASSERT_EQ(first.exitCode, 0) << first.Transcript();
    ASSERT_EQ(second.exitCode, 0) << second.Transcript();

    const std::string line = first.LastOutLine();
    json j = ParseObject(line);
    ASSERT_TRUE(j.is_object()) << "last line is not a JSON object: " << line;
    for (const char* key : {"seed", "gameSeconds", "frames", "scene", "wave", "highscore", "xp", "kills",
                            "damage", "maxHealth", "health", "deaths", "slots", "summons"})
        EXPECT_TRUE(j.contains(key)) << key << " missing from " << line;
    EXPECT_EQ(second.LastOutLine(), line) << "the same seed played a different game";

    EXPECT_EQ(j["seed"], 5);
    EXPECT_EQ(j["frames"], 2400) << "forty seconds at sixty frames a second";
    EXPECT_GT(j["gameSeconds"].get<double>(), 0.0);
    EXPECT_LE(j["gameSeconds"].get<double>(), 40.0);
    EXPECT_EQ(j["scene"], "InfiniteScene") << "the autoplayer starts a new game";
    EXPECT_GT(j["kills"].get<int>(), 0) << "the autoplayer fought";
    EXPECT_GE(j["wave"].get<int>(), 2);

    // The quit save wrote the end state.
    const std::string savePath = tmp / "D1/PlayerStatsData.json";
    ASSERT_TRUE(apptest::fs::exists(savePath));
    json save = json::parse(apptest::ReadFile(savePath), nullptr, false);
    ASSERT_TRUE(save.is_object()) << apptest::ReadFile(savePath);
    EXPECT_EQ(save["InfiniteWaveCount"].get<double>(), j["wave"].get<double>());
    EXPECT_EQ(save["PlayerXP"], j["xp"]);
    EXPECT_EQ(save["PlayerHealth"], j["health"]);
    EXPECT_EQ(save["PAtkDam"], j["damage"]);
    EXPECT_EQ(save, json::parse(apptest::ReadFile(tmp / "D2/PlayerStatsData.json"), nullptr, false));

    // Another seed is another game: the line above is not the same whatever the seed.
    RunResult other = RunGame(
        {"--headless", "--bot", "--seconds", "40", "--seed", "6", "--data-dir", tmp / "D3"}, tmp.path());
    ASSERT_EQ(other.exitCode, 0) << other.Transcript();
    json k = ParseObject(other.LastOutLine());
    ASSERT_TRUE(k.is_object()) << other.Transcript();
    EXPECT_EQ(k["seed"], 6);
    k["seed"] = 5;
    EXPECT_NE(k.dump(), line) << "seeds 5 and 6 played the same game";
}

// The runner built without SDL plays the window binary's headless game to the byte, and refuses
// what it cannot do: no data folder given, a screenshot it has no renderer for.
TEST(AppHeadless, RunnerWithoutSdlPlaysTheSameGame) {
    ScratchDir tmp("runner");
    RunResult window = RunGame(
        {"--headless", "--bot", "--seconds", "40", "--seed", "5", "--data-dir", tmp / "W"}, tmp.path());
    RunResult runner = apptest::Run(
        {WAVETAP_HEADLESS_EXE, "--bot", "--seconds", "40", "--seed", "5", "--data-dir", tmp / "R"}, {},
        tmp.path(), 120);
    ASSERT_EQ(window.exitCode, 0) << window.Transcript();
    ASSERT_EQ(runner.exitCode, 0) << runner.Transcript();
    EXPECT_TRUE(ParseObject(runner.LastOutLine()).is_object()) << runner.Transcript();
    EXPECT_EQ(runner.LastOutLine(), window.LastOutLine());

    struct Refused {
        std::vector<std::string> args;
        const char* why;
    };
    const Refused refused[] = {
        {{"--bot", "--seconds", "1"}, "--data-dir DIR is required"},
        {{"--bot", "--data-dir", tmp / "S", "--screenshot", tmp / "s.png"},
         "--screenshot needs the window build"},
        {{"--seconds", "-1", "--data-dir", tmp / "S"}, "--seconds wants a positive number"},
    };
    for (const Refused& c : refused) {
        std::vector<std::string> argv = {WAVETAP_HEADLESS_EXE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RunResult r = apptest::Run(argv, {}, tmp.path(), 30);
        EXPECT_EQ(r.exitCode, 2) << c.why << "\n" << r.Transcript();
        EXPECT_TRUE(Contains(r.err, c.why)) << r.Transcript();
        EXPECT_TRUE(r.OutLines().empty()) << "no game was played: " << r.Transcript();
    }
    EXPECT_FALSE(apptest::fs::exists(tmp / "s.png"));
}

// Two runners on one data folder at the same time: one plays and saves, the other says that the
// folder is in use and ends non-zero; the save is the first one's whole record. A run that could
// save nothing at all (its data folder is a file) ends non-zero with the reason too.
TEST(AppHeadless, ARunThatSavesNothingSaysSoAndFails) {
    ScratchDir tmp("twice");
    const std::vector<std::string> argv = {WAVETAP_HEADLESS_EXE, "--bot",  "--seconds", "200", "--seed", "3",
                                           "--data-dir",         tmp / "D"};
    auto a = std::async(std::launch::async, [&] { return apptest::Run(argv, {}, tmp.path(), 120); });
    auto b = std::async(std::launch::async, [&] { return apptest::Run(argv, {}, tmp.path(), 120); });
    const RunResult ra = a.get(), rb = b.get();
    ASSERT_NE(ra.exitCode == 0, rb.exitCode == 0) << ra.Transcript() << rb.Transcript();
    const RunResult& saved = ra.exitCode == 0 ? ra : rb;
    const RunResult& refused = ra.exitCode == 0 ? rb : ra;
    EXPECT_EQ(refused.exitCode, 1) << refused.Transcript();
    EXPECT_TRUE(Contains(refused.err, "another game is using the data folder")) << refused.Transcript();
    EXPECT_TRUE(Contains(refused.err, "nothing of this run was saved")) << refused.Transcript();
    json line = ParseObject(saved.LastOutLine());
    json save = json::parse(apptest::ReadFile(tmp / "D/PlayerStatsData.json"), nullptr, false);
    ASSERT_TRUE(line.is_object() && save.is_object()) << saved.Transcript();
    EXPECT_EQ(save["InfiniteWaveCount"].get<double>(), line["wave"].get<double>());
    EXPECT_EQ(save["PlayerXP"], line["xp"]);

    std::ofstream(tmp / "file") << "not a folder";
    RunResult r = apptest::Run({WAVETAP_HEADLESS_EXE, "--bot", "--seconds", "5", "--data-dir", tmp / "file"},
                               {}, tmp.path(), 60);
    EXPECT_EQ(r.exitCode, 1) << r.Transcript();
    EXPECT_TRUE(Contains(r.err, "nothing of this run was saved")) << r.Transcript();
    EXPECT_TRUE(Contains(r.err, "is not a folder")) << r.Transcript();
}

// With no display at all the window cannot open: the binary says so in one line on stderr and the
// autoplayer plays the headless demo, in a scratch folder, never the player's own.
TEST(AppHeadless, WithoutDisplayRunsTheHeadlessDemo) {
    ScratchDir tmp("nodisplay");
    const std::string home = tmp / "home", scratchRoot = tmp / "tmp";
    apptest::fs::create_directories(home);
    apptest::fs::create_directories(scratchRoot);
    RunResult r = RunGame({"--seconds", "3"}, tmp.path(),
                          {{"DISPLAY", std::nullopt},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"SDL_VIDEODRIVER", std::nullopt},
                           {"HOME", home},
                           {"XDG_DATA_HOME", home + "/.local/share"},
                           {"TMPDIR", scratchRoot}});
    ASSERT_EQ(r.exitCode, 0) << r.Transcript();
    auto lines = r.OutLines();
    ASSERT_EQ(lines.size(), 1u) << "stdout carries only the results line\n" << r.Transcript();
    auto said = apptest::Lines(r.err);
    ASSERT_FALSE(said.empty()) << r.Transcript();
    EXPECT_TRUE(Contains(said[0], "no display")) << said[0];
    EXPECT_TRUE(Contains(said[0], "headless demo")) << said[0];

    json j = ParseObject(lines[0]);
    ASSERT_TRUE(j.is_object()) << lines[0];
    EXPECT_EQ(j["frames"], 180);
    EXPECT_EQ(j["scene"], "InfiniteScene") << "the autoplayer plays the demo";

    EXPECT_TRUE(apptest::FindFiles(home, "PlayerStatsData.json").empty())
        << "the demo wrote into the player's folder";
    EXPECT_TRUE(Contains(r.err, "keeps its save in the scratch folder " + scratchRoot + "/"))
        << r.Transcript();
}

// A run length beyond what the runner counts is refused with the usage text and exit code 2; it
// used to overflow into 0 frames and a run that "succeeded".
TEST(AppHeadless, RefusesARunTooLongToCount) {
    ScratchDir tmp("toolong");
    RunResult r = RunGame({"--headless", "--seconds", "1e38", "--data-dir", tmp / "data"}, tmp.path());
    EXPECT_EQ(r.exitCode, 2) << r.Transcript();
    EXPECT_TRUE(Contains(r.err, "usage: wavetap")) << r.Transcript();
    EXPECT_TRUE(r.out.empty()) << r.Transcript();
}
