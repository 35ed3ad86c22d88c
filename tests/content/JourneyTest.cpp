// The whole game end to end: the autoplayer plays from the start screen through the infinite
// waves, a gate run and back, through the same pointer input a player gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "content/Autoplayer.h"
#include "content/HeadlessRunner.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/gates/GateController.h"
#include "game/profile/GameManager.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"
#include "game/waves/InfiniteSpawner.h"

namespace {

std::string TempDir(const char* tag) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("wavetap-journey-") + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// One game session in-process: the engine as the headless runner sets it up, and the autoplayer.
struct Session {
    engine::Engine eng;
    std::unique_ptr<content::Autoplayer> bot;
    std::vector<std::string> progress;
    engine::CapturingLog log;

    Session(const std::string& dir, uint64_t seed, bool continueGame = false,
            const char* firstScene = "StartScreen") {
        content::SetUpGameEngine(eng, dir, seed);
        EXPECT_NE(eng.LoadSceneNow(firstScene), nullptr);
        content::AutoplayerOptions o;
        o.continueGame = continueGame;
        o.progress = [this](const std::string& l) { progress.push_back(l); };
        bot = std::make_unique<content::Autoplayer>(eng, o);
    }
    void Frame() { eng.Tick(1.0f / 60.0f, bot->NextInput()); }
    // Plays until the condition holds; false if `seconds` of play pass first.
    bool PlayUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Play(float seconds) {
        PlayUntil([] { return false; }, seconds);
    }
    PlayerStats& Stats() { return PlayerData::Instance()->playerStats; }
    std::string Scene() const { return eng.ActiveSceneName(); }
    bool Said(const std::string& prefix) const {
        for (auto& l : progress)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    nlohmann::json SaveFile() {
        auto text = eng.storage().ReadAll(eng.storage().PersistentDataPath() + "/PlayerStatsData.json");
        return text ? nlohmann::json::parse(*text) : nlohmann::json();
    }
};

// A finger on the middle of a shown object, as the player would press it.
engine::FrameInput TapOn(engine::Engine& eng, const std::string& name) {
    engine::GameObject* o = eng.activeScene()->FindByName(name);
    if (!o) return {};
    auto* rt = o->GetComponent<engine::RectTransform>();
    auto r = rt->RectInCanvas();
    engine::FrameInput in;
    in.pointerDown = in.pointerUp = true;
    in.pointerPosition = rt->canvas()->CanvasToScreen((r.min + r.max) * 0.5f, eng.screenSize);
    return in;
}

}  // namespace

// A new game reaches wave 10, rolls and enters a gate, clears its ten waves, resurrects what it
// killed and comes back to the infinite waves with the bought kind standing in a summon slot.
TEST(Journey, NewGameThroughAGateRunAndBackWithASummon) {
    const std::string dir = TempDir("gate");
    Session s(dir, 2);
    ASSERT_TRUE(s.PlayUntil([&] { return s.Scene() == "InfiniteScene"; }, 5))
        << "new game from the start screen";
    ASSERT_TRUE(s.PlayUntil([&] { return s.Scene() != "InfiniteScene"; }, 400)) << "a gate is entered";
    const std::string gateScene = s.Scene();
    EXPECT_TRUE(gateScene == "CommonGate" || gateScene == "RareGate" || gateScene == "LegendaryGate" ||
                gateScene == "MythicGate")
        << gateScene;
    EXPECT_TRUE(s.Said("gate offered at wave 10"));
    {
        // Entering saved the roll and the entry.
        auto saved = s.SaveFile();
        int rolled = saved["commonGatesRolled"].get<int>() + saved["rareGatesRolled"].get<int>() +
                     saved["legendaryGatesRolled"].get<int>() + saved["mythicGatesRolled"].get<int>();
        int entered = saved["commonGatesEntered"].get<int>() + saved["rareGatesEntered"].get<int>() +
                      saved["legendaryGatesEntered"].get<int>() + saved["mythicGatesEntered"].get<int>();
        EXPECT_EQ(rolled, 1);
        EXPECT_EQ(entered, 1);
        EXPECT_EQ(saved["InfiniteWaveCount"].get<float>(), 10.0f);
    }
    ASSERT_TRUE(s.PlayUntil([&] { return s.Scene() == "InfiniteScene"; }, 400))
        << "the gate run ends and returns";
    EXPECT_TRUE(s.Said("gate wave 10 in " + gateScene));
    EXPECT_TRUE(s.Said("resurrect "));

    auto saved = s.SaveFile();
    int completed = saved["commonGatesCompleted"].get<int>() + saved["rareGatesCompleted"].get<int>() +
                    saved["legendaryGatesCompleted"].get<int>() + saved["mythicGatesCompleted"].get<int>();
    EXPECT_EQ(completed, 1);
    const char* owned[] = {"zombieSummon", "tankSummon",    "goblinSummon", "wolfSummon",
                           "snakeSummon",  "dKnightSummon", "demonSummon",  "statueSummon"};
    int summons = 0;
    for (const char* f : owned) summons += saved[f].get<int>();
    EXPECT_GE(summons, 1) << "a resurrection was bought and saved";

    // Back in the infinite scene the bought kind is offered and placed in the slots.
    ASSERT_TRUE(s.PlayUntil(
        [&] {
            auto* ui = s.eng.activeScene()->FindFirst<UIManager>();
            return ui && ui->summon1Value != 0;
        },
        30))
        << "the autoplayer fills a slot from the summon menu";
    auto* ui = s.eng.activeScene()->FindFirst<UIManager>();
    EXPECT_EQ(s.Stats().Summon1ID, ui->summon1Value);
    s.Play(2);
    ASSERT_TRUE(ui->zombieSummon1Button || ui->tankSummon1Button);
    // The chooser shows exactly the owned kinds: open slot 1's and look.
    ui->SummonMenuOn();
    ui->Summon1MenuOn();
    const PlayerStats& st = s.Stats();
    EXPECT_EQ(ui->zombieSummon1Button->gameObject().activeSelf(), st.zombieSummon > 0);
    EXPECT_EQ(ui->wolfSummon1Button->gameObject().activeSelf(), st.wolfSummon > 0);
    EXPECT_EQ(ui->snakeSummon1Button->gameObject().activeSelf(), st.snakeSummon > 0);
    EXPECT_TRUE(ui->emptySummon1Button->gameObject().activeSelf());
    std::filesystem::remove_all(dir);
}

TEST(Journey, ADeathCutsTheWaveAndPlayGoesOn) {
    const std::string dir = TempDir("death");
    Session s(dir, 1);
    int waveBefore = 0;
    ASSERT_TRUE(s.PlayUntil(
        [&] {
            auto* ui = s.eng.activeScene() ? s.eng.activeScene()->FindFirst<UIManager>() : nullptr;
            auto* sp = s.eng.activeScene() ? s.eng.activeScene()->FindFirst<InfiniteSpawner>() : nullptr;
            if (ui && ui->InfiniteDeathUI && ui->InfiniteDeathUI->activeSelf()) return true;
            if (sp) waveBefore = sp->waveCounter;
            return false;
        },
        300))
        << "this seed's player falls in the early waves";
    auto* sp = s.eng.activeScene()->FindFirst<InfiniteSpawner>();
    EXPECT_EQ(sp->waveCounter, engine::RoundHalfEven(static_cast<float>(waveBefore) * 0.4f));
    EXPECT_EQ(s.Stats().PlayerHealth, s.Stats().PlayerMaxHealth);
    EXPECT_EQ(s.eng.time().timeScale, 0.0f);
    const int cut = sp->waveCounter;
    ASSERT_TRUE(s.PlayUntil([&] { return sp->waveCounter > cut; }, 60))
        << "the player rises and the waves go on";
    EXPECT_EQ(s.eng.time().timeScale, 1.0f);
    EXPECT_EQ(s.bot->deaths(), 1);
    std::filesystem::remove_all(dir);
}

TEST(Journey, QuittingAndContinuingResumesAtTheSavedWave) {
    const std::string dir = TempDir("continue");
    int savedWave = 0;
    {
        Session s(dir, 3);
        ASSERT_TRUE(s.PlayUntil(
            [&] {
                auto* sp = s.eng.activeScene()->FindFirst<InfiniteSpawner>();
                return sp && sp->waveCounter >= 4;
            },
            200));
        s.Play(1);  // the record follows the wave counter at the next fixed step
        savedWave = s.eng.activeScene()->FindFirst<InfiniteSpawner>()->waveCounter;
        s.eng.Quit();  // the quit save
        EXPECT_EQ(s.SaveFile()["InfiniteWaveCount"].get<float>(), static_cast<float>(savedWave));
    }
    Session s(dir, 3, /*continueGame=*/true);
    ASSERT_TRUE(s.PlayUntil([&] { return s.Scene() == "InfiniteScene"; }, 5));
    auto* sp = s.eng.activeScene()->FindFirst<InfiniteSpawner>();
    s.Play(0.2f);  // the store has loaded the save
    EXPECT_EQ(sp->waveCounter, savedWave);
    ASSERT_TRUE(s.PlayUntil([&] { return sp->waveCounter != savedWave; }, 5));
    EXPECT_EQ(sp->waveCounter, savedWave + 1) << "the first wave after continuing follows the saved one";
    std::filesystem::remove_all(dir);
}

TEST(Journey, ThePracticeGroundsFourScriptedWavesWithTheirEndOfWaveMenu) {
    const std::string dir = TempDir("practice");
    Session s(dir, 4, false, "PracticeScene");
    auto* gm = s.eng.activeScene()->FindFirst<GameManager>();
    auto* ui = s.eng.activeScene()->FindFirst<UIManager>();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(ui, nullptr);
    int menusSeen = 0;
    bool menuWasOn = false;
    std::set<uint64_t> enemiesSeen;
    ASSERT_TRUE(s.PlayUntil(
        [&] {
            for (auto* e : s.eng.activeScene()->FindAllWithTag("Enemy")) enemiesSeen.insert(e->id());
            bool on = ui->EndOfWaveMenuUI->activeSelf();
            if (on && !menuWasOn) ++menusSeen;
            menuWasOn = on;
            return gm->CurrentWave >= 5;
        },
        300))
        << "four waves cleared and the next-wave button pressed after each";
    EXPECT_EQ(menusSeen, 4);
    // 9 + 9 + 9 + 11 enemies placed, and all of them fell.
    EXPECT_EQ(enemiesSeen.size(), 38u);
    EXPECT_TRUE(s.eng.activeScene()->FindAllWithTag("Enemy").empty());
    // Beyond the fourth wave the menu comes straight back.
    ASSERT_TRUE(s.PlayUntil([&] { return ui->EndOfWaveMenuUI->activeSelf(); }, 5));
    std::filesystem::remove_all(dir);
}

TEST(Journey, TheSameSeedPlaysTheSameGame) {
    auto run = [](uint64_t seed) {
        const std::string dir = TempDir(("det" + std::to_string(seed)).c_str());
        Session s(dir, seed);
        s.Play(150);
        s.eng.Quit();
        std::string line = content::RunSummaryJson(s.eng, seed, s.bot->deaths());
        std::filesystem::remove_all(dir);
        return line;
    };
    std::string a = run(5), b = run(5), c = run(6);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// The soft-lock a player met: a gate offered, then the player falls (or pauses) and presses the
// offer. The offer cannot be pressed while time stands still; once the player rises it can, and
// the gate run starts and plays. Even a gate entered with time frozen opens its run running.
TEST(Journey, AGateOfferedAsThePlayerFallsIsEnteredOnlyOnceTheyRiseAndItsRunStarts) {
    struct Case {
        const char* how;
        bool throughCode;  // entered with time frozen through the gate itself, not the offer
    };
    for (const Case c : {Case{"by hand", false}, Case{"frozen", true}}) {
        const std::string dir = TempDir(c.throughCode ? "softlock-code" : "softlock");
        Session s(dir, 2);
        ASSERT_TRUE(s.PlayUntil(
            [&] {
                auto* ui = s.eng.activeScene()->FindFirst<UIManager>();
                return ui && ui->GateMenu && ui->GateMenu->activeInHierarchy();
            },
            400))
            << c.how << ": a gate is offered";
        // From here the test's own hand plays.
        auto frame = [&](engine::FrameInput in = {}) { s.eng.Tick(1.0f / 60.0f, in); };
        auto* ui = s.eng.activeScene()->FindFirst<UIManager>();
        s.Stats().PlayerHealth = 0;
        frame();
        frame();
        ASSERT_TRUE(ui->InfiniteDeathUI->activeSelf()) << c.how;
        ASSERT_EQ(s.eng.time().timeScale, 0.0f);
        if (c.throughCode) {
            s.eng.activeScene()->FindFirst<GateController>()->GateEnter();
        } else {
            for (int i = 0; i < 5; ++i) frame(TapOn(s.eng, "Enter"));
            EXPECT_EQ(s.Scene(), "InfiniteScene") << "the offer is out of reach on the death screen";
            ui->PauseGame();
            for (int i = 0; i < 5; ++i) frame(TapOn(s.eng, "Enter"));
            EXPECT_EQ(s.Scene(), "InfiniteScene") << "and from the pause menu";
            ui->ResumeGame();
            s.eng.time().timeScale = 0;            // still fallen
            for (int i = 0; i < 40; ++i) frame();  // the death screen is seen before it is dismissed
            frame(TapOn(s.eng, "Rise"));
            ASSERT_EQ(s.eng.time().timeScale, 1.0f);
            frame();
            frame(TapOn(s.eng, "Enter"));
        }
        frame();
        frame();
        const std::string gate = s.Scene();
        ASSERT_NE(gate, "InfiniteScene") << c.how << ": the gate is entered";
        EXPECT_EQ(s.eng.time().timeScale, 1.0f) << c.how;
        auto* gateUi = s.eng.activeScene()->FindFirst<UIManager>();
        EXPECT_FALSE(gateUi->IsPaused);
        auto* spawner = s.eng.activeScene()->FindFirst<InfiniteSpawner>();
        ASSERT_TRUE(s.PlayUntil([&] { return spawner->waveGateCounter >= 2; }, 120))
            << c.how << ": the gate run plays in " << gate;
        std::filesystem::remove_all(dir);
    }
}
