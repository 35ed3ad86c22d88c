// A run screen for tests: a profile store, the run screen on a canvas with every panel, label,
// button and slider it drives, a wave spawner that keeps still (no waves of its own), a gate
// controller with its effect, and the three summon slots with their hit boxes.
//
//   summon slots stand at x = -3, 0, 3; their hit boxes (2 x 2 x 2) at x = 10, 20, 30.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/ui.h"
#include "game/effects/ButtonShaker.h"
#include "game/effects/FloatingText.h"
#include "game/enemies/BaseEnemy.h"
#include "game/gates/GateController.h"
#include "game/profile/GameManager.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"
#include "game/summons/SummonDamage.h"
#include "game/summons/Summoner.h"
#include "game/waves/EnemySpawner.h"
#include "game/waves/InfiniteSpawner.h"

namespace runscreen_fixture {

// A wave spawner that finds its partners and counts kills but runs no waves, so the tests decide
// the wave number.
class StillSpawner : public InfiniteSpawner {
  public:
    // Stands in for the base class's start and does not call it, so finding the partners is the
    // only start-up work done here.
    void OnStart() override { FindPartners(); }
};

// A scripted spawner that only carries the flags the run screen sets.
class StillScriptedSpawner : public EnemySpawner {
  public:
    // Both overrides are empty, so neither the start nor the frame work of EnemySpawner runs, and
    // the flags keep what a test or the run screen last wrote.
    void OnStart() override {}
    void OnFrame() override {}
};

// What Build puts in the scene. Tests name only the fields they change, and such designated
// initialisers must follow the order of declaration here, so moving a field can break callers.
struct Options {
    std::string sceneName = "InfiniteScene";
    int buildIndex = 1;
    // Reaches the top-level panels only. The nested ones are built without a fade group in any
    // case, and the bestiary rows always with one.
    bool fadeGroups = true;  // panels carry fade groups
    // When a part is switched off, its pointers in RunScreen stay null; a test that does so must
    // not touch them.
    bool spawner = true;
    bool gate = true;
    bool summons = true;
    bool scripted = false;  // a scripted spawner and a GameManager
    bool boostText = true;
    // The top of the gate slider's range of 1 to 4.
    int gateId = 4;
    int bestiaryRows = 7;
    int highscorePreference = -1;  // -1: no stored "Highscore"
    bool isInfinite = true;
    std::function<void(engine::Scene&)> extra = {};  // more objects for one test
};

// Pointers to what Build made. They own nothing: the objects belong to the scene, so a RunScreen
// is usable only while the engine lives and that scene stays loaded. Pointers to parts that the
// options left out are null.
struct RunScreen {
    engine::Scene* scene = nullptr;
    PlayerData* store = nullptr;
    UIManager* ui = nullptr;
    engine::GameObject* canvas = nullptr;
    InfiniteSpawner* spawner = nullptr;
    EnemySpawner* scripted = nullptr;
    GameManager* gameManager = nullptr;
    GateController* gate = nullptr;
    engine::VisualEffect* gateVfx = nullptr;
    Summoner* summoner = nullptr;
    // Indexed by slot from 0, so slot 1's hit box is boxes[0]; `points` follows the same order.
    std::array<SummonDamage*, 3> boxes{};
    std::array<engine::GameObject*, 3> points{};
    engine::GameObject* attackBox = nullptr;

