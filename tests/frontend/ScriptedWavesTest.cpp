// The older four-wave scripted spawner: what each wave places, where and when, and when the
// end-of-wave menu opens.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/scene.h"
#include "game/profile/GameManager.h"
#include "game/runscreen/UIManager.h"
#include "game/waves/EnemySpawner.h"

namespace {

// Stands in for an enemy: dying lowers the spawner's count, as every enemy's death does.
class StandInEnemy : public engine::Component {
  public:
    void Die() {
        // A second call on the same enemy returns here, so one enemy lowers the count at most
        // once.
        if (gameObject().IsDestroyed()) return;
        scene().Destroy(&gameObject());
        if (auto* spawner = scene().FindFirst<EnemySpawner>()) spawner->enemyCount -= 1;
    }
};

// One entry for each enemy created, in order of creation. The frame groups entries into steps, the
// time checks the schedule and the object gives the position.
struct Placed {
    std::string kind;
    uint64_t frame;
    double time;
    engine::Ref<engine::GameObject> object;
};

struct ScriptedScene {
    engine::Engine eng;
    EnemySpawner* spawner = nullptr;
    GameManager* game = nullptr;
    UIManager* ui = nullptr;
    engine::GameObject* endOfWaveMenu = nullptr;
    // Shared because each enemy template keeps its own reference to the log and writes to it
    // whenever an enemy is created.
    std::shared_ptr<std::vector<Placed>> placed = std::make_shared<std::vector<Placed>>();
    double startTime = 0;

    struct Options {
        int currentWave = 1;
        // Leaves goblinEnemy without a template, as if it had never been assigned.
        bool emptyGoblin = false;
    };

    explicit ScriptedScene(Options o) {
        // A fixed seed makes the engine's random draws repeat from run to run, so the check that
        // two enemies differ in x can't fail by chance.
        eng.random().Seed(7);
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            game = &s.CreateObject("GameManager").AddComponent<GameManager>();
            game->CurrentWave = o.currentWave;
            ui = &s.CreateObject("RunScreen").AddComponent<UIManager>();
            endOfWaveMenu = &s.CreateObject("EndOfWaveMenu");
            // The menu starts hidden, so finding it shown later means that something opened it.
            endOfWaveMenu->SetActive(false);
            ui->EndOfWaveMenuUI = endOfWaveMenu;
            spawner = &s.CreateObject("Spawner").AddComponent<EnemySpawner>();
            spawner->testEnemy = Enemy("Test");
            spawner->zombieEnemy = Enemy("Zombie");
            spawner->tankSoldierEnemy = Enemy("TankSoldier");
            if (!o.emptyGoblin) spawner->goblinEnemy = Enemy("Goblin");
            spawner->werewolfEnemy = Enemy("Werewolf");
            spawner->darkknightEnemy = Enemy("DarkKnight");
        });
        // Taken right after the load, when the first wave has been requested. The step times are
        // measured from here.
        startTime = eng.time().time;
    }

    engine::Template Enemy(std::string kind) {
        // The local copy lets the lambda capture the shared log by value instead of capturing
        // this.
        auto log = placed;
        return engine::Template(kind, [log, kind](engine::GameObject& root) {
            // KillAll finds enemies by this tag, so an enemy without it would never be killed and
            // the count could not fall to 0.
            root.tag = "Enemy";
            root.AddComponent<StandInEnemy>();
            log->push_back({kind, root.engine().time().frameCount, root.engine().time().time, &root});
        });
    }

    void Frames(int n) { engine::HeadlessDriver(eng).RunFrames(n); }
    void Seconds(float s) { engine::HeadlessDriver(eng).RunSeconds(s); }
    // Kills only the enemies present at this moment. Those placed by later steps still appear and
    // need another call.
    void KillAll() {
        for (engine::GameObject* o : eng.activeScene()->FindAllWithTag("Enemy"))
            if (auto* e = o->GetComponent<StandInEnemy>()) e->Die();
    }
    // The kinds placed, grouped by the frame they appeared in.
    std::vector<std::vector<std::string>> Steps() const {
        std::vector<std::vector<std::string>> steps;
        uint64_t frame = 0;
        for (const Placed& p : *placed) {
            // A new group starts whenever the frame changes. Entries in frames 60, 120 and 120
            // give one group of one and one group of two. The empty check opens the first group
            // even if its frame is 0. This relies on the log being in order of time.
            if (steps.empty() || p.frame != frame) steps.emplace_back();
            steps.back().push_back(p.kind);
            frame = p.frame;
        }
        return steps;
    }
};

