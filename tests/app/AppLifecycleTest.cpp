// The window's life cycle on the real game: going to the background saves and pauses the run,
// focus loss pauses it, the start screen and the death screen are left alone, and
// no save writes a scene's start-of-scene values over the player's progress.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "AppTestSupport.h"
#include "app/AppLifecycle.h"
#include "content/Autoplayer.h"
#include "content/HeadlessRunner.h"
#include "content/PlayerAway.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"

namespace {

using app::AppLifecycle;
using nlohmann::json;

// The game as the window sets it up, with the life cycle told of every frame as the window's
// frame loop tells it.
class Game {
  public:
    Game() : dir_("life") {
        content::SetUpGameEngine(eng, dir_.path(), 3);
        session = std::make_unique<content::PlaySession>(eng, 3);
        life = std::make_unique<AppLifecycle>(*session);
    }
    ~Game() { life.reset(); }

    void Frame(const engine::FrameInput& in = {}) { life->Frame(in); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Start(const char* scene) { ASSERT_NE(eng.LoadSceneNow(scene), nullptr) << scene; }

    UIManager* Ui() const { return eng.activeScene()->FindFirst<UIManager>(); }
    PlayerStats& Record() const { return PlayerData::Instance()->playerStats; }
    bool PauseMenuShown() const {
        UIManager* ui = Ui();
        return ui && ui->PauseMenu && ui->PauseMenu->activeSelf();
    }

    // The player's progress as a save file holds it.
    void WriteProgress(int xp, int wave) {
        PlayerStats s;
        s.PlayerXP = xp;
        s.InfiniteWaveCount = static_cast<float>(wave);
        s.InfiniteHighscore = static_cast<float>(wave);
        s.PlayerMaxHealth = 140;
        s.PlayerHealth = 90;
        ASSERT_TRUE(PlayerData::WriteRecord(eng.storage(), s).ok);
    }
    std::string SaveText() const { return apptest::ReadFile(dir_.path() + "/PlayerStatsData.json"); }
    json Save() const { return json::parse(SaveText(), nullptr, false); }

    engine::Engine eng;
    std::unique_ptr<content::PlaySession> session;
    std::unique_ptr<AppLifecycle> life;
    engine::CapturingLog log;

  private:
    apptest::ScratchDir dir_;
};

}  // namespace

// A phone sends the app to the background mid-run: the run's progress is on disk at once and the
// run stands paused behind its pause menu, its clock still, for when the player comes back. The
// system delivers the notice through SDL's event watch, before the frame loop would see it.
class AppLifecycleBackground : public ::testing::TestWithParam<bool> {};

TEST_P(AppLifecycleBackground, SavesAndPausesTheRun) {
    const bool throughSdl = GetParam();
    Game g;
    g.Start("StartScreen");
    content::Autoplayer bot(g.eng);
    for (int i = 0; i < 60 * 20 && !(g.eng.ActiveSceneName() == "InfiniteScene" && g.Record().PlayerXP > 0);
         ++i)
        g.Frame(bot.NextInput());
    ASSERT_EQ(g.eng.ActiveSceneName(), "InfiniteScene");
    ASSERT_GT(g.Record().PlayerXP, 0) << "the autoplayer earns XP within twenty seconds";
    const int xp = g.Record().PlayerXP;
    const int health = g.Record().PlayerHealth;
    ASSERT_FALSE(g.PauseMenuShown());

    if (throughSdl) {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        g.life->InstallEventWatch();
        SDL_Event e{};
        e.type = SDL_APP_WILLENTERBACKGROUND;
        SDL_PushEvent(&e);
    } else {
        g.life->OnEnterBackground();
    }

    json save = g.Save();
    ASSERT_TRUE(save.is_object()) << g.SaveText();
    EXPECT_EQ(save["PlayerXP"], xp) << "the run's XP reached the save file";
    EXPECT_EQ(save["PlayerHealth"], health);
    EXPECT_TRUE(g.Ui()->IsPaused);
    EXPECT_TRUE(g.PauseMenuShown());
    EXPECT_EQ(g.eng.time().timeScale, 0.0f);

    const double before = g.eng.time().time;
    g.Frames(120);
    EXPECT_EQ(g.eng.time().time, before) << "the run went on in the background";
    EXPECT_EQ(g.Record().PlayerHealth, health);

    if (throughSdl) {
        g.life.reset();  // the watch goes with it
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

INSTANTIATE_TEST_SUITE_P(AppLifecycle, AppLifecycleBackground, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ThroughSdlsEventWatch" : "Called");
                         });

// Focus lost on a desktop pauses the run behind the pause menu; a second loss leaves it paused.
TEST(AppLifecycle, FocusLossPausesTheRun) {
    Game g;
    g.WriteProgress(50, 3);
    g.Start("InfiniteScene");
    g.Frames(3);
    ASSERT_FALSE(g.PauseMenuShown());
    ASSERT_EQ(g.eng.time().timeScale, 1.0f);
    for (int i = 0; i < 2; ++i) {
        g.life->OnFocusLost();
        EXPECT_TRUE(g.Ui()->IsPaused);
        EXPECT_TRUE(g.PauseMenuShown());
        EXPECT_EQ(g.eng.time().timeScale, 0.0f);
        g.Frame();
    }
}

// The start screen has no run to pause: its clock keeps going whatever the window goes through.
TEST(AppLifecycle, NoPauseInTheStartScreen) {
    Game g;
    g.Start("StartScreen");
    g.Frames(3);
    EXPECT_FALSE(content::PauseRunScreen(g.eng));
    g.life->OnFocusLost();
    g.life->OnEnterBackground();
    EXPECT_EQ(g.eng.time().timeScale, 1.0f);
    const double before = g.eng.time().time;
    g.Frames(10);
    EXPECT_GT(g.eng.time().time, before);
}

// The death screen already holds time still; a pause on top of it would let the pause menu's
// resume button start time again behind the death screen.
TEST(AppLifecycle, NoPauseOverTheDeathScreen) {
    Game g;
    g.WriteProgress(50, 5);
    g.Start("InfiniteScene");
    g.Frames(3);
    g.Record().PlayerHealth = 0;
    for (int i = 0; i < 10 && g.eng.time().timeScale != 0; ++i) g.Frame();
    ASSERT_TRUE(g.Ui()->InfiniteDeathUI->activeSelf()) << "the death screen shows";
    ASSERT_EQ(g.eng.time().timeScale, 0.0f);

    g.life->OnFocusLost();
    g.life->OnEnterBackground();
    EXPECT_FALSE(g.PauseMenuShown());
    EXPECT_FALSE(g.Ui()->IsPaused);
}

// A scene reads the save file one frame after it starts; until then its profile store holds
// start-of-scene values. Going to the background in that window must not write them over the
// player's progress, and a quit then first lets the scene read the file. From the read on, the
// live record is what gets saved.
struct YoungSceneCase {
    const char* name;
    bool midRun;  // the scene comes by a switch during play, not at the window's start
    int frames;   // frames since the scene began (for a switch: counting the switch's frame)
    bool quit;    // the app quits instead of going to the background
    bool loaded;  // the store has read the file by then
};

void PrintTo(const YoungSceneCase& c, std::ostream* os) {
    *os << c.name;
}

class AppLifecycleYoungScene : public ::testing::TestWithParam<YoungSceneCase> {};

TEST_P(AppLifecycleYoungScene, SaveNeverWritesStartOfSceneValues) {
    const YoungSceneCase& c = GetParam();
    Game g;
    g.WriteProgress(777, 7);
    if (c.midRun) {
        g.Start("InfiniteScene");
        g.Frames(3);
        g.eng.LoadScene("InfiniteScene");  // as a gate run's end or the main menu does
    } else {
        g.Start("InfiniteScene");
    }
    g.Frames(c.frames);
    const std::string before = g.SaveText();
    ASSERT_EQ(g.Save()["PlayerXP"], 777);

    ASSERT_EQ(g.Record().PlayerXP == 777, c.loaded)
        << "the store reads the file one frame after the scene starts";
    if (c.loaded) g.Record().PlayerXP = 800;  // progress since the last save
    g.log.Clear();
    c.quit ? g.life->Quit() : g.life->OnEnterBackground();

    json save = g.Save();
    ASSERT_TRUE(save.is_object()) << g.SaveText();
    EXPECT_EQ(save["InfiniteWaveCount"], 7) << g.SaveText();
    EXPECT_EQ(save["PlayerMaxHealth"], 140);
    EXPECT_EQ(save["PlayerXP"], c.loaded ? 800 : 777);
    const bool saved = g.log.Contains(engine::LogLevel::Info, "Game Saved");
    if (c.loaded || c.quit) {
        EXPECT_TRUE(saved) << "the record was not saved";
    } else {
        EXPECT_FALSE(saved);
        EXPECT_EQ(g.SaveText(), before);
    }
    if (c.quit) {
        EXPECT_TRUE(g.eng.QuitRequested());
    }
}

INSTANTIATE_TEST_SUITE_P(
    AppLifecycle, AppLifecycleYoungScene,
    ::testing::Values(YoungSceneCase{"BackgroundAtStart", false, 0, false, false},
                      YoungSceneCase{"BackgroundOnceRead", false, 2, false, true},
                      YoungSceneCase{"BackgroundInTheSwitchFrame", true, 1, false, false},
                      YoungSceneCase{"BackgroundOnceReadAfterASwitch", true, 2, false, true},
                      YoungSceneCase{"QuitAtStart", false, 0, true, false},
                      YoungSceneCase{"QuitInTheSwitchFrame", true, 1, true, false},
                      YoungSceneCase{"QuitOnceRead", false, 3, true, true}),
    [](const ::testing::TestParamInfo<YoungSceneCase>& info) { return std::string(info.param.name); });