    // Hands out the live record and not a copy, so a test changes the game's state by assigning to
    // it.
    PlayerStats& stats() const { return store->playerStats; }
    // The reference must be set and its object alive, since it is dereferenced without a check;
    // FadeOf asks the same.
    engine::GameObject& Panel(const engine::Ref<engine::GameObject>& ref) const { return *ref.get(); }
    engine::FadeGroup* FadeOf(const engine::Ref<engine::GameObject>& ref) const {
        return ref.get()->GetComponent<engine::FadeGroup>();
    }
    // Takes a name as Build gives it, such as "+AtkDam" or "Heal", and looks it up under the
    // upgrades panel.
    engine::GameObject* ShopButton(std::string_view name) const {
        return ui->UpgradesMenuUI->transform.Find(name);
    }
    // Objects made from the boost text template so far.
    int BoostTexts() const {
        // Counted by name, so the text must match the one BoostTextTemplate gives. Destroyed
        // objects are skipped because they can still be in the scene's list until the frame ends.
        int n = 0;
        for (auto& o : scene->objects())
            if (o->name == "BoostText" && !o->IsDestroyed()) ++n;
        return n;
    }
};

// Names of the passive slot models by kind id, as the summoner's templates build them.
inline std::string ModelName(int id) {
    // Kind 3 gives "SlotModel3". A test can tell from this name which kind a slot is showing.
    return "SlotModel" + std::to_string(id);
}

// The models differ in name alone; each is a bare object with a renderer.
inline engine::Template ModelTemplate(int id) {
    return engine::Template(ModelName(id),
                            [](engine::GameObject& root) { root.AddComponent<engine::MeshRenderer>(); });
}

// The name is what RunScreen::BoostTexts counts, so the two have to change together.
inline engine::Template BoostTextTemplate() {
    return engine::Template("BoostText", [](engine::GameObject& root) {
        root.AddComponent<engine::RectTransform>();
        root.AddComponent<engine::Text>().text = "+";
        root.AddComponent<FloatingText>();
    });
}

namespace detail {

// Makes a panel under `parent`, owned by the scene. The components go on first and the shown state
// is set last, so a hidden panel is complete before it is switched off.
inline engine::GameObject& PanelObject(engine::Scene& s, engine::GameObject& parent, std::string name,
                                       bool shown, bool fade) {
    engine::GameObject& o = s.CreateObject(std::move(name), &parent);
    o.AddComponent<engine::RectTransform>();
    if (fade) o.AddComponent<engine::FadeGroup>();
    o.SetActive(shown);
    return o;
}

// Returns the text component and not its object, ready to assign to a label reference. The HUD
// tests also use it to make replacement labels.
inline engine::Text* Label(engine::Scene& s, engine::GameObject& parent, std::string name) {
    engine::GameObject& o = s.CreateObject(std::move(name), &parent);
    o.AddComponent<engine::RectTransform>();
    return &o.AddComponent<engine::Text>();
}

// Attaches no listeners, so whatever a click does was bound by the code under test or by the test
// itself.
inline engine::Button* ButtonObject(engine::Scene& s, engine::GameObject& parent, std::string name,
                                    bool shown) {
    engine::GameObject& o = s.CreateObject(std::move(name), &parent);
    o.AddComponent<engine::RectTransform>();
    engine::Button* b = &o.AddComponent<engine::Button>();
    o.SetActive(shown);
    return b;
}

inline engine::Slider* SliderObject(engine::Scene& s, engine::GameObject& parent, std::string name) {
    engine::GameObject& o = s.CreateObject(std::move(name), &parent);
    o.AddComponent<engine::RectTransform>();
    return &o.AddComponent<engine::Slider>();
}

}  // namespace detail

// Builds the scene in `eng` and starts it. Every panel starts as a fresh run shows it: the default
// menu up, every other menu and the resurrect buttons hidden.
inline RunScreen Build(engine::Engine& eng, const Options& opt = {}) {
    using detail::ButtonObject;
    using detail::Label;
    using detail::PanelObject;
    using detail::SliderObject;
    // Preferences have to be in the engine before the scene loads, because start-up reads the
    // highscore. A negative value leaves the engine's own preferences in place.
    if (opt.highscorePreference >= 0) {
        auto prefs = std::make_unique<engine::MemoryPreferences>();
        prefs->values["Highscore"] = opt.highscorePreference;
        eng.SetPreferences(std::move(prefs));
    }
    RunScreen r;
    // The builder captures `r` and `opt` by reference and fills `r` as it goes, which works
    // because the scene is loaded within this call.
    engine::Scene& scene = eng.LoadSceneNow(opt.sceneName, opt.buildIndex, [&](engine::Scene& s) {
        r.store = &s.CreateObject("PlayerData").AddComponent<PlayerData>();
        // Set while building, so that start-up already finds the mode when it picks which wave
        // label to show.
        r.store->playerStats.IsInfinite = opt.isInfinite;

        engine::GameObject& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::RectTransform>();
        r.canvas = &canvas;
        // The run screen sits on the canvas itself, not on one of the panels, so hiding a panel
        // never switches it off.
        UIManager& ui = canvas.AddComponent<UIManager>();
        r.ui = &ui;
        const bool fade = opt.fadeGroups;

        ui.playerHealthDisplay = Label(s, canvas, "Health");
        ui.xpDisplay = Label(s, canvas, "XP");
        ui.waveDisplay = Label(s, canvas, "Wave");
        ui.waveGateDisplay = Label(s, canvas, "GateWave");
        ui.NextWaveStart = Label(s, canvas, "NextWave");
        ui.InfiniteHighscoreUI = Label(s, canvas, "Highscore");

        ui.DefultMenuUI = &PanelObject(s, canvas, "DefaultMenu", true, fade);
        // Kept in a local because the shop's buttons and cost labels become its children.
        engine::GameObject& shop = PanelObject(s, canvas, "UpgradesMenu", false, fade);
        ui.UpgradesMenuUI = &shop;
        // These names are what RunScreen::ShopButton looks up. Each button also gets a shaker, so
        // the shop has one to use whichever button is pressed.
        for (const char* name : {"+AtkDam", "+AtkRange", "+MaxHealth", "Heal"})
            ButtonObject(s, shop, name, true)->gameObject().AddComponent<ButtonShaker>();
        ui.DamageUpgradeCostUI = Label(s, shop, "DamageCost");
        ui.RangeCostUI = Label(s, shop, "RangeCost");
        ui.HealAmount = Label(s, shop, "HealAmount");
        ui.DamageUpgradeCostUI->transform().localPosition = {100, -50, 0};

        ui.EndOfWaveMenuUI = &PanelObject(s, canvas, "EndOfWaveMenu", true, fade);  // hidden by start-up
        ui.SummonMenuUI = &PanelObject(s, canvas, "SummonMenu", false, fade);
        ui.InfiniteDeathUI = &PanelObject(s, canvas, "DeathScreen", false, fade);
        // The carriers are active themselves but lie under the hidden summon menu. Their
        // activeSelf() is therefore true from the start and does not tell whether they can be
        // seen.
        ui.Slider1Carrier = &PanelObject(s, *ui.SummonMenuUI, "Slider1Carrier", true, false);
        ui.Slider2Carrier = &PanelObject(s, *ui.SummonMenuUI, "Slider2Carrier", true, false);
        ui.Slider3Carrier = &PanelObject(s, *ui.SummonMenuUI, "Slider3Carrier", true, false);
        ui.SummonBanner = &PanelObject(s, *ui.SummonMenuUI, "SummonBanner", false, false);
        ui.GateMenu = &PanelObject(s, canvas, "GateMenu", false, fade);
        // Within the gate menu the button starts shown and the options hidden, so opening the menu
        // first presents the button.
        ui.GateOptions = &PanelObject(s, *ui.GateMenu, "GateOptions", false, false);
        ui.GateButton = &PanelObject(s, *ui.GateMenu, "GateButton", true, false);
        ui.CosmeticMenu = &PanelObject(s, canvas, "CosmeticMenu", false, fade);
        ui.GateCosmeticMenu = &PanelObject(s, *ui.CosmeticMenu, "GateCosmetics", false, false);
        ui.BackgroundSelect = &PanelObject(s, *ui.CosmeticMenu, "BackgroundSelect", false, false);
        ui.DifficultyMenu = &PanelObject(s, canvas, "DifficultyMenu", false, fade);
        ui.EndGateMenu = &PanelObject(s, canvas, "EndGateMenu", false, fade);
        ui.WaveEndMenu = &PanelObject(s, canvas, "WaveEndMenu", false, fade);
        ui.ResurrectMenu = &PanelObject(s, canvas, "ResurrectMenu", false, fade);
        ui.ResurrectChoiceMenu = &PanelObject(s, canvas, "ResurrectChoiceMenu", false, fade);
        ui.PauseMenu = &PanelObject(s, canvas, "PauseMenu", false, fade);
        ui.bestiaryPanel = &PanelObject(s, canvas, "Bestiary", false, fade);

        // Pause and resume start as opposites, matching a game that is running.
        ui.pauseButton = ButtonObject(s, canvas, "PauseButton", true);
        ui.resumeButton = ButtonObject(s, canvas, "ResumeButton", false);
        ui.DifficultyButton = ButtonObject(s, canvas, "DifficultyButton", true);

        // The resurrect buttons are hidden one by one besides lying in a hidden menu, so opening
        // the menu alone reveals none of them.
        engine::GameObject& choice = *ui.ResurrectChoiceMenu;
        ui.zombieButton = ButtonObject(s, choice, "ResurrectZombie", false);
        ui.tankButton = ButtonObject(s, choice, "ResurrectTank", false);
        ui.goblinButton = ButtonObject(s, choice, "ResurrectGoblin", false);
        ui.wolfButton = ButtonObject(s, choice, "ResurrectWolf", false);
        ui.dKnightButton = ButtonObject(s, choice, "ResurrectKnight", false);
        ui.snakeButton = ButtonObject(s, choice, "ResurrectSnake", false);
        ui.demonButton = ButtonObject(s, choice, "ResurrectDemon", false);
        ui.statueButton = ButtonObject(s, choice, "ResurrectStatue", false);

        // The three slot choosers, each with its nine kind buttons and its slider.
        engine::GameObject* carriers[3] = {ui.Slider1Carrier.get(), ui.Slider2Carrier.get(),
                                           ui.Slider3Carrier.get()};
        // Addresses of the run screen's references, so that one loop can fill all 27. The columns
        // must keep the order of kindNames below; this is not the order of the kind ids, in which
        // empty is 0 and zombie is 1.
        engine::Ref<engine::Button>* kindButtons[3][9] = {
            {&ui.tankSummon1Button, &ui.zombieSummon1Button, &ui.dKnightSummon1Button,
             &ui.goblinSummon1Button, &ui.snakeSummon1Button, &ui.wolfSummon1Button, &ui.emptySummon1Button,
             &ui.demonSummon1Button, &ui.statueSummon1Button},
            {&ui.tankSummon2Button, &ui.zombieSummon2Button, &ui.dKnightSummon2Button,
             &ui.goblinSummon2Button, &ui.snakeSummon2Button, &ui.wolfSummon2Button, &ui.emptySummon2Button,
             &ui.demonSummon2Button, &ui.statueSummon2Button},
            {&ui.tankSummon3Button, &ui.zombieSummon3Button, &ui.dKnightSummon3Button,
             &ui.goblinSummon3Button, &ui.snakeSummon3Button, &ui.wolfSummon3Button, &ui.emptySummon3Button,
             &ui.demonSummon3Button, &ui.statueSummon3Button},
        };
        const char* kindNames[9] = {"Tank", "Zombie", "Knight", "Goblin", "Snake",
                                    "Wolf", "Empty",  "Demon",  "Statue"};
        // Names join kind and slot counted from 1: slot 0 with k = 0 gives "Tank1", slot 2 with k
        // = 8 gives "Statue3". The buttons start hidden although their carriers are active, so
        // showing one is left to the run screen.
        for (int slot = 0; slot < 3; ++slot)
            for (int k = 0; k < 9; ++k)
                *kindButtons[slot][k] =
                    ButtonObject(s, *carriers[slot], kindNames[k] + std::to_string(slot + 1), false);
        ui.summon1Slider = SliderObject(s, *carriers[0], "Slot1Slider");
        ui.summon2Slider = SliderObject(s, *carriers[1], "Slot2Slider");
        ui.summon3Slider = SliderObject(s, *carriers[2], "Slot3Slider");
        ui.summon1DMG = Label(s, *ui.SummonMenuUI, "Slot1Damage");
        ui.summon2DMG = Label(s, *ui.SummonMenuUI, "Slot2Damage");
        ui.summon3DMG = Label(s, *ui.SummonMenuUI, "Slot3Damage");
        ui.summon1Name = Label(s, *ui.SummonMenuUI, "Slot1Name");
        ui.summon2Name = Label(s, *ui.SummonMenuUI, "Slot2Name");
        ui.summon3Name = Label(s, *ui.SummonMenuUI, "Slot3Name");

        // Lies under two hidden panels, yet start-up must still set its range and value. The
        // start-up test finds it by this name.
        ui.gateSlider = SliderObject(s, *ui.GateCosmeticMenu, "GateSlider");

        // Each row carries its own text and fade group on a single object, and the entry holds
        // references to them. With 7 rows the names run from "Row0" to "Row6"; with 0 the list
        // stays empty.
        for (int i = 0; i < opt.bestiaryRows; ++i) {
            engine::GameObject& row =
                PanelObject(s, *ui.bestiaryPanel, "Row" + std::to_string(i), true, true);
            BestiaryEntry entry;
            entry.rootObject = &row;
            entry.enemyText = &row.AddComponent<engine::Text>();
            entry.canvasGroup = row.GetComponent<engine::FadeGroup>();
            ui.bestiaryEntries.push_back(entry);
        }

        // When left out, the run screen keeps its default template, which lets a test cover a
        // missing prefab.
        if (opt.boostText) ui.boostTextPrefab = BoostTextTemplate();
        ui.canvasTransform = &canvas;

        // The attack box in front of the player, as a scene authors it.
        engine::GameObject& box = s.CreateObject("AttackBox");
        box.AddComponent<engine::Collider>();
        // Authored values that start-up is expected to overwrite with the range in the player's
        // record.
        box.transform.localScale = {3, 1, 1};
        box.transform.localPosition = {-2, 0, 0};
        ui.hitbox = &box;
        r.attackBox = &box;

        // The object is added while building, so the run screen can find it when the scene starts.
        if (opt.spawner) r.spawner = &s.CreateObject("Spawner").AddComponent<StillSpawner>();
        // The two come as a pair: the spawner carries the wave flags and the GameManager the
        // number of the current wave.
        if (opt.scripted) {
            r.gameManager = &s.CreateObject("GameManager").AddComponent<GameManager>();
            r.scripted = &s.CreateObject("ScriptedSpawner").AddComponent<StillScriptedSpawner>();
        }

        if (opt.gate) {
            engine::GameObject& g = s.CreateObject("GateController");
            // The effect sits on the controller's own object and is also handed over as a
            // reference; `r` keeps it so that tests can read the colour it was given.
            r.gateVfx = &g.AddComponent<engine::VisualEffect>();
            r.gate = &g.AddComponent<GateController>();
            r.gate->vfx = r.gateVfx;
            // Given before the scene starts, since the gate slider takes its first value from it.
            r.gate->GateID = opt.gateId;
        }

        if (opt.summons) {
            engine::GameObject& so = s.CreateObject("Summoner");
            Summoner& summoner = so.AddComponent<Summoner>();
            r.summoner = &summoner;
            // Pointers to members, listed by kind id, so the position in the list is the id: 1 is
            // the zombie, 4 the werewolf, 8 the statue. Reordering the list would give kinds each
            // other's models.
            engine::Template Summoner::*models[9] = {
                &Summoner::emptyEnemy,  &Summoner::zombieEnemy,   &Summoner::tankSoldierEnemy,
                &Summoner::goblinEnemy, &Summoner::werewolfEnemy, &Summoner::darkknightEnemy,
                &Summoner::snakeEnemy,  &Summoner::demonEnemy,    &Summoner::statueEnemy};
            for (int id = 0; id < 9; ++id) summoner.*models[id] = ModelTemplate(id);
            engine::Ref<engine::GameObject> Summoner::*points[3] = {
                &Summoner::Summon1Point, &Summoner::Summon2Point, &Summoner::Summon3Point};
            engine::Ref<engine::GameObject> Summoner::*boxes[3] = {
                &Summoner::Summon1Hitbox, &Summoner::Summon2Hitbox, &Summoner::Summon3Hitbox};
            // Fills the slots in step, so index i means the same slot in the summoner's members
            // and in `r`, while the object names count from 1.
            for (int i = 0; i < 3; ++i) {
                engine::GameObject& point = s.CreateObject("SummonPoint" + std::to_string(i + 1));
                point.transform.localPosition = {-3.0f + 3.0f * i, 0, 1};
                // Turns of 0, 90 and 180 degrees differ from slot to slot, so a model that took
                // its rotation from the wrong slot can be noticed.
                point.transform.localRotation = engine::Quat::Euler(0, 90.0f * i, 0);
                summoner.*points[i] = &point;
                r.points[i] = &point;
                engine::GameObject& hb = s.CreateObject("SummonHitbox" + std::to_string(i + 1));
                // The centres are 10 apart and the boxes 2 wide, so slot 1 covers 9 to 11 and slot
                // 2 covers 19 to 21. The gap of 8 lets a test put an enemy in one box without
                // touching its neighbour.
                hb.transform.localPosition = {10.0f * (i + 1), 0, 0};
                hb.AddComponent<engine::Collider>().size = {2, 2, 2};
                r.boxes[i] = &hb.AddComponent<SummonDamage>();
                summoner.*boxes[i] = &hb;
            }
        }
        // Runs last, so a test's own additions can look up anything built above, yet still before
        // the scene starts, so start-up sees them too.
        if (opt.extra) opt.extra(s);
    });
    // Set once loading has returned, so code passed as `extra` must use the scene it is given and
    // not `r.scene`.
    r.scene = &scene;
    return r;
}

// An enemy standing still (no body of its own moves it) with a volume; the test places it. Its
// health is set high so several strikes land before it dies.
inline BaseEnemy& PlaceEnemy(engine::Scene& s, engine::Vec3 at, int health = 1000, int kindId = 1) {
    engine::GameObject& o = s.CreateObject("Enemy");
    o.tag = "Enemy";
    // The enemy has no parent, so this local position is also its place in the world.
    o.transform.localPosition = at;
    o.AddComponent<engine::Collider>();
    o.AddComponent<engine::Body>();  // contacts need a body on one side; rigidBody stays unset
    BaseEnemy& e = o.AddComponent<BaseEnemy>();
    e.EHealth = health;
    // Decides which kill counter goes up when the enemy dies; kind 1 counts as a zombie and kind 4
    // as a wolf.
    e.ThisID = kindId;
    // The scene owns the enemy, so the reference must not be used once the enemy has been
    // destroyed.
    return e;
}

}  // namespace runscreen_fixture