ScriptedScene::Options Wave(int n) {
    ScriptedScene::Options o;
    o.currentWave = n;
    return o;
}

using StepList = std::vector<std::vector<std::string>>;

// Each inner list of steps holds the kinds placed together, in the order they are created; that
// order is compared too.
struct WaveCase {
    int wave;
    StepList steps;
};

void PrintTo(const WaveCase& c, std::ostream* os) {
    *os << "wave " << c.wave;
}

class ScriptedWave : public ::testing::TestWithParam<WaveCase> {};

TEST_P(ScriptedWave, EightStepsOneSecondApartOnTheLine) {
    const WaveCase& c = GetParam();
    ScriptedScene scene(Wave(c.wave));
    // The last step lands at 8 seconds, so 12 seconds cover the whole wave and would also show a
    // ninth step if one came.
    scene.Seconds(12);
    EXPECT_EQ(scene.Steps(), c.steps);

    int total = 0;
    for (const auto& step : c.steps) total += static_cast<int>(step.size());
    // Nobody is killed in this test, so the count must equal everything placed: 9 for waves 1 to 3
    // and 11 for wave 4.
    EXPECT_EQ(scene.spawner->enemyCount, total);

    // Step k lands k seconds after the wave was requested (within a frame of the clock).
    const auto steps = scene.Steps();
    // Index in the flat log of the first enemy of the current step. In wave 4 the steps hold 1, 3,
    // 1 and so on, so it runs 0, 1, 4, 5. The sizes come from the log itself and not from the
    // expected list, so it stays in range even when the two differ.
    std::size_t i = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const Placed& first = (*scene.placed)[i];
        // The tolerance is one and a half frames at 60 frames a second, or 0.025 seconds, since a
        // step can only land on a frame.
        EXPECT_NEAR(first.time - scene.startTime, static_cast<double>(k + 1), 1.5 / 60.0) << "step " << k + 1;
        i += steps[k].size();
    }
    for (const Placed& p : *scene.placed) {
        // The reference must still point to a living object before its transform is read, which
        // holds because nothing here kills the enemies.
        ASSERT_TRUE(p.object);
        const engine::Vec3 at = p.object->transform.position();
        EXPECT_GE(at.x, EnemySpawner::kLineMinX);
        EXPECT_LE(at.x, EnemySpawner::kLineMaxX);
        EXPECT_EQ(at.y, -2.875f);
        EXPECT_EQ(at.z, -9.547841f);
        EXPECT_EQ(p.object->transform.rotation(), engine::Quat::Identity());
    }
    // Each enemy draws its own x: a wave of nine does not stand on one spot.
    EXPECT_NE((*scene.placed)[0].object->transform.position().x,
              (*scene.placed)[1].object->transform.position().x);
}

