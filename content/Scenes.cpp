/*
 * Assembles the playable scenes and registers them, along with the start screen, under a name and
 * a build index. The infinite and gate scenes take the same path: store and manager, arena,
 * spawner, run screen, then a wiring step that hands the spawner what the arena and run screen
 * produced. The gate scenes differ from each other just in the spawner type picked by the roll id.
 * The practice scene uses a different spawner and takes nothing back from its run screen.
 */
#include "content/Scenes.h"

#include "content/Arena.h"
#include "content/RunScreen.h"
#include "content/Templates.h"
#include "engine/audio.h"
#include "game/SceneNames.h"
#include "game/profile/GameManager.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"
#include "game/waves/EnemySpawner.h"
#include "game/waves/GateSpawner.h"
#include "game/waves/InfiniteSpawner.h"
#include "game/waves/WaveTransitionEffect.h"

namespace content {

namespace {

// Numbers 1 to 5 stand for the same foes as in BuildPracticeScene, so a renumbering has to reach
// both places.
void GiveEnemyTemplates(InfiniteSpawner& sp) {
    sp.zombieEnemy = EnemyTemplate(1);
    sp.tankSoldierEnemy = EnemyTemplate(2);
    sp.goblinEnemy = EnemyTemplate(3);
    sp.werewolfEnemy = EnemyTemplate(4);
    sp.darkknightEnemy = EnemyTemplate(5);
    sp.snakeEnemy = EnemyTemplate(6);
    sp.demonEnemy = EnemyTemplate(7);
    sp.statueEnemy = EnemyTemplate(8);
}

// What every game scene holds before its spawner: the profile store and the game manager.
void BuildCommon(engine::Scene& s) {
    s.CreateObject("PlayerData").AddComponent<PlayerData>();
    s.CreateObject("GameManager").AddComponent<GameManager>();
}

// Call it after BuildRunScreen, whose result supplies the horn and the banner. Gate spawners can
// be passed as well, as they derive from InfiniteSpawner.
void WireSpawner(InfiniteSpawner& sp, const Arena& arena, const RunScreen& rs) {
    GiveEnemyTemplates(sp);
    sp.spawnPointA = arena.spawnPointA;
    sp.spawnPointB = arena.spawnPointB;
    // The horn is whichever source comes first in the list, so the order in which the run screen
    // fills `sfx` matters. An empty list leaves the horn as it was.
    if (!rs.sfx.empty()) sp.waveHorn = rs.sfx.front();
    // Null in the gate scenes, since the banner belongs to the infinite scene.
    sp.waveTransitionEffect = rs.banner;
}

}  // namespace

void BuildInfiniteScene(engine::Scene& s) {
    BuildCommon(s);
    Arena arena = BuildArena(s);
    engine::GameObject& owner = s.CreateObject("InfiniteSpawner");
    auto& sp = owner.AddComponent<InfiniteSpawner>();
    // The gate templates and the gate's spawn point are set here and not in WireSpawner, so the
    // gate scenes' spawners do not get them.
    sp.gateCommon = GateTemplate(1);
    sp.gateRare = GateTemplate(2);
    sp.gateLegendary = GateTemplate(3);
    sp.gateMythic = GateTemplate(4);
    sp.gateSpawnPoint = arena.gateSpawnPoint;
    RunScreen rs = BuildRunScreen(s, arena, RunScreenKind::Infinite);
    WireSpawner(sp, arena, rs);
}

void BuildGateScene(engine::Scene& s, int gateRollId) {
    BuildCommon(s);
    ArenaOptions opt;
    Arena arena = BuildArena(s, opt);
    engine::GameObject& owner = s.CreateObject("GateSpawner");
    InfiniteSpawner* sp = nullptr;
    switch (gateRollId) {
        case 1:
            sp = &owner.AddComponent<commonGateSpawner>();
            break;
        case 2:
            sp = &owner.AddComponent<rareGateSpawner>();
            break;
        case 3:
            sp = &owner.AddComponent<legendaryGateSpawner>();
            break;
        default:
            // Takes 4 and any other number too, so `sp` is set whichever id comes in.
            sp = &owner.AddComponent<mythicGateSpawner>();
            break;
    }
    RunScreen rs = BuildRunScreen(s, arena, RunScreenKind::Gate);
    WireSpawner(*sp, arena, rs);
}

void BuildPracticeScene(engine::Scene& s) {
    s.CreateObject("PlayerData").AddComponent<PlayerData>();
    // Built by hand instead of through BuildCommon, because the manager is needed here to set its
    // wave.
    auto& gm = s.CreateObject("GameManager").AddComponent<GameManager>();
    gm.CurrentWave = 1;  // the first scripted wave starts at once
    ArenaOptions opt;
    // The arena's height comes from the spawner's own line, so the two move together if that
    // constant changes.
    opt.origin = {9.75f, EnemySpawner::kLineY, 0};
    opt.shrine = false;
    Arena arena = BuildArena(s, opt);
    auto& spawner = s.CreateObject("EnemySpawner").AddComponent<EnemySpawner>();
    spawner.zombieEnemy = EnemyTemplate(1);
    spawner.tankSoldierEnemy = EnemyTemplate(2);
    spawner.goblinEnemy = EnemyTemplate(3);
    spawner.werewolfEnemy = EnemyTemplate(4);
    spawner.darkknightEnemy = EnemyTemplate(5);
    BuildRunScreen(s, arena, RunScreenKind::Practice);
}

void RegisterGameScenes(engine::Engine& e) {
    e.RegisterScene(std::string(scenes::kStartScreen), 0, BuildStartScreen);
    e.RegisterScene(std::string(scenes::kInfiniteScene), 1, BuildInfiniteScene);
    // The build index runs one ahead of the roll id: CommonGate is index 2 with roll 1, MythicGate
    // index 5 with roll 4.
    e.RegisterScene(std::string(scenes::kCommonGate), 2, [](engine::Scene& s) { BuildGateScene(s, 1); });
    e.RegisterScene(std::string(scenes::kRareGate), 3, [](engine::Scene& s) { BuildGateScene(s, 2); });
    e.RegisterScene(std::string(scenes::kLegendaryGate), 4, [](engine::Scene& s) { BuildGateScene(s, 3); });
    e.RegisterScene(std::string(scenes::kMythicGate), 5, [](engine::Scene& s) { BuildGateScene(s, 4); });
    e.RegisterScene(std::string(scenes::kPracticeScene), 6, BuildPracticeScene);
}

}  // namespace content
