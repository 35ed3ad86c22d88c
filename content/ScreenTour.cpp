#include "content/ScreenTour.h"

#include <cmath>
#include <sstream>

#include "content/PanelRules.h"
#include "content/Templates.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/SceneNames.h"
#include "game/effects/DamageFlash.h"
#include "game/frontend/ComfortSettings.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerSaveFile.h"
#include "game/runscreen/UIManager.h"
#include "game/waves/InfiniteSpawner.h"

namespace content {

using engine::Engine;
using engine::GameObject;

void RunFrames(Engine& e, float seconds) {
    int frames = static_cast<int>(std::lround(seconds * 60.0f));
    for (int i = 0; i < frames; ++i) e.Tick(1.0f / 60.0f);
}

namespace {

// A menu's fade takes a quarter of a second, and a screen that came up under the finger waits a
// little longer before it takes a press; a little more lets every panel settle.
constexpr float kSettle = 0.7f;

// "Panel/Child/Button": the first segment anywhere in the scene (hidden or not), the rest below it.
GameObject* Resolve(Engine& e, const std::string& path) {
    engine::Scene* s = e.activeScene();
    if (!s) return nullptr;
    std::stringstream ss(path);
    std::string seg;
    GameObject* o = nullptr;
    while (std::getline(ss, seg, '/')) {
        o = o ? o->transform.Find(seg) : s->FindByName(seg, true);
        if (!o) return nullptr;
    }
    return o;
}

std::string Load(Engine& e, std::string_view scene) {
    if (!e.LoadSceneNow(scene)) return "no scene " + std::string(scene);
    RunFrames(e, 0.1f);  // the save file is read a frame after the scene starts
    return {};
}

// Presses a button as a finger would: only one that is shown and can be used.
std::string Press(Engine& e, const std::string& path, float settle = kSettle) {
    GameObject* o = Resolve(e, path);
    if (!o) return "no " + path;
    auto* b = o->GetComponent<engine::Button>();
    if (!b) return path + " is no button";
    // A screen that came up under the finger takes presses only after its moment.
    if (o->activeInHierarchy() && !GuardReady(o)) RunFrames(e, InputGuard::kSeconds + 0.05f);
    if (!o->activeInHierarchy() || !b->IsInteractable()) return path + " cannot be pressed";
    b->Click();
    RunFrames(e, settle);
    return {};
}

UIManager* Run(Engine& e) {
    return e.activeScene() ? e.activeScene()->FindFirst<UIManager>() : nullptr;
}

// A player some way into the game: XP to spend, every kind met, some bought back, some killed in
// the gate just run, a few goals met.
void SeasonRecord() {
    PlayerData* pd = PlayerData::Instance();
    if (!pd) return;
    PlayerStats& st = pd->playerStats;
    st.PlayerXP = 2400;
    st.PlayerMaxHealth = 160;
    st.PlayerHealth = 124;
    st.PAtkDam = 6;
    st.zombieKills = 40;
    st.tankKills = 12;
    st.goblinKills = 25;
    st.wolfKills = 9;
    st.dKnightKills = 6;
    st.snakeKills = 2;
    st.zombieSummon = 2;
    st.tankSummon = 1;
    st.goblinSummon = 1;
    st.wolfSummon = 1;
    st.dKnightSummon = 1;
    st.zombieGateKills = 6;
    st.tankGateKills = 2;
    st.goblinGateKills = 3;
    st.dKnightGateKills = 1;
    st.commonGatesRolled = 2;
    st.commonGatesEntered = 1;
    st.isTutorialComplete = true;
}

// The three slots filled, so the summons stand on the field.
void PlaceSummons(Engine& e) {
    if (UIManager* ui = Run(e)) {
        ui->AdjustSummonValue(2);
        ui->AdjustSummon2Value(5);
        ui->AdjustSummon3Value(1);
    }
}

std::string StartScreen(Engine& e) {
    return Load(e, scenes::kStartScreen);
}

// The start screen of a player with a game saved.
std::string StartScreenWithSave(Engine& e) {
    PlayerStats saved;
    saved.InfiniteWaveCount = 12;
    if (!PlayerSaveFile::Write(e.storage(), saved).ok) return "no save file written";
    return Load(e, scenes::kStartScreen);
}

// The infinite scene a few seconds into a run, the summons in place and the first foes near.
std::string InfiniteRun(Engine& e) {
    if (std::string why = Load(e, scenes::kInfiniteScene); !why.empty()) return why;
    SeasonRecord();
    PlaceSummons(e);
    RunFrames(e, 3.5f);
    return {};
}

// A new player's first seconds: a fresh record, the first foes walking in.
std::string FirstRun(Engine& e) {
    if (std::string why = Load(e, scenes::kInfiniteScene); !why.empty()) return why;
    RunFrames(e, 3.5f);
    return {};
}

std::string Fall(Engine& e, float seenFor) {
    if (PlayerData* pd = PlayerData::Instance()) pd->playerStats.PlayerHealth = 0;
    RunFrames(e, seenFor);
    GameObject* d = Resolve(e, "InfiniteDeath");
    return d && d->activeInHierarchy() ? std::string() : std::string("no death screen");
}

std::string GateRun(Engine& e) {
    if (std::string why = Load(e, scenes::kCommonGate); !why.empty()) return why;
    SeasonRecord();
    PlaceSummons(e);
    RunFrames(e, 3.5f);
    return {};
}

std::vector<TourStop> MakeTour() {
    std::vector<TourStop> t;
    auto add = [&t](std::string name, std::string title, std::function<std::string(Engine&)> reach) {
        t.push_back({std::move(name), std::move(title), std::move(reach)});
    };
    auto press = [](const std::string& path) { return [path](Engine& e) { return Press(e, path); }; };
    using Step = std::function<std::string(Engine&)>;
    auto chain = [](const std::vector<Step>& steps) {
        return [steps](Engine& e) {
            for (const Step& s : steps)
                if (std::string why = s(e); !why.empty()) return why;
            return std::string();
        };
    };

    // ---- the start screen
    add("start-menu", "Start screen", StartScreen);
    add("start-play", "New game or continue", chain({StartScreenWithSave, press("MenuUI/Play")}));
    add("confirm-new-game", "Asked before a new game wipes the saved one",
        chain({StartScreenWithSave, press("MenuUI/Play"), press("StartUI/NewGame")}));
    add("confirm-quit", "Asked before quitting", chain({StartScreen, press("MenuUI/Quit")}));
    for (int slide = 1; slide <= 5; ++slide) {
        Step open = press("MenuUI/Tutorial");
        Step next = [slide](Engine& e) {
            for (int i = 1; i < slide; ++i)
                if (std::string why = Press(e, "TutorialPanel/Next", 0.25f); !why.empty()) return why;
            return std::string();
        };
        add("tutorial-" + std::to_string(slide), "Tutorial, slide " + std::to_string(slide),
            chain({StartScreen, open, next}));
    }
    add("credits", "Credits", chain({StartScreen, press("MenuUI/Credits")}));
    add("start-settings", "Settings from the start screen", chain({StartScreen, press("MenuUI/Settings")}));

    // A phone with a status bar and camera cut-out along the top (44 dp) and a gesture bar along
    // the bottom (16 dp): what hangs from the top edge and stands on the bottom edge moves clear.
    Step phoneBands = [](Engine& e) {
        const float dp = e.screenSize.x / 360.0f;
        e.safeArea = {44 * dp, 16 * dp};
        return std::string();
    };
    add("start-safe-area", "Start screen clear of a status bar, a camera cut-out and a gesture bar",
        chain({phoneBands, StartScreen}));

    // ---- the run screen
    add("run", "A run in the infinite mode", InfiniteRun);
    add("shop", "Upgrade shop", chain({InfiniteRun, press("DefaultMenu/Shop")}));
    add("summons", "Summon slots", chain({InfiniteRun, press("DefaultMenu/Summons")}));
    add("summon-slot", "Choosing who stands in slot 1",
        chain({InfiniteRun, press("DefaultMenu/Summons"), press("SummonMenu/Slot1")}));
    add("bestiary", "Bestiary", chain({InfiniteRun, press("DefaultMenu/Bestiary")}));
    add("goals", "Goals", chain({InfiniteRun, press("DefaultMenu/Goals")}));
    add("style", "Style", chain({InfiniteRun, press("DefaultMenu/Style")}));
    add("style-backgrounds", "Choosing the scenery",
        chain({InfiniteRun, press("DefaultMenu/Style"), press("CosmeticMenu/Backgrounds")}));
    add("style-gate", "Choosing the gate's glow",
        chain({InfiniteRun, press("DefaultMenu/Style"), press("CosmeticMenu/GateColour")}));
    add("run-safe-area", "A run clear of a status bar, a camera cut-out and a gesture bar",
        chain({phoneBands, InfiniteRun}));
    add("settings", "Settings from the run", chain({InfiniteRun, press("DefaultMenu/SettingsButton")}));
    // A hit landing on the hero, as most players see it and with less flashing asked for.
    auto hit = [](bool reduced) {
        return [reduced](Engine& e) {
            comfort::SetReduceFlashing(e, reduced);
            RunFrames(e, 0.05f);  // the setting reaches the flash
            DamageFlash* flash = e.activeScene() ? e.activeScene()->FindFirst<DamageFlash>() : nullptr;
            if (!flash) return std::string("no damage flash");
            flash->Flash();
            RunFrames(e, 0.05f);
            return std::string();
        };
    };
    add("hit", "A hit on the hero: the world flashes red, the HUD does not",
        chain({InfiniteRun, hit(false)}));
    add("hit-reduced-flashing", "A hit with Reduce flashing on", chain({InfiniteRun, hit(true)}));
    add("colour-blind-bars", "Colour-blind friendly bars: health bars by light and outline",
        chain({[](Engine& e) {
                   comfort::SetColourBlindBars(e, true);
                   return std::string();
               },
               InfiniteRun}));
    add("goals-colour-blind-bars", "Goals with colour-blind friendly bars",
        chain({[](Engine& e) {
                   comfort::SetColourBlindBars(e, true);
                   return std::string();
               },
               InfiniteRun, press("DefaultMenu/Goals")}));
    add("difficulty", "Difficulty", chain({InfiniteRun, press("DefaultMenu/DifficultyButton")}));
    add("pause", "Paused", chain({InfiniteRun, press("HUD/PauseButton")}));
    add("confirm-leave", "Asked before leaving the run",
        chain({InfiniteRun, press("DefaultMenu/MenuButton")}));
    add("confirm-leave-paused", "Asked before leaving the run from the pause menu",
        chain({InfiniteRun, press("HUD/PauseButton"), press("PauseMenu/MainMenu")}));
    add("pause-difficulty", "Difficulty from the pause menu",
        chain({InfiniteRun, press("HUD/PauseButton"), press("PauseMenu/Difficulty")}));
    add("death", "The hero has fallen", chain({InfiniteRun, [](Engine& e) { return Fall(e, 1.0f); }}));
    add("death-guard", "The hero has just fallen: Rise again waits a moment",
        chain({InfiniteRun, [](Engine& e) { return Fall(e, 0.1f); }}));
    add("first-wave", "A new player's first wave: the strike hint and the attack box", FirstRun);
    add("first-death", "A new player falls: the tutorial is offered",
        chain({FirstRun, [](Engine& e) { return Fall(e, 1.0f); }}));
    add("first-death-how-to-play", "The tutorial from the death screen",
        chain({FirstRun, [](Engine& e) { return Fall(e, 1.0f); }, press("InfiniteDeath/HowToPlay")}));
    add("shop-low-health", "Health low behind the shop: the health text pulses",
        chain({InfiniteRun, press("DefaultMenu/Shop"), [](Engine& e) {
                   if (PlayerData* pd = PlayerData::Instance()) pd->playerStats.PlayerHealth = 20;
                   RunFrames(e, 0.1f);
                   return std::string();
               }}));
    Step gateMenu = [](Engine& e) {
        UIManager* ui = Run(e);
        if (!ui) return std::string("no run screen");
        // A legendary gate (the longest name) stands where the spawner places the one the tenth
        // wave rolls, and stays until the eleventh.
        GameObject* spot = Resolve(e, "GateSpawnPoint");
        if (!spot) return std::string("no gate spot");
        e.activeScene()->Instantiate(GateTemplate(3), spot->transform.position(), spot->transform.rotation());
        if (auto* spawner = e.activeScene()->FindFirst<InfiniteSpawner>()) spawner->waveCounter = 10;
        ui->GateMenuOn();
        RunFrames(e, kSettle);
        return std::string();
    };
    add("gate-menu", "A gate has opened", chain({InfiniteRun, gateMenu}));
    add("first-gate-menu", "The first gate of a game explains itself", chain({FirstRun, gateMenu}));
    add("gate-menu-beside-goals", "A gate opens while the goals are open: the offer waits beside them",
        chain({InfiniteRun, press("DefaultMenu/Goals"), gateMenu}));
    add("gate-offer-later", "The gate offer folded away for now",
        chain({InfiniteRun, gateMenu, press("GateMenu/GateButton/Later")}));

    // ---- a gate run and its end
    add("gate-run", "A gate run", GateRun);
    Step gateEnd = [](Engine& e) {
        UIManager* ui = Run(e);
        if (!ui) return std::string("no run screen");
        // The gate's kills, counted afresh when the gate run began.
        if (PlayerData* pd = PlayerData::Instance()) {
            pd->playerStats.zombieGateKills = 6;
            pd->playerStats.tankGateKills = 2;
            pd->playerStats.goblinGateKills = 3;
            pd->playerStats.dKnightGateKills = 1;
        }
        ui->ResurrectMenuOn();
        if (GameObject* end = ui->EndGateMenu.get()) end->SetActive(true);
        RunFrames(e, kSettle);
        return std::string();
    };
    add("gate-cleared", "Gate cleared: bring a foe back?", chain({GateRun, gateEnd}));
    add("resurrection", "Buying back fallen foes", chain({GateRun, gateEnd, press("ResurrectMenu/Choose")}));
    add("confirm-resurrect", "Asked before buying a foe back",
        chain(
            {GateRun, gateEnd, press("ResurrectMenu/Choose"), press("ResurrectChoiceMenu/ResurrectZombie")}));

    // ---- the practice ground
    add("practice", "Practice ground",
        chain({StartScreen, press("MenuUI/Play"), press("StartUI/Practice"), [](Engine& e) {
                   RunFrames(e, 3.0f);
                   return std::string();
               }}));
    add("practice-wave-cleared", "Practice ground: wave cleared",
        chain({StartScreen, press("MenuUI/Play"), press("StartUI/Practice"), [](Engine& e) {
                   RunFrames(e, 0.5f);
                   UIManager* ui = Run(e);
                   if (!ui) return std::string("no run screen");
                   ui->EndOfWaveMenuOn();
                   RunFrames(e, kSettle);
                   return std::string();
               }}));
    return t;
}

}  // namespace

const std::vector<TourStop>& ScreenTour() {
    static const std::vector<TourStop> tour = MakeTour();
    return tour;
}

}  // namespace content