INSTANTIATE_TEST_SUITE_P(Waves, ScriptedWave,
                         ::testing::Values(WaveCase{1,
                                                    {{"Zombie"},
                                                     {"Zombie"},
                                                     {"Zombie"},
                                                     {"Zombie"},
                                                     {"Goblin"},
                                                     {"Zombie"},
                                                     {"Zombie", "Zombie"},
                                                     {"Goblin"}}},
                                           WaveCase{2,
                                                    {{"Goblin"},
                                                     {"Goblin"},
                                                     {"Goblin"},
                                                     {"Goblin"},
                                                     {"Goblin"},
                                                     {"Goblin"},
                                                     {"TankSoldier", "Goblin"},
                                                     {"TankSoldier"}}},
                                           WaveCase{3,
                                                    {{"Goblin"},
                                                     {"Goblin"},
                                                     {"TankSoldier"},
                                                     {"TankSoldier"},
                                                     {"Werewolf"},
                                                     {"Werewolf"},
                                                     {"Werewolf", "TankSoldier"},
                                                     {"DarkKnight"}}},
                                           WaveCase{4,
                                                    {{"Werewolf"},
                                                     {"Werewolf", "TankSoldier", "TankSoldier"},
                                                     {"Goblin"},
                                                     {"Goblin"},
                                                     {"Goblin"},
                                                     {"Goblin"},
                                                     {"TankSoldier", "Goblin"},
                                                     {"TankSoldier"}}}),
                         [](const auto& info) { return "Wave" + std::to_string(info.param.wave); });

TEST(ScriptedWaves, NothingBeforeWaveOne) {
    ScriptedScene scene(Wave(0));
    scene.Seconds(12);
    EXPECT_TRUE(scene.placed->empty());
    EXPECT_EQ(scene.spawner->enemyCount, 0);
    EXPECT_FALSE(scene.spawner->EndOfWaveMenuIsOn);

    // Raises the wave from 0 to 1 and requests it, so the step times count from this call and not
    // from the scene load.
    scene.ui->StartNextWave();  // the menu's next-wave button
    EXPECT_EQ(scene.game->CurrentWave, 1);
    // Long enough for the step at 1 second and too short for the one at 2 seconds, so exactly one
    // enemy is expected.
    scene.Seconds(1.2f);
    ASSERT_EQ(scene.placed->size(), 1u);
    EXPECT_EQ((*scene.placed)[0].kind, "Zombie");
}

TEST(ScriptedWaves, OneRequestPlacesOneWave) {
    ScriptedScene scene(Wave(2));
    // Far longer than the wave takes, so a request that was not cleared would show up as more than
    // nine enemies.
    scene.Seconds(30);
    EXPECT_EQ(scene.placed->size(), 9u);
    EXPECT_EQ(scene.spawner->GetWaveCount(), 1);
    EXPECT_FALSE(scene.spawner->WaveStart);
}

TEST(ScriptedWaves, MenuWaitsForTheLastPlacementEvenWhenAllAreDead) {
    ScriptedScene scene(Wave(1));
    // Every enemy dies the frame after it appears: the count keeps falling back to 0.
    while (scene.eng.time().time - scene.startTime < 8.9) {
        scene.Frames(1);
        scene.KillAll();
        ASSERT_FALSE(scene.spawner->EndOfWaveMenuIsOn) << "at " << scene.eng.time().time - scene.startTime;
    }
    EXPECT_EQ(scene.placed->size(), 9u);
    // The last step lands at 8 seconds and the menu was still closed at about 8.9. It has to open
    // by about 9.2, which is around a second after the last placement.
    scene.Seconds(0.3f);
    EXPECT_TRUE(scene.spawner->EndOfWaveMenuIsOn);
    EXPECT_TRUE(scene.endOfWaveMenu->activeSelf());
}

TEST(ScriptedWaves, MenuWaitsForTheLastDeath) {
    ScriptedScene scene(Wave(1));
    // By 10 seconds the menu would have opened if all were dead, so from here on only the count of
    // living enemies holds it back.
    scene.Seconds(10);
    EXPECT_EQ(scene.spawner->enemyCount, 9);
    EXPECT_FALSE(scene.spawner->EndOfWaveMenuIsOn);

    auto enemies = scene.eng.activeScene()->FindAllWithTag("Enemy");
    // Kills all but the last. Writing the bound as i + 1 keeps the unsigned size from wrapping
    // around if the list is empty.
    for (std::size_t i = 0; i + 1 < enemies.size(); ++i) enemies[i]->GetComponent<StandInEnemy>()->Die();
    scene.Frames(2);
    EXPECT_EQ(scene.spawner->enemyCount, 1);
    EXPECT_FALSE(scene.spawner->EndOfWaveMenuIsOn);

    enemies.back()->GetComponent<StandInEnemy>()->Die();
    scene.Frames(1);
    EXPECT_TRUE(scene.spawner->EndOfWaveMenuIsOn);
}

