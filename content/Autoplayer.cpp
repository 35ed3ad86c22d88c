#include "content/Autoplayer.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "content/PanelRules.h"
#include "engine/math.h"
#include "engine/ui.h"
#include "game/SceneNames.h"
#include "game/combat/PlayerController.h"
#include "game/enemies/BaseEnemy.h"
#include "game/objectives/ObjectiveManager.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"
#include "game/waves/InfiniteSpawner.h"

namespace content {

using engine::FrameInput;
using engine::GameObject;

namespace {

struct Kind {
    int id;
    const char* button;  // the slot chooser's button prefix and the resurrect button's suffix
    const char* resurrect;
    int price;
    int strength;  // summon base damage: who hits hardest
};
// Strongest first.
constexpr std::array<Kind, 8> kKinds{{{8, "Statue", "Statue", 4000, 30},
                                      {7, "Demon", "Demon", 2000, 20},
                                      {6, "Snake", "Snake", 600, 10},
                                      {4, "Wolf", "Wolf", 66, 5},
                                      {5, "Knight", "Dark Knight", 84, 5},
                                      {2, "Tank", "Tank", 60, 4},
                                      {1, "Zombie", "Zombie", 30, 2},
                                      {3, "Goblin", "Goblin", 30, 2}}};

// Whether the object a reference names is alive and shown (the reference is read once).
bool IsShown(const engine::Ref<GameObject>& ref) {
    const GameObject* o = ref.get();
    return o && o->activeInHierarchy();
}

bool IsDescendantOrSelf(const GameObject* o, const GameObject* ancestor) {
    for (const GameObject* p = o; p; p = p->transform.parent())
        if (p == ancestor) return true;
    return false;
}

}  // namespace

Autoplayer::Autoplayer(engine::Engine& engine, AutoplayerOptions options)
    : engine_(engine), options_(std::move(options)) {}

void Autoplayer::Say(const std::string& line) const {
    if (options_.progress) options_.progress(line);
}

namespace {
// Whether the object still stands where the path names it: its name and its parents' names, from
// the last segment up to the first (the first names an object found anywhere in the scene).
bool StandsAt(const GameObject* o, std::string_view path) {
    for (;;) {
        // The last segment is the name when the path ends with it, a slash or nothing comes before
        // it, and the name holds no slash (a segment never does). Asked after every frame, so the
        // path is not searched for its last slash.
        if (!o) return false;
        const std::string_view name = o->name;
        if (!path.ends_with(name) || name.find('/') != std::string_view::npos) return false;
        path.remove_suffix(name.size());
        if (path.empty()) return true;
        if (path.back() != '/') return false;
        path.remove_suffix(1);
        o = o->transform.parent();
    }
}
}  // namespace

GameObject* Autoplayer::Resolve(std::string_view path, engine::Ref<GameObject>& known) const {
    engine::Scene* s = engine_.activeScene();
    if (!s) return nullptr;
    // The object found for the path last time, while it lives and stands there: objects join a
    // scene at its end, so the first of a name stays the first until it goes.
    if (GameObject* o = known.get(); o && StandsAt(o, path)) return o;
    GameObject* o = Find(*s, path);
    if (o) known = o;
    return o;
}

GameObject* Autoplayer::Find(engine::Scene& scene, std::string_view path) const {
    engine::Scene* s = &scene;
    // The names between the slashes, read in place.
    GameObject* o = nullptr;
    for (size_t from = 0; from < path.size();) {
        const size_t slash = path.find('/', from);
        const std::string_view seg =
            path.substr(from, (slash == std::string_view::npos ? path.size() : slash) - from);
        o = o ? o->transform.Find(seg) : s->FindByName(seg, true);
        if (!o) return nullptr;
        if (slash == std::string_view::npos) break;
        from = slash + 1;
    }
    return o;
}

bool Autoplayer::Shown(std::string_view path, engine::Ref<GameObject>& known) const {
    GameObject* o = Resolve(path, known);
    return o && o->activeInHierarchy();
}

// In line: asked after every frame with a name known here, which is then compared in place.
inline bool Autoplayer::ShownNamed(std::string_view name, engine::Ref<GameObject>& known) const {
    GameObject* o = known.get();
    if (!o || o->name != name) o = Resolve(name, known);
    return o && o->activeInHierarchy();
}

FrameInput Autoplayer::TapObject(GameObject* o, bool* ok) {
    *ok = false;
    engine::Scene* s = engine_.activeScene();
    if (!o || !s || !o->activeInHierarchy()) return {};
    auto* sel = o->GetComponent<engine::Selectable>();
    if (sel && !sel->IsInteractable()) return {};
    auto* rt = o->GetComponent<engine::RectTransform>();
    engine::Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!rt || !canvas) return {};
    auto r = rt->RectInCanvas();
    engine::Vec2 centre{(r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f};
    engine::Vec2 screen = canvas->CanvasToScreen(centre, engine_.screenSize);
    // A real finger lands on whatever is on top: only tap what can be seen and reached.
    GameObject* hit = engine::ui::HitTest(*s, screen, engine_.screenSize);
    if (!hit || !IsDescendantOrSelf(hit, o)) return {};
    FrameInput in;
    in.pointerDown = in.pointerUp = true;
    in.pointerPosition = screen;
    *ok = true;
    ++uiTaps_;
    return in;
}

FrameInput Autoplayer::TapField() {
    engine::Scene* s = engine_.activeScene();
    if (!s) return {};
    const engine::Vec2 size = engine_.screenSize;
    // The first of these spots that no panel covers; all four are tested in one walk of the UI.
    const engine::Vec2 spots[] = {{size.x * 0.5f, size.y * 0.56f},
                                  {size.x * 0.5f, size.y * 0.45f},
                                  {size.x * 0.25f, size.y * 0.5f},
                                  {size.x * 0.75f, size.y * 0.5f}};
    GameObject* covers[std::size(spots)];
    engine::ui::HitTest(*s, spots, size, covers);
    for (size_t i = 0; i < std::size(spots); ++i) {
        if (covers[i]) continue;
        FrameInput in;
        in.pointerDown = in.pointerUp = true;
        in.pointerPosition = spots[i];
        ++fieldTaps_;
        return in;
    }
    return {};
}

void Autoplayer::NewScene(const engine::Scene& s) {
    scene_ = s.name();
    onStartScreen_ = scene_ == scenes::kStartScreen;
    plan_.clear();
    lastWave_ = lastGateWave_ = -1;
    gateMenuSeen_ = false;
    deathShown_ = false;
    resurrectionDone_ = false;
    Say("scene " + scene_);
}

void Autoplayer::SayWave(int wave) const {
    if (!options_.progress) return;
    // Put together by hand: a string stream costs more to set up than the line itself.
    std::string line = "wave " + std::to_string(wave);
    if (PlayerData* pd = PlayerData::Instance()) {
        const PlayerStats& st = pd->playerStats;
        line += ": xp " + std::to_string(st.PlayerXP) + ", health " + std::to_string(st.PlayerHealth) + "/" +
                std::to_string(st.PlayerMaxHealth) + ", damage " + std::to_string(st.PAtkDam) +
                ", range upgrades " + std::to_string(static_cast<long long>(st.PAtkRangeCount) - 1);
    }
    Say(line);
}

void Autoplayer::SayCount(std::string_view what, long long count, std::string_view tail,
                          std::string_view tailEnd) const {
    if (!options_.progress) return;
    std::string line(what);
    line += std::to_string(count);
    line += tail;
    line += tailEnd;
    Say(line);
}

Autoplayer::Seen Autoplayer::Observe() {
    engine::Scene* s = engine_.activeScene();
    if (!s) return {};
    if (const GameObject* mark = sceneMark_.get(); !mark || &mark->scene() != s) {
        if (s->name() != scene_) NewScene(*s);
        sceneMark_ = s->objects().empty() ? nullptr : s->objects().front().get();
    }
    auto* spawner = spawner_.Get(*s);
    if (spawner && spawner->IsInfiniteScene && spawner->waveCounter != lastWave_) {
        if ((spawner->waveCounter > lastWave_ || lastWave_ < 0) && spawner->waveCounter > 0)
            SayWave(spawner->waveCounter);
        lastWave_ = spawner->waveCounter;
    }
    if (spawner && !spawner->IsInfiniteScene && spawner->waveGateCounter != lastGateWave_) {
        lastGateWave_ = spawner->waveGateCounter;
        if (lastGateWave_ > 0) SayCount("gate wave ", lastGateWave_, " in ", scene_);
    }
    if (auto* ui = ui_.Get(*s)) {
        bool gate = IsShown(ui->GateMenu);
        if (gate && !gateMenuSeen_) SayCount("gate offered at wave ", lastWave_);
        gateMenuSeen_ = gate;
        bool dead = IsShown(ui->InfiniteDeathUI);
        if (dead && !deathShown_) {
            ++deaths_;
            SayCount("death: the wave falls back to ", spawner ? spawner->waveCounter : 0);
        }
        deathShown_ = dead;
        return {ui, spawner, gate, dead};
    }
    return {nullptr, spawner};
}

void Autoplayer::PlanStartScreen() {
    // Asked whether to start over: the autoplayer was told what to do, so yes.
    if (ShownNamed("ConfirmDialog", confirmDialog_)) {
        plan_.push_back({"ConfirmDialog/Yes", 1.0f, {}});
        return;
    }
    // Told about the save: the autoplayer plays on without restoring anything.
    if (Shown("SaveNotice")) {
        plan_.push_back({"SaveNotice/OK", 0.3f, {}});
        return;
    }
    if (Shown("MenuUI")) {
        plan_.push_back({"MenuUI/Play", 0.3f, {}});
        return;
    }
    if (!Shown("StartUI")) return;
    bool canContinue = false;
    if (GameObject* c = Resolve("StartUI/Continue"))
        if (auto* b = c->GetComponent<engine::Button>()) canContinue = b->IsInteractable();
    if (options_.continueGame && !canContinue) Say("no saved game to continue: a new game");
    plan_.push_back(
        {options_.continueGame && canContinue ? "StartUI/Continue" : "StartUI/NewGame", 1.0f, {}});
}

bool Autoplayer::PlanGateEnd() {
    PlayerData* pd = PlayerData::Instance();
    if (!resurrectionDone_) {
        if (Shown("ResurrectMenu")) {
            plan_.push_back({"ResurrectMenu/Choose"});
            return true;
        }
        if (Shown("ResurrectChoiceMenu")) {
            int xp = pd ? pd->playerStats.PlayerXP : 0;
            for (const Kind& k : kKinds) {
                std::string path = std::string("ResurrectChoiceMenu/Resurrect") + k.resurrect;
                if (k.price <= xp && Shown(path)) {
                    Say(std::string("resurrect ") + k.resurrect + " for " + std::to_string(k.price) + " xp");
                    // The purchase is asked first: yes, on the next frame.
                    plan_.push_back({path, 0.0f});
                    plan_.push_back({"ConfirmDialog/Yes", 0.2f});
                    return true;
                }
            }
            resurrectionDone_ = true;
            plan_.push_back({"ResurrectChoiceMenu/Done"});
            return true;
        }
    } else if (Shown("ResurrectMenu")) {
        plan_.push_back({"ResurrectMenu/Skip"});
        return true;
    }
    Say("gate cleared: returning");
    plan_.push_back({"EndGateMenu/Return", 1.0f});
    return true;
}

bool Autoplayer::PlanShop(const Seen& seen) {
    PlayerData* pd = PlayerData::Instance();
    if (!pd || !seen.ui) return false;
    const PlayerStats& st = pd->playerStats;
    // The scene's spawner knows whether this is a gate run; the record's flag is the saved one
    // until the gate spawner has run.
    const InfiniteSpawner* spawner = seen.spawner;
    const bool inGate = spawner ? !spawner->IsInfiniteScene : !st.IsInfinite;
    // In 64 bits: a save file may hold any int, and the prices of the shop saturate.
    const bool low = int64_t{st.PlayerHealth} * 2 < st.PlayerMaxHealth;
    const int damageCost = engine::SaturatingAdd(engine::SaturatingMul(st.PAtkDam, 15), 50);
    const int rangeCost = engine::SaturatingAdd(engine::SaturatingMul(st.PAtkRangeCount, 10), 100);
    const bool wantHeal = low && st.PlayerXP >= 10 && st.PlayerHealth < st.PlayerMaxHealth;
    // In a gate run the XP is kept for the resurrections at its end; only healing is bought.
    const bool wantDamage = !inGate && st.PlayerXP >= damageCost;
    const bool wantRange =
        !inGate && st.PlayerXP >= rangeCost && st.PAtkRange.x <= 12.0f && st.PAtkRangeCount <= st.PAtkDam;
    const bool wantHealth =
        !inGate && st.PlayerXP >= 20 && st.PlayerMaxHealth < 100 + 10 * int64_t{st.PAtkDam};
    if (!wantHeal && !wantDamage && !wantRange && !wantHealth) return false;
    plan_.push_back({"DefaultMenu/Shop"});
    if (wantHeal) plan_.push_back({"UpgradesMenu/Heal", 0.2f});
    if (wantDamage) plan_.push_back({"UpgradesMenu/+AtkDam", 0.2f});
    if (wantRange) plan_.push_back({"UpgradesMenu/+AtkRange", 0.2f});
    if (wantHealth) plan_.push_back({"UpgradesMenu/+MaxHealth", 0.2f});
    plan_.push_back({"UpgradesMenu/Back"});
    return true;
}

bool Autoplayer::PlanSummons(const Seen& seen) {
    PlayerData* pd = PlayerData::Instance();
    UIManager* ui = seen.ui;
    if (!pd || !ui || !Resolve("SummonMenu")) return false;
    const PlayerStats& st = pd->playerStats;
    std::vector<const Kind*> owned;
    for (const Kind& k : kKinds)
        if (OwnedSummons(st, k.id) > 0) owned.push_back(&k);
    if (owned.empty()) return false;
    const Kind* want[3];
    for (int i = 0; i < 3; ++i) want[i] = owned[std::min<size_t>(static_cast<size_t>(i), owned.size() - 1)];
    // Distinct kinds first; with fewer than three, the strongest stands in the rest.
    if (owned.size() < 3)
        for (int i = static_cast<int>(owned.size()); i < 3; ++i) want[i] = owned.front();
    const int have[3] = {ui->summon1Value, ui->summon2Value, ui->summon3Value};
    bool change = false;
    for (int i = 0; i < 3; ++i) change |= have[i] != want[i]->id;
    if (!change) return false;
    plan_.push_back({"DefaultMenu/Summons"});
    for (int i = 0; i < 3; ++i) {
        if (have[i] == want[i]->id) continue;
        std::string n = std::to_string(i + 1);
        plan_.push_back({"SummonMenu/Slot" + n, 0.2f});
        std::string button = "SummonMenu/Slider" + n;
        button += "Carrier/";
        button += want[i]->button;
        button += "Summon";
        button += n;
        button += "Button";
        plan_.push_back({std::move(button), 0.2f});
        Say("summon slot " + n + ": " + want[i]->button);
    }
    plan_.push_back({"SummonMenu/Back"});
    return true;
}

bool Autoplayer::PlanObjectives() {
    auto* mgr = objectives_.Get(*engine_.activeScene());
    PlayerData* pd = PlayerData::Instance();
    if (!mgr || !pd || !Resolve("ObjectivePanel")) return false;
    int claimable = 0;
    for (size_t i = 0; i < mgr->objectives.size(); ++i)
        if (!mgr->IsClaimed(static_cast<int>(i)) && mgr->objectives[i].IsComplete(pd)) ++claimable;
    if (claimable == 0) return false;
    plan_.push_back({"DefaultMenu/Goals", 0.4f});
    auto firstClaim = [this]() -> GameObject* {
        GameObject* list = Resolve("ObjectivePanel/ObjectiveList");
        if (!list) return nullptr;
        for (GameObject* row : list->transform.children()) {
            GameObject* claim = row->transform.Find("Claim");
            if (claim && claim->activeInHierarchy() && !row->IsDestroyed()) return claim;
        }
        return nullptr;
    };
    for (int i = 0; i < claimable; ++i) plan_.push_back({"", 0.25f, firstClaim});
    Say("claiming " + std::to_string(claimable) + (claimable == 1 ? " goal" : " goals"));
    plan_.push_back({"ObjectivePanel/Close"});
    return true;
}

bool Autoplayer::PlanGameScene(const Seen& seen) {
    UIManager* ui = seen.ui;
    if (!ui) return false;
    // A question left open (the autoplayer only asks for what it wants): go ahead.
    if (ShownNamed("ConfirmDialog", confirmDialog_)) {
        plan_.push_back({"ConfirmDialog/Yes", 0.2f});
        return true;
    }
    if (seen.deathMenu) {
        plan_.push_back({"InfiniteDeath/Rise", 0.5f});
        return true;
    }
    if (IsShown(ui->PauseMenu)) {
        plan_.push_back({"PauseMenu/Resume"});
        return true;
    }
    if (IsShown(ui->EndGateMenu)) return PlanGateEnd();
    if (IsShown(ui->EndOfWaveMenuUI)) {
        plan_.push_back({"EndOfWaveMenu/StartWave", 0.5f});
        return true;
    }
    if (seen.gateMenu) {
        if (IsShown(ui->GateOptions))
            plan_.push_back({"GateMenu/GateOptions/Show"});
        else {
            Say("entering the gate");
            plan_.push_back({"GateMenu/GateButton/Enter", 1.0f});
        }
        return true;
    }
    const double now = engine_.time().unscaledTime;
    if (now >= nextGoalCheck_) {
        nextGoalCheck_ = now + 6;
        if (PlanObjectives()) return true;
    }
    if (now >= nextSummonCheck_) {
        nextSummonCheck_ = now + 4;
        if (PlanSummons(seen)) return true;
    }
    if (now >= nextShopCheck_) {
        nextShopCheck_ = now + 1.5;
        if (PlanShop(seen)) return true;
    }
    return false;
}

FrameInput Autoplayer::NextInput() {
    const Seen seen = Observe();
    engine::Scene* s = engine_.activeScene();
    if (!s || engine_.SceneSwitchPending()) return {};
    const double now = engine_.time().unscaledTime;
    if (plan_.empty() && now >= nextUiTime_) {
        if (onStartScreen_)
            PlanStartScreen();
        else
            PlanGameScene(seen);
    }
    if (!plan_.empty() && now >= nextUiTime_) {
        Step step = plan_.front();
        GameObject* target = step.find ? step.find() : Resolve(step.path);
        // A screen that has just come up takes no tap for a moment: wait for it as a player would.
        if (target && target->activeInHierarchy() && !GuardReady(target)) return {};
        plan_.pop_front();
        bool ok = false;
        FrameInput in = TapObject(target, &ok);
        if (ok) {
            nextUiTime_ = now + step.delay;
            return in;
        }
        return {};  // not reachable now: dropped
    }
    // The field: strike while enemies stand in the attack box, at a human pace.
    if (!onStartScreen_ && engine_.time().timeScale > 0 && engine_.time().time >= nextFieldTap_) {
        if (auto* pc = player_.Get(*s)) {
            bool target = std::any_of(pc->touchingEnemies.begin(), pc->touchingEnemies.end(),
                                      [](const engine::Ref<BaseEnemy>& e) { return static_cast<bool>(e); });
            if (target) {
                nextFieldTap_ = engine_.time().time + options_.tapInterval;
                return TapField();
            }
        }
    }
    return {};
}

}  // namespace content
