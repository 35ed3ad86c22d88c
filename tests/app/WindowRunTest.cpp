// The game binary in a real window (under a virtual X server, or SDL's offscreen driver where
// there is none): the picture it leaves, the sound it makes while the autoplayer plays, and where
// the autoplayer keeps its save.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "game/profile/PlayerStats.h"
#include "game/profile/PlayerStatsJson.h"

namespace {

using apptest::Contains;
using apptest::EnvChanges;
using apptest::RunResult;
using apptest::ScratchDir;

constexpr const char* kNoDisplay = "no display";

struct WindowRun {
    RunResult result;
    std::string how;  // "xvfb-run" or "offscreen"
    // Neither a virtual X server nor the offscreen driver could give the game a window.
    bool noWindow = false;
};

// Starts the game with `args` in a window. Under xvfb-run a server number taken by a test
// starting at the same moment makes xvfb-run itself fail; that start is tried again.
WindowRun RunInWindow(const std::vector<std::string>& args, EnvChanges env, const std::string& dir) {
    WindowRun run;
    env["WAYLAND_DISPLAY"] = std::nullopt;
    // In a sanitizer build the display stack (X client, GL driver, D-Bus) keeps allocations to
    // the end of the process, which the leak checker would report as the game's; the game's own
    // code is leak-checked in-process and in the headless runs.
    if (!env.count("ASAN_OPTIONS")) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        env["ASAN_OPTIONS"] = std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
    }
    if (apptest::OnPath("xvfb-run")) {
        env["SDL_VIDEODRIVER"] = std::nullopt;
        env["DISPLAY"] = std::nullopt;
        std::vector<std::string> argv = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", WAVETAP_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        for (int attempt = 0; attempt < 3; ++attempt) {
            run.result = apptest::Run(argv, env, dir);
            if (!Contains(run.result.err, "xvfb-run: error")) break;
        }
        run.how = "xvfb-run";
        if (!Contains(run.result.err, "xvfb-run: error") && !Contains(run.result.err, kNoDisplay)) return run;
    }
    env["SDL_VIDEODRIVER"] = "offscreen";
    std::vector<std::string> argv = {WAVETAP_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    run.result = apptest::Run(argv, env, dir);
    run.how = "offscreen";
    run.noWindow = Contains(run.result.err, kNoDisplay);
    return run;
}

#define SKIP_WITHOUT_WINDOW(run)                                                                  \
    if ((run).noWindow)                                                                           \
    GTEST_SKIP() << "neither xvfb-run nor SDL's offscreen video driver can open a window here:\n" \
                 << (run).result.Transcript()

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row from the top
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

bool LoadPicture(const std::string& path, Picture& pic, std::string& why) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        why = IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        why = SDL_GetError();
        return false;
    }
    pic.width = rgba->w;
    pic.height = rgba->h;
    pic.rgb.resize(static_cast<size_t>(pic.width) * pic.height);
    for (int y = 0; y < pic.height; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        for (int x = 0; x < pic.width; ++x) {
            const Uint8* p = row + x * 4;
            pic.rgb[static_cast<size_t>(y) * pic.width + x] =
                (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
    }
    SDL_FreeSurface(rgba);
    return true;
}

int Luma(uint32_t c) {
    return static_cast<int>((c >> 16) & 255) + static_cast<int>((c >> 8) & 255) + static_cast<int>(c & 255);
}

}  // namespace

// Twenty seconds of the autoplayer's game in a default-sized window: the last frame shows the
// 3D field in many colours and the HUD (health, wave) drawn over the top of the picture.
TEST(AppWindow, ScreenshotShowsTheFieldAndTheHud) {
    ScratchDir tmp("shot");
    const std::string shot = tmp / "last-frame.png";
    WindowRun run = RunInWindow(
        {"--bot", "--seconds", "20", "--seed", "2", "--data-dir", tmp / "data", "--screenshot", shot},
        {{"SDL_AUDIODRIVER", "dummy"}}, tmp.path());
    SKIP_WITHOUT_WINDOW(run);
    ASSERT_FALSE(run.result.timedOut) << run.result.Transcript();
    ASSERT_EQ(run.result.exitCode, 0) << "via " << run.how << "\n" << run.result.Transcript();

    Picture pic;
    std::string why;
    ASSERT_TRUE(LoadPicture(shot, pic, why)) << why << "\n" << run.result.Transcript();
    EXPECT_EQ(pic.width, 540);
    EXPECT_EQ(pic.height, 960);

    std::set<uint32_t> colours(pic.rgb.begin(), pic.rgb.end());
    EXPECT_GT(colours.size(), 200u) << "a lit 3D field under the HUD has far more than a few flat colours";

    // The HUD band: its background colour, and text standing out against it.
    const int band = pic.height / 10;
    std::map<uint32_t, int> counts;
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < pic.width; ++x) ++counts[pic.At(x, y)];
    auto dominant = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > dominant->second) dominant = it;
    const int total = band * pic.width;
    int contrasting = 0;
    for (auto& [c, n] : counts)
        if (std::abs(Luma(c) - Luma(dominant->first)) > 150) contrasting += n;
    EXPECT_GT(counts.size(), 1u) << "the HUD band is one flat colour";
    EXPECT_LT(dominant->second, total * 97 / 100) << "the HUD band is nearly one flat colour";
    EXPECT_GT(contrasting, total / 200)
        << "no text stands out in the HUD band (" << contrasting << " of " << total << " pixels)";
}

