// Replays through the game's own binaries: a game played in a real window by synthetic input plays
// again headless to the results line the window printed; a replay that cannot be played is refused
// with its reason and exit code 2; a frame of a replay is drawn on request.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CaseNames.h"
#include "content/ReplayFile.h"

namespace {

using apptest::Contains;
using apptest::RunResult;
using apptest::ScratchDir;

const std::string kReplays = std::string(WAVETAP_SOURCE_DIR) + "/tests/replays/";

RunResult Replay(const char* exe, const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> argv = {exe};
    argv.insert(argv.end(), args.begin(), args.end());
    return apptest::Run(argv, {{"SDL_AUDIODRIVER", "dummy"}}, dir, 120);
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

}  // namespace

// Twenty seconds of a game played in the window with xdotool's clicks and key presses under a
// virtual X server, recorded with --record; both binaries play it again headless to the same line.
TEST(AppReplay, WindowGameByRealInputReplaysHeadlessToItsResultsLine) {
    if (!apptest::OnPath("xvfb-run") || !apptest::OnPath("xdotool"))
        GTEST_SKIP() << "xvfb-run and xdotool are needed to play the window with synthetic input";
    ScratchDir tmp("record");
    // In a sanitizer build the display stack keeps allocations to the end of the process, which the
    // leak checker would report as the game's (the window tests say the same).
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::string asan = std::string(given && *given ? std::string(given) + ":" : "") + "detect_leaks=0";
    RunResult rec =
        apptest::Run({std::string(WAVETAP_SOURCE_DIR) + "/scripts/record-test-replays", WAVETAP_EXE,
                      tmp.path(), "new-game"},
                     {{"WAYLAND_DISPLAY", std::nullopt}, {"DISPLAY", std::nullopt}, {"ASAN_OPTIONS", asan}},
                     tmp.path(), 300);
    ASSERT_EQ(rec.exitCode, 0) << rec.Transcript();
    const std::string printed = FirstLine(apptest::ReadFile(tmp / "new-game.results"));
    ASSERT_EQ(printed.rfind("{\"seed\":11,", 0), 0u) << "the window printed no results line\n"
                                                     << rec.Transcript();
    EXPECT_FALSE(Contains(printed, "\"kills\":0,")) << "the clicks struck nothing: " << printed;

    for (const char* exe : {WAVETAP_EXE, WAVETAP_HEADLESS_EXE}) {
        RunResult r = Replay(exe, {"--replay", tmp / "new-game.replay"}, tmp.path());
        EXPECT_EQ(r.exitCode, 0) << exe << "\n" << r.Transcript();
        EXPECT_EQ(r.out, printed + "\n") << exe << "\n" << r.Transcript();
    }
}

struct BadReplayCase {
    const char* name;
    std::string (*damage)(const std::string& bytes);
    const char* says;
};

void PrintTo(const BadReplayCase& c, std::ostream* os) {
    *os << c.name;
}

class AppBadReplay : public ::testing::TestWithParam<BadReplayCase> {};

TEST_P(AppBadReplay, IsRefusedWithExitCodeTwo) {
    const BadReplayCase& c = GetParam();
    ScratchDir tmp("bad-replay");
    const std::string good = apptest::ReadFile(kReplays + "new-game.replay");
    ASSERT_FALSE(good.empty());
    const std::string path = tmp / "game.replay";
    if (c.damage) {
        std::ofstream(path, std::ios::binary) << c.damage(good);
    }
    for (const char* exe : {WAVETAP_EXE, WAVETAP_HEADLESS_EXE}) {
        RunResult r = Replay(exe, {"--replay", path}, tmp.path());
        EXPECT_EQ(r.exitCode, 2) << exe << "\n" << r.Transcript();
        EXPECT_EQ(r.out, "") << exe;
        EXPECT_TRUE(Contains(r.err, "wavetap: " + path + ": ")) << exe << "\n" << r.Transcript();
        EXPECT_TRUE(Contains(r.err, c.says)) << exe << "\n" << r.Transcript();
    }
}

INSTANTIATE_TEST_SUITE_P(
    AppReplay, AppBadReplay,
    ::testing::Values(BadReplayCase{"Missing", nullptr, "cannot be read"},
                      BadReplayCase{"Truncated",
                                    [](const std::string& b) { return b.substr(0, b.size() * 2 / 3); },
                                    "cut short"},
                      BadReplayCase{"BitFlipped",
                                    [](const std::string& b) {
                                        std::string d = b;
                                        d[d.size() / 2] ^= 0x10;
                                        return d;
                                    },
                                    "check sum"},
                      BadReplayCase{"AnotherBuilds",
                                    [](const std::string& b) {
                                        // A whole file of its own, check sum and all, recorded by rules of
                                        // another build.
                                        std::string d = b;
                                        const std::string ours =
                                            "{\"rules\":" + std::to_string(content::kReplayRules) + ",";
                                        d.replace(d.find(ours), ours.size(), "{\"rules\":99,");
                                        const size_t last = d.rfind('\n', d.size() - 2) + 1;
                                        const std::string body = d.substr(0, last);
                                        std::string end = d.substr(last);
                                        return body + end.substr(0, end.rfind(' ') + 1) +
                                               content::ReplayCheckSum(body) + "\n";
                                    },
                                    "from another build"},
                      BadReplayCase{"ASaveFile",
                                    [](const std::string&) { return std::string("{\"PlayerXP\":3}"); },
                                    "not a replay"}),
    case_names::Printed());

// The frame at ten seconds of the recorded game, drawn without a display at the recorded canvas
// size; a moment after the game's end is refused.
TEST(AppReplay, ScreenshotAtDrawsTheFrameAsked) {
    ScratchDir tmp("replay-shot");
    const std::string shot = tmp / "at-10.png";
    RunResult r = Replay(
        WAVETAP_EXE, {"--replay", kReplays + "new-game.replay", "--screenshot-at", "10", shot}, tmp.path());
    ASSERT_EQ(r.exitCode, 0) << r.Transcript();
    EXPECT_EQ(r.out, FirstLine(apptest::ReadFile(kReplays + "new-game.results")) + "\n");
    SDL_Surface* pic = IMG_Load(shot.c_str());
    ASSERT_NE(pic, nullptr) << IMG_GetError();
    EXPECT_EQ(pic->w, 540);
    EXPECT_EQ(pic->h, 960);
    SDL_FreeSurface(pic);
    // The start screen at 0 s is another picture.
    r = Replay(WAVETAP_EXE,
               {"--replay", kReplays + "new-game.replay", "--screenshot-at", "0", tmp / "at-0.png"},
               tmp.path());
    ASSERT_EQ(r.exitCode, 0) << r.Transcript();
    EXPECT_NE(apptest::ReadFile(tmp / "at-0.png"), apptest::ReadFile(shot));

    r = Replay(WAVETAP_EXE,
               {"--replay", kReplays + "new-game.replay", "--screenshot-at", "21", tmp / "late.png"},
               tmp.path());
    EXPECT_EQ(r.exitCode, 2) << r.Transcript();
    EXPECT_TRUE(Contains(r.err, "no frame at 21 s")) << r.Transcript();
    EXPECT_FALSE(apptest::fs::exists(tmp / "late.png"));
}