TEST(ScriptedWaves, WaveFourStepTwoAddsThreeAtOnce) {
    ScriptedScene scene(Wave(4));
    int before = -1;
    std::vector<int> rises;
    // At 60 frames a second, 150 frames are 2.5 seconds, which takes in the steps at 1 and 2
    // seconds but not the one at 3. Sampling around each single frame shows three enemies counted
    // together as one rise of 3 and not as three rises of 1.
    for (int f = 0; f < 150; ++f) {
        before = scene.spawner->enemyCount;
        scene.Frames(1);
        if (scene.spawner->enemyCount != before) rises.push_back(scene.spawner->enemyCount - before);
    }
    EXPECT_EQ(rises, (std::vector<int>{1, 3}));
}

TEST(ScriptedWaves, BeyondWaveFourTheMenuComesBackAtOnce) {
    ScriptedScene scene(Wave(4));
    scene.Seconds(9.5f);
    scene.KillAll();
    scene.Frames(2);
    ASSERT_TRUE(scene.spawner->EndOfWaveMenuIsOn);
    const std::size_t placedBefore = scene.placed->size();

    scene.ui->StartNextWave();
    EXPECT_EQ(scene.game->CurrentWave, 5);
    // The flag is cleared within StartNextWave itself. With nothing to place and nobody alive, the
    // very next frame sets it again.
    EXPECT_FALSE(scene.spawner->EndOfWaveMenuIsOn);
    scene.Frames(1);
    EXPECT_TRUE(scene.spawner->EndOfWaveMenuIsOn);
    EXPECT_TRUE(scene.endOfWaveMenu->activeSelf());

    scene.ui->StartNextWave();
    scene.Seconds(10);
    EXPECT_EQ(scene.game->CurrentWave, 6);
    EXPECT_EQ(scene.placed->size(), placedBefore) << "no wave 5 or 6 exists";
    EXPECT_TRUE(scene.spawner->EndOfWaveMenuIsOn);
}

TEST(ScriptedWaves, NextWaveFollowsTheMenu) {
    ScriptedScene scene(Wave(1));
    scene.Seconds(9.5f);
    scene.KillAll();
    scene.Frames(2);
    ASSERT_TRUE(scene.spawner->EndOfWaveMenuIsOn);
    // Empties the shared log that the templates still write to, so entry 0 below is the first
    // enemy of wave 2.
    scene.placed->clear();
    scene.ui->StartNextWave();
    // This runs past the moment when a cleared wave would open the menu, so the menu staying
    // closed is due to the nine living enemies.
    scene.Seconds(9.5f);
    ASSERT_EQ(scene.placed->size(), 9u);
    EXPECT_EQ((*scene.placed)[0].kind, "Goblin");
    EXPECT_FALSE(scene.spawner->EndOfWaveMenuIsOn) << "wave 2's enemies are alive";
}

TEST(ScriptedWaves, AnEmptyTemplateIsNotCounted) {
    ScriptedScene::Options o = Wave(1);
    o.emptyGoblin = true;
    ScriptedScene scene(o);
    scene.Seconds(9.5f);
    EXPECT_EQ(scene.placed->size(), 7u);
    // Wave 1 has two goblins among its nine, which leaves seven. If the missing two were counted,
    // the count would stop at 2 after every enemy died and the menu would never open.
    EXPECT_EQ(scene.spawner->enemyCount, 7);
    scene.KillAll();
    scene.Frames(2);
    EXPECT_TRUE(scene.spawner->EndOfWaveMenuIsOn) << "the wave can still be cleared";
}

}  // namespace
