// A small wave arena for tests: a profile store (with a save file holding the stored wave), the run
// screen with the panels the waves open, the scene's gate controller with its ring effect, five
// background sets, the wave banner and horn, a spawn box and a gate spot, and a spawner of the
// chosen class whose enemy templates place marker enemies: tagged "Enemy", carrying their kind id
// and what was on screen when they appeared. Nothing in them walks or dies on its own.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/ui.h"
#include "game/enemies/EnemyKinds.h"
#include "game/frontend/BackgroundManager.h"
#include "game/gates/GateController.h"
#include "game/gates/GateIds.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"
#include "game/waves/InfiniteSpawner.h"
#include "game/waves/WaveTransitionEffect.h"

namespace waves_fixture {

// The enemy the marker templates place: its kind, and which background set was showing when it
// appeared (0 for none).
class KindMarker : public engine::Component {
  public:
    int kindId = 0;
    int backgroundAtArrival = -1;
    void OnCreate() override {
        backgroundAtArrival = 0;
        for (int set = 1; set <= 5; ++set) {
            engine::GameObject* o = scene().FindByName("Background" + std::to_string(set), true);
            if (o && o->activeInHierarchy()) backgroundAtArrival = set;
        }
    }
};

inline engine::Template MarkerEnemy(int kindId) {
    return engine::Template("Marker" + std::to_string(kindId), [kindId](engine::GameObject& root) {
        root.tag = "Enemy";
        root.AddComponent<KindMarker>().kindId = kindId;
    });
}

// A gate as the infinite scene's gate templates build it: a ring effect and the scene id of its roll.
inline engine::Template GateTemplate(GateRollId roll) {
    return engine::Template("Gate" + std::to_string(ToInt(roll)), [roll](engine::GameObject& root) {
        auto& effect = root.AddComponent<engine::VisualEffect>();
        effect.effect = "gate";
        auto& gate = root.AddComponent<GateController>();
        gate.vfx = &effect;
        gate.GateID = ToInt(SceneIdOfRoll(roll));
    });
}

struct ArenaOptions {
    std::string sceneName = "InfiniteScene";
    int buildIndex = 1;
    // The save file the store loads one frame after start; no file when false.
    bool saveFile = true;
    PlayerStats saved{};
    bool runScreen = true;
    bool gateController = true;
    int sceneGateId = 0;
    bool backgrounds = true;
    bool banner = true;
    bool horn = true;
    bool spawnBox = true;
    bool gateTemplates = true;
    bool gateSpawnPoint = true;
    // Enemy templates for all eight kinds; replace to place real enemies.
    std::function<engine::Template(int kindId)> enemyTemplate = MarkerEnemy;
    // Last word on the spawner's fields before the scene starts.
    std::function<void(InfiniteSpawner&)> tune;
    // Anything else the test wants in the scene, built after the rest.
    std::function<void(engine::Scene&)> extra;
};

inline constexpr engine::Vec3 kSpawnCornerA{-3, 0, -12};
inline constexpr engine::Vec3 kSpawnCornerB{3, 0.5f, -9};
inline constexpr engine::Vec3 kGateSpot{0, 1, -6};

template <class Spawner = InfiniteSpawner>
class Arena {
  public:
    engine::Engine eng;
    engine::HeadlessDriver drv{eng};
    engine::Scene* scene = nullptr;
    Spawner* spawner = nullptr;
    PlayerData* store = nullptr;
    UIManager* ui = nullptr;
    GateController* gate = nullptr;
    engine::VisualEffect* gateEffect = nullptr;
    BackgroundManager* backgrounds = nullptr;
    WaveTransitionEffect* banner = nullptr;
    engine::FadeGroup* bannerLayer = nullptr;
    engine::Text* bannerText = nullptr;
    engine::AudioSource* horn = nullptr;
    engine::GameObject* gateSpot = nullptr;
    engine::GameObject* gateMenu = nullptr;
    engine::GameObject* resurrectMenu = nullptr;
    engine::GameObject* endGateMenu = nullptr;

    explicit Arena(ArenaOptions o = {}, uint64_t seed = 7) {
        eng.random().Seed(seed);
        if (o.saveFile) PlayerData::WriteRecord(eng.storage(), o.saved);
        scene = &eng.LoadSceneNow(o.sceneName, o.buildIndex, [&](engine::Scene& s) { Build(s, o); });
    }

    PlayerStats& stats() const { return store->playerStats; }

    std::vector<KindMarker*> Enemies() const { return scene->FindAll<KindMarker>(); }
    int EnemyCount() const { return static_cast<int>(scene->FindAllWithTag("Enemy").size()); }
    // The kinds present, by id.
    std::set<int> KindsPresent() const {
        std::set<int> kinds;
        for (KindMarker* m : Enemies()) kinds.insert(m->kindId);
        return kinds;
    }
    void KillAll() {
        for (engine::GameObject* o : scene->FindAllWithTag("Enemy")) scene->Destroy(o);
    }
    std::vector<engine::GameObject*> Gates() const { return scene->FindAllWithTag("Gate"); }
    int GatesRolled() const {
        const PlayerStats& s = stats();
        return s.commonGatesRolled + s.rareGatesRolled + s.legendaryGatesRolled + s.mythicGatesRolled;
    }
    // The background set showing (0 none, -1 more than one).
    int BackgroundShown() const {
        int shown = 0;
        for (int set = 1; set <= 5; ++set) {
            engine::GameObject* o = scene->FindByName("Background" + std::to_string(set), true);
            if (o && o->activeSelf()) shown = shown == 0 ? set : -1;
        }
        return shown;
    }
    // Frames until the condition holds (or -1 after maxSeconds).
    int FramesUntil(const std::function<bool()>& condition, float maxSeconds) {
        const int limit = static_cast<int>(maxSeconds * 60.0f + 0.5f);
        for (int frames = 0; frames <= limit; ++frames) {
            if (condition()) return frames;
            drv.Frame();
        }
        return -1;
    }