// With sound switched on in the player's record, the wave horn and the hits of the autoplayer's
// game reach the sound card: SDL's disk driver writes what the card would play.
TEST(AppWindow, SoundOfTheAutoplayersGameReachesTheCard) {
    ScratchDir tmp("sound");
    const std::string data = tmp / "data";
    apptest::fs::create_directories(data);
    {
        PlayerStats record;
        record.isSoundOn = true;
        std::ofstream(data + "/PlayerStatsData.json") << PlayerStatsJson::Write(record);
    }
    const std::string wave = tmp / "card.raw";
    WindowRun run = RunInWindow({"--bot", "--seconds", "20", "--seed", "2", "--data-dir", data},
                                {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", wave}}, tmp.path());
    SKIP_WITHOUT_WINDOW(run);
    ASSERT_FALSE(run.result.timedOut) << run.result.Transcript();
    ASSERT_EQ(run.result.exitCode, 0) << "via " << run.how << "\n" << run.result.Transcript();
    ASSERT_FALSE(Contains(run.result.err, "No sound")) << run.result.Transcript();

    // The card runs the format the game opens it with: 32-bit float, one channel, 48 kHz.
    const std::string bytes = apptest::ReadFile(wave);
    ASSERT_EQ(bytes.size() % sizeof(float), 0u);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    const size_t rate = 48000;
    ASSERT_GE(samples.size(), 5 * rate) << "less than five seconds reached the card";

    float peak = 0;
    size_t outOfRange = 0;
    for (float s : samples) {
        if (!std::isfinite(s) || std::fabs(s) > 1.0f)
            ++outOfRange;
        else
            peak = std::max(peak, std::fabs(s));
    }
    EXPECT_EQ(outOfRange, 0u)
        << "samples outside -1..1 (or not numbers): the mix wraps or the format is wrong";
    EXPECT_GT(peak, 0.2f);

    // Sounds come in separate bursts: the horn as the first wave starts, the hits once enemies
    // reach the attack box.
    const size_t block = rate / 100;
    int audibleBlocks = 0, bursts = 0, quietRun = 1000;
    for (size_t i = 0; i + block <= samples.size(); i += block) {
        float p = 0;
        for (size_t j = i; j < i + block; ++j) p = std::max(p, std::fabs(samples[j]));
        if (p > 0.01f) {
            ++audibleBlocks;
            if (quietRun >= 50) ++bursts;
            quietRun = 0;
        } else {
            ++quietRun;
        }
    }
    EXPECT_GE(audibleBlocks, 50) << "less than half a second of sound in twenty seconds of play";
    EXPECT_GE(bursts, 2) << "one burst only: either the horn or the hits are missing";
}

// Where a run keeps its save, with the player's own data folder (HOME and XDG_DATA_HOME) in a
// scratch place: the autoplayer, which starts a new game, must never write there; a player's
// own window run does, which shows the folder is really the one the game would use.
struct DataFolderCase {
    const char* name;
    std::vector<std::string> args;
    bool window;
    bool savesInPlayersFolder;
    const char* scratchLine;  // start of the line naming the scratch folder; nullptr when none is used
};

void PrintTo(const DataFolderCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.args);
}

class AppDataFolder : public ::testing::TestWithParam<DataFolderCase> {};

TEST_P(AppDataFolder, AutoplayerLeavesThePlayersSaveAlone) {
    const DataFolderCase& c = GetParam();
    ScratchDir tmp("datadir");
    const std::string home = tmp / "home", scratchRoot = tmp / "tmp";
    apptest::fs::create_directories(home);
    apptest::fs::create_directories(scratchRoot);
    EnvChanges env = {{"HOME", home},
                      {"XDG_DATA_HOME", home + "/.local/share"},
                      {"TMPDIR", scratchRoot},
                      {"SDL_AUDIODRIVER", "dummy"}};
    RunResult result;
    if (c.window) {
        WindowRun run = RunInWindow(c.args, env, tmp.path());
        SKIP_WITHOUT_WINDOW(run);
        result = run.result;
    } else {
        std::vector<std::string> argv = {WAVETAP_EXE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        result = apptest::Run(argv, env, tmp.path());
    }
    ASSERT_EQ(result.exitCode, 0) << result.Transcript();

    auto inHome = apptest::FindFiles(home, "PlayerStatsData.json");
    if (c.savesInPlayersFolder) {
        EXPECT_EQ(inHome.size(), 1u) << result.Transcript();
    } else {
        EXPECT_TRUE(inHome.empty()) << "written into the player's folder: " << inHome.front();
    }

    if (c.scratchLine) {
        // The scratch folder is named, lies under TMPDIR, and is gone with the run.
        std::string dir;
        for (auto& line : apptest::Lines(result.out + result.err))
            if (line.rfind(c.scratchLine, 0) == 0) dir = line.substr(line.rfind(' ') + 1);
        ASSERT_FALSE(dir.empty()) << result.Transcript();
        EXPECT_EQ(dir.rfind(scratchRoot + "/", 0), 0u) << dir;
        EXPECT_FALSE(apptest::fs::exists(dir)) << "the scratch folder outlived its run: " << dir;
        EXPECT_TRUE(apptest::FindFiles(scratchRoot, "PlayerStatsData.json").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    AppRuns, AppDataFolder,
    ::testing::Values(DataFolderCase{"WindowAutoplayer",
                                     {"--bot", "--seconds", "3", "--seed", "4"},
                                     true,
                                     false,
                                     "wavetap: the autoplayer keeps its save in "},
                      DataFolderCase{"HeadlessAutoplayer",
                                     {"--headless", "--bot", "--seconds", "3"},
                                     false,
                                     false,
                                     "wavetap: the headless run keeps its save in "},
                      DataFolderCase{"WindowPlayer", {"--seconds", "3"}, true, true, nullptr}),
    [](const ::testing::TestParamInfo<DataFolderCase>& info) { return std::string(info.param.name); });