  private:
    void Build(engine::Scene& s, const ArenaOptions& o) {
        store = &s.CreateObject("PlayerData").AddComponent<PlayerData>();

        if (o.runScreen) {
            engine::GameObject& screen = s.CreateObject("RunScreen");
            ui = &screen.AddComponent<UIManager>();
            auto panel = [&](const char* name) {
                engine::GameObject& p = s.CreateObject(name, &screen);
                p.SetActive(false);
                return &p;
            };
            gateMenu = panel("GateMenu");
            resurrectMenu = panel("ResurrectMenu");
            endGateMenu = panel("EndGateMenu");
            ui->GateMenu = gateMenu;
            ui->ResurrectMenu = resurrectMenu;
            ui->ResurrectChoiceMenu = panel("ResurrectChoiceMenu");
            ui->EndGateMenu = endGateMenu;
        }

        if (o.gateController) {
            engine::GameObject& g = s.CreateObject("GateController");
            gateEffect = &g.AddComponent<engine::VisualEffect>();
            gateEffect->effect = "gate";
            gate = &g.AddComponent<GateController>();
            gate->vfx = gateEffect;
            gate->GateID = o.sceneGateId;
        }

        if (o.backgrounds) {
            engine::GameObject& b = s.CreateObject("Backgrounds");
            backgrounds = &b.AddComponent<BackgroundManager>();
            std::array<engine::Ref<engine::GameObject>*, 5> sets{&backgrounds->scene1, &backgrounds->scene2,
                                                                 &backgrounds->scene3, &backgrounds->scene4,
                                                                 &backgrounds->scene5};
            for (int i = 0; i < 5; ++i) *sets[i] = &s.CreateObject("Background" + std::to_string(i + 1), &b);
        }

        engine::GameObject& spawnerObject = s.CreateObject("Spawner");
        spawner = &spawnerObject.AddComponent<Spawner>();
        InfiniteSpawner& sp = *spawner;

        if (o.banner) {
            engine::GameObject& layer = s.CreateObject("WaveBanner");
            bannerLayer = &layer.AddComponent<engine::FadeGroup>();
            bannerLayer->alpha = 0;
            bannerText = &s.CreateObject("WaveText", &layer).AddComponent<engine::Text>();
            banner = &layer.AddComponent<WaveTransitionEffect>();
            banner->blackBackground = bannerLayer;
            banner->waveText = bannerText;
            sp.waveTransitionEffect = banner;
        }
        if (o.horn) {
            horn = &s.CreateObject("WaveHorn").AddComponent<engine::AudioSource>();
            sp.waveHorn = horn;
        }
        if (o.spawnBox) {
            engine::GameObject& a = s.CreateObject("SpawnPointA");
            a.transform.localPosition = kSpawnCornerA;
            engine::GameObject& b = s.CreateObject("SpawnPointB");
            b.transform.localPosition = kSpawnCornerB;
            sp.spawnPointA = &a;
            sp.spawnPointB = &b;
        }
        if (o.gateSpawnPoint) {
            gateSpot = &s.CreateObject("GateSpawnPoint");
            gateSpot->transform.localPosition = kGateSpot;
            gateSpot->transform.localRotation = engine::Quat::Euler(0, 90, 0);
            sp.gateSpawnPoint = gateSpot;
        }

        std::array<engine::Template*, EnemyKinds::kCount> enemies{
            &sp.zombieEnemy,     &sp.tankSoldierEnemy, &sp.goblinEnemy, &sp.werewolfEnemy,
            &sp.darkknightEnemy, &sp.snakeEnemy,       &sp.demonEnemy,  &sp.statueEnemy};
        for (int id = EnemyKinds::kFirstId; id <= EnemyKinds::kLastId; ++id)
            *enemies[id - 1] = o.enemyTemplate(id);

        if (o.gateTemplates) {
            sp.gateCommon = GateTemplate(GateRollId::Common);
            sp.gateRare = GateTemplate(GateRollId::Rare);
            sp.gateLegendary = GateTemplate(GateRollId::Legendary);
            sp.gateMythic = GateTemplate(GateRollId::Mythic);
        }

        if (o.tune) o.tune(sp);
        if (o.extra) o.extra(s);
    }
};

// The eight weights of a spawner, by kind id - 1.
inline std::array<int, EnemyKinds::kCount> Weights(const InfiniteSpawner& s) {
    return {s.zombieWeight,     s.tankSoldierWeight, s.goblinWeight, s.werewolfWeight,
            s.darkknightWeight, s.snakeWeight,       s.demonWeight,  s.statueWeight};
}

// The record's counters of each kind, by kind id - 1, as the save file names them.
struct KillFields {
    int kindId;
    const char* kills;
    const char* gateKills;
};
inline constexpr KillFields kKillFields[] = {
    {1, "zombieKills", "zombieGateKills"},   {2, "tankKills", "tankGateKills"},
    {3, "goblinKills", "goblinGateKills"},   {4, "wolfKills", "wolfGateKills"},
    {5, "dKnightKills", "dKnightGateKills"}, {6, "snakeKills", "snakeGateKills"},
    {7, "demonKills", "demonGateKills"},     {8, "statueKills", "statueGateKills"},
};
inline const KillFields& KillFieldsOf(int kindId) {
    return kKillFields[kindId - 1];
}

// Opens the spawner's wave tables to the tests.
template <class Spawner>
class TableProbe : public Spawner {
  public:
    using Spawner::SetCustomEnemyCount;
    using Spawner::SetWaveWeights;
};

}  // namespace waves_fixture
