#include "content/RunScreen.h"

#include <array>
#include <cstdint>
#include <string>

#include "content/ComfortLook.h"
#include "content/ConfirmDialog.h"
#include "content/DifficultyCaption.h"
#include "content/Models.h"
#include "content/PagedList.h"
#include "content/PanelRules.h"
#include "content/SafeArea.h"
#include "content/Templates.h"
#include "content/TutorialSlides.h"
#include "content/UiKit.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "game/effects/ButtonShaker.h"
#include "game/effects/DamageFlash.h"
#include "game/effects/GlitchEffect.h"
#include "game/effects/SoundCues.h"
#include "game/frontend/BackgroundManager.h"
#include "game/frontend/ComfortSettings.h"
#include "game/frontend/SettingsManager.h"
#include "game/frontend/TutorialManager.h"
#include "game/frontend/VibrationSetting.h"
#include "game/gates/GateController.h"
#include "game/objectives/ObjectiveListUI.h"
#include "game/objectives/ObjectiveManager.h"
#include "game/objectives/ShippedObjectives.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"
#include "game/waves/InfiniteSpawner.h"
#include "game/waves/WaveTransitionEffect.h"

namespace content {

using engine::Button;
using engine::GameObject;
using engine::Vec2;
namespace pal = ui::palette;

namespace {

// Binds a button to an operation, as the scene's author would.
template <class Fn>
Button& Bind(Button& b, Fn fn) {
    b.onClick.AddAuthoredListener(fn);
    return b;
}

GameObject& Hidden(GameObject& o) {
    o.SetActive(false);
    return o;
}

// Greys out its panel and keeps its buttons from being pressed while the game stands still.
class WaitsForRunningTime : public engine::Component {
  public:
    void OnCreate() override {
        group_ = GetComponent<engine::FadeGroup>();
        if (!group_) group_ = &gameObject().AddComponent<engine::FadeGroup>();
        Apply();
    }
    void OnFrame() override { Apply(); }
    void OnActivated() override { Apply(); }

  private:
    void Apply() {
        engine::FadeGroup* group = group_.get();
        if (!group) return;
        const bool running = engine().time().timeScale > 0;
        group->interactable = running;
        group->alpha = running ? 1.0f : 0.45f;
    }
    engine::Ref<engine::FadeGroup> group_;
};

struct KindRow {
    int id;
    const char* label;
    int price;
};
// The resurrect buttons, in the bestiary's order of kinds, with their prices.
constexpr std::array<KindRow, 8> kResurrectRows{{{1, "Zombie", 30},
                                                 {2, "Tank", 60},
                                                 {3, "Goblin", 30},
                                                 {4, "Wolf", 66},
                                                 {5, "Dark Knight", 84},
                                                 {6, "Snake", 600},
                                                 {7, "Demon", 2000},
                                                 {8, "Statue", 4000}}};

// The resurrection choice's buttons say how many of each kind the player already owns.
// The captions are written again only when a count changed since they were last written: they
// are this component's alone.
class OwnedCounts : public engine::Component {
  public:
    void OnFrame() override {
        PlayerData* store = PlayerData::Instance();
        if (!store) return;
        std::array<int, kResurrectRows.size()> owned{};
        for (size_t i = 0; i < kResurrectRows.size(); ++i)
            owned[i] = OwnedSummons(store->playerStats, kResurrectRows[i].id);
        if (written_ && owned == shown_) return;
        written_ = true;
        shown_ = owned;
        for (size_t i = 0; i < kResurrectRows.size(); ++i) {
            const KindRow& k = kResurrectRows[i];
            const std::string count = "\nowned: " + std::to_string(owned[i]);
            Caption(std::string("Resurrect") + k.label,
                    std::string(k.label) + "\n" + std::to_string(k.price) + " xp" + count);
            Caption(std::string("Locked") + k.label, std::string(k.label) + "\nnone to raise" + count);
        }
    }

  private:
    bool written_ = false;
    std::array<int, kResurrectRows.size()> shown_{};

    void Caption(const std::string& button, std::string text) {
        GameObject* b = transform().Find(button);
        engine::Button* widget = b ? b->GetComponent<engine::Button>() : nullptr;
        if (engine::Text* caption = widget ? ui::CaptionOf(*widget) : nullptr)
            caption->text = std::move(text);
    }
};

// Each resurrection the player can pay for is asked first; one they cannot afford changes nothing
// either way.
void BindResurrections(UIManager& ui, ConfirmDialog& confirm) {
    using Op = void (UIManager::*)();
    const Op ops[8] = {&UIManager::ResurrectZombie, &UIManager::ResurrectTank,   &UIManager::ResurrectGoblin,
                       &UIManager::ResurrectWolf,   &UIManager::ResurrectKnight, &UIManager::ResurrectSnake,
                       &UIManager::ResurrectDemon,  &UIManager::ResurrectStatue};
    engine::Ref<Button>* live[8] = {&ui.zombieButton,  &ui.tankButton,  &ui.goblinButton, &ui.wolfButton,
                                    &ui.dKnightButton, &ui.snakeButton, &ui.demonButton,  &ui.statueButton};
    UIManager* u = &ui;
    ConfirmDialog* d = &confirm;
    for (int i = 0; i < 8; ++i) {
        Button* b = live[i]->get();
        if (!b) continue;
        const KindRow k = kResurrectRows[static_cast<size_t>(i)];
        const Op op = ops[i];
        Bind(*b, [u, d, k, op] {
            PlayerData* store = PlayerData::Instance();
            if (!store || store->playerStats.PlayerXP < k.price) {
                (u->*op)();
                return;
            }
            d->Ask(std::string("Resurrect a ") + k.label + " for " + std::to_string(k.price) + " xp?",
                   "Resurrect", [u, op] { (u->*op)(); });
        });
    }
}

// Names the rarity of the gate that has opened, in its colour.
class GateOfferRarity : public engine::Component {
  public:
    engine::Ref<engine::Text> label;
    void OnActivated() override { Show(); }
    void OnFrame() override { Show(); }

  private:
    void Show() {
        engine::Text* text = label.get();
        if (!text) return;
        GameObject* gate = scene().FindWithTag("Gate");
        GateController* placed = gate ? gate->GetComponent<GateController>() : nullptr;
        const int id = placed ? placed->GateID : 0;
        // The gate stands until the next wave begins. Written when something changed only.
        InfiniteSpawner* spawner = scene().FindFirst<InfiniteSpawner>();
        const int until = spawner ? spawner->waveCounter + 1 : -1;
        if (id == shownId_ && until == shownUntil_) return;
        shownId_ = id;
        shownUntil_ = until;
        const std::string untilText = until >= 0 ? ", until wave " + std::to_string(until) : "";
        switch (id) {
            case 1:
                text->text = "Rare gate" + untilText;
                text->color = {0.45f, 0.72f, 1.0f, 1};
                break;
            case 2:
                text->text = "Mythic gate" + untilText;
                text->color = {1.0f, 0.38f, 0.38f, 1};
                break;
            case 3:
                text->text = "Legendary gate" + untilText;
                text->color = pal::Gold;
                break;
            case 4:
                text->text = "Common gate" + untilText;
                text->color = {0.9f, 0.9f, 0.92f, 1};
                break;
            default:
                text->text = "";
                break;
        }
    }
    int shownId_ = -2;
    int shownUntil_ = -2;
};

// The HUD rides the top edge and the default menu the bottom edge, whatever the screen's shape.
constexpr float kHudHeight = 300;
constexpr float kMenuHeight = ui::kEdge + ui::kTap + ui::kGap + ui::kTap + ui::kGap + 24;
// The share of the screen's height, from the bottom, where the hero and the foes that reach it
// stand: a panel opened over a live wave leaves it clear.
constexpr float kFieldClearShare = 0.52f;

void BuildHud(GameObject& canvas, UIManager& ui) {
    GameObject& hud =
        ui::Anchor(ui::Element(canvas, "HUD", {0, -kHudHeight / 2}, {1080, kHudHeight}), ui::kTop);
    auto& band = hud.AddComponent<engine::Image>();
    band.color = {0, 0, 0, 0.35f};
    band.raycastTarget = false;
    BleedIntoBand(hud, true);
    // The first row: health, XP and the pause button in from the corner.
    const float row = kHudHeight / 2 - 38 - ui::kTap / 2;
    ui.playerHealthDisplay = &ui::Label(hud, "Health", "Health: 100/100", {-250, row}, {460, 60}, 44,
                                        pal::Text, engine::Text::Align::Left);
    ui.xpDisplay =
        &ui::Label(hud, "XP", "XP: 0", {150, row}, {300, 60}, 44, pal::Gold, engine::Text::Align::Right);
    auto& wave = ui::Label(hud, "Wave", "Wave: 0", {0, -65}, {600, 70}, 56, pal::Text);
    wave.bold = true;
    ui.waveDisplay = &wave;
    auto& gateWave = ui::Label(hud, "GateWave", "G-Wave: 0", {0, -65}, {600, 70}, 56, pal::Gold);
    gateWave.bold = true;
    ui.waveGateDisplay = &gateWave;
    ui.InfiniteHighscoreUI =
        &ui::Label(hud, "Highscore", "Highscore: 0", {0, -118}, {600, 44}, 36, pal::TextDim);

    const Vec2 corner{540 - 48 - ui::kTap / 2, row};
    ui.pauseButton = &ui::Button(hud, "PauseButton", "II", corner, {ui::kTap, ui::kTap}, pal::ButtonGrey, 52);
    ui.resumeButton =
        &ui::Button(hud, "ResumeButton", ">", corner, {ui::kTap, ui::kTap}, pal::ButtonGreen, 56);
    ui.resumeButton->gameObject().SetActive(false);
    // With no panel open the back key pauses, and paused it resumes.
    UIManager* u = &ui;
    ui::OnBack(hud, [u] {
        if (u->IsPaused)
            u->ResumeGame();
        else if (u->engine().time().timeScale > 0)
            u->PauseGame();
    });
}

// A panel hanging under the HUD, `below` further down.
GameObject& TopPanel(GameObject& canvas, const char* name, Vec2 size, float below = 0) {
    return ui::Anchor(ui::Panel(canvas, name, {0, -(kHudHeight + ui::kGap + below + size.y / 2)}, size),
                      ui::kTop);
}

// The end-of-gate menu under the HUD, and the gate offer: one low row under the HUD, its words on
// the left and its buttons on the right, so the gate it offers shows below it.
constexpr Vec2 kGateMenuSize{900, 330};
constexpr Vec2 kGateOfferSize{1040, ui::kTap + 2 * ui::kGap};

// A panel the player opens over a live wave: it hangs under the HUD and stays compact, so the hero,
// its health and the foes nearest it stay in view below it.
GameObject& FieldPanel(GameObject& canvas, const char* name, float height) {
    GameObject& panel = TopPanel(ui::LayerOf(canvas, ui::Layer::Menus), name, {1040, height});
    panel.AddComponent<PlayerPanel>();
    return panel;
}

// The title on the left of a field panel's top row, its way out on the right.
constexpr float kTitleRow = ui::kTap;
float TitleRowY(float height) {
    return height / 2 - ui::kGap - kTitleRow / 2;
}

void BuildShop(GameObject& canvas, UIManager& ui) {
    constexpr float kHeight = ui::kGap + kTitleRow + ui::kGap + ui::kTap + ui::kGap + ui::kTap + ui::kGap;
    GameObject& shop = Hidden(FieldPanel(canvas, "UpgradesMenu", kHeight));
    ui::Fade(shop, 0);
    ui::OnBack(shop, [u = &ui] { u->UpgradeMenuOff(); });
    ui.UpgradesMenuUI = &shop;
    const float top = TitleRowY(kHeight);
    ui::Label(shop, "Title", "Upgrades", {-240, top}, {520, 70}, 56, pal::Gold).bold = true;
    UIManager* u = &ui;
    Bind(ui::Button(shop, "Back", "Back", {370, top}, {260, ui::kTap}, pal::ButtonGrey),
         [u] { u->UpgradeMenuOff(); });
    // Each purchase on one button: what it buys above, what it costs below.
    const float upper = top - kTitleRow / 2 - ui::kGap - ui::kTap / 2, lower = upper - ui::kTap - ui::kGap;
    auto item = [&](const char* name, const char* caption, Vec2 pos, auto op) -> engine::Text& {
        Button& b = Bind(ui::Button(shop, name, "", pos, {490, ui::kTap}, pal::Button), op);
        b.gameObject().AddComponent<ButtonShaker>();
        if (*caption)
            ui::Label(b.gameObject(), "Caption", caption, {0, 28}, {470, 60}, 42, pal::Text).bold = true;
        return ui::Label(b.gameObject(), std::string(name) + "Cost", "", {0, *caption ? -34.0f : 28.0f},
                         {470, 50}, 38, *caption ? pal::Gold : pal::Text);
    };
    // The price sits low on its button: its rising text starts there and stays over that button.
    ui.boostTextOffset = {0, 0, 0};
    ui.DamageUpgradeCostUI = &item("+AtkDam", "Damage +1", {-257, upper}, [u] { u->UpgradeDamage(); });
    ui.RangeCostUI = &item("+AtkRange", "Range +", {257, upper}, [u] { u->IncreaseAtkRange(); });
    ui.MaxHealthCostUI = &item("+MaxHealth", "Max Health +10", {-257, lower}, [u] { u->UpgradeMaxHealth(); });
    ui.MaxHealthCostUI->text = "20 xp";
    engine::Text& heal = item("Heal", "", {257, lower}, [u] { u->Heal(); });
    heal.bold = true;
    heal.text = "Heal 5HP";
    ui.HealAmount = &heal;
    GameObject* healButton = shop.transform.Find("Heal");
    ui::Label(*healButton, "HealCost", "10 xp", {0, -34}, {470, 50}, 38, pal::Gold);
}

void BuildSummons(GameObject& canvas, UIManager& ui) {
    // The slots hang compact under the HUD like the other panels; a slot's chooser hangs below
    // them only while it is open, so most of the time the field below stays clear.
    constexpr float kSlotHeight = 160;
    constexpr float kHeight = ui::kGap + kTitleRow + ui::kGap + kSlotHeight + ui::kGap;
    constexpr float kChooserHeight = ui::kTap + ui::kGap + ui::kTap + ui::kGap + ui::kTap + ui::kGap;
    GameObject& menu = Hidden(FieldPanel(canvas, "SummonMenu", kHeight));
    ui::Fade(menu, 0);
    ui.SummonMenuUI = &menu;
    UIManager* u = &ui;
    ui::OnBack(menu, [u] { u->SummonMenuOff(); });
    const float top = TitleRowY(kHeight), slots = top - kTitleRow / 2 - ui::kGap - kSlotHeight / 2;
    ui::Label(menu, "Title", "Summons", {-240, top}, {520, 70}, 56, pal::Gold).bold = true;
    Bind(ui::Button(menu, "Back", "Back", {370, top}, {260, ui::kTap}, pal::ButtonGrey),
         [u] { u->SummonMenuOff(); });
    // The chooser's rows, in its own units: the prompt and the slider, then the kinds in two rows.
    const float chooserY = -kHeight / 2 - kChooserHeight / 2;
    const float chooserTop = kChooserHeight / 2, sliderRow = chooserTop - ui::kTap / 2;

    engine::Ref<engine::Text>* names[3] = {&ui.summon1Name, &ui.summon2Name, &ui.summon3Name};
    engine::Ref<engine::Text>* dmgs[3] = {&ui.summon1DMG, &ui.summon2DMG, &ui.summon3DMG};
    engine::Ref<GameObject>* carriers[3] = {&ui.Slider1Carrier, &ui.Slider2Carrier, &ui.Slider3Carrier};
    engine::Ref<engine::Slider>* sliders[3] = {&ui.summon1Slider, &ui.summon2Slider, &ui.summon3Slider};
    using SlotOp = void (UIManager::*)(float);
    SlotOp adjust[3] = {&UIManager::AdjustSummonValue, &UIManager::AdjustSummon2Value,
                        &UIManager::AdjustSummon3Value};
    using MenuOp = void (UIManager::*)();
    MenuOp open[3] = {&UIManager::Summon1MenuOn, &UIManager::Summon2MenuOn, &UIManager::Summon3MenuOn};
    // Kind buttons per slot in the field order: tank, zombie, knight, goblin, snake, wolf, empty, demon,
    // statue.
    struct KindButton {
        const char* caption;
        int id;
    };
    const KindButton kinds[9] = {{"Zombie", 1}, {"Tank", 2},  {"Goblin", 3}, {"Wolf", 4}, {"Knight", 5},
                                 {"Snake", 6},  {"Demon", 7}, {"Statue", 8}, {"Empty", 0}};
    auto buttonField = [&](int slot, int id) -> engine::Ref<Button>* {
        switch (slot) {
            case 0:
                switch (id) {
                    case 1:
                        return &ui.zombieSummon1Button;
                    case 2:
                        return &ui.tankSummon1Button;
                    case 3:
                        return &ui.goblinSummon1Button;
                    case 4:
                        return &ui.wolfSummon1Button;
                    case 5:
                        return &ui.dKnightSummon1Button;
                    case 6:
                        return &ui.snakeSummon1Button;
                    case 7:
                        return &ui.demonSummon1Button;
                    case 8:
                        return &ui.statueSummon1Button;
                    default:
                        return &ui.emptySummon1Button;
                }
            case 1:
                switch (id) {
                    case 1:
                        return &ui.zombieSummon2Button;
                    case 2:
                        return &ui.tankSummon2Button;
                    case 3:
                        return &ui.goblinSummon2Button;
                    case 4:
                        return &ui.wolfSummon2Button;
                    case 5:
                        return &ui.dKnightSummon2Button;
                    case 6:
                        return &ui.snakeSummon2Button;
                    case 7:
                        return &ui.demonSummon2Button;
                    case 8:
                        return &ui.statueSummon2Button;
                    default:
                        return &ui.emptySummon2Button;
                }
            default:
                switch (id) {
                    case 1:
                        return &ui.zombieSummon3Button;
                    case 2:
                        return &ui.tankSummon3Button;
                    case 3:
                        return &ui.goblinSummon3Button;
                    case 4:
                        return &ui.wolfSummon3Button;
                    case 5:
                        return &ui.dKnightSummon3Button;
                    case 6:
                        return &ui.snakeSummon3Button;
                    case 7:
                        return &ui.demonSummon3Button;
                    case 8:
                        return &ui.statueSummon3Button;
                    default:
                        return &ui.emptySummon3Button;
                }
        }
    };
    for (int slot = 0; slot < 3; ++slot) {
        float x = -335.0f + 335.0f * static_cast<float>(slot);
        std::string n = std::to_string(slot + 1);
        MenuOp op = open[slot];
        // Each slot on one button: its number, who stands in it and what it hits for.
        GameObject& slotButton =
            Bind(ui::Button(menu, "Slot" + n, "", {x, slots}, {310, kSlotHeight}, pal::ButtonGold), [u, op] {
                (u->*op)();
            }).gameObject();
        ui::Label(slotButton, "Caption", "Slot " + n, {0, 46}, {290, 40}, ui::kMinText, pal::Text).bold =
            true;
        *names[slot] = &ui::Label(slotButton, "Slot" + n + "Name", "Empty", {0, 0}, {290, 46}, 40, pal::Text);
        *dmgs[slot] = &ui::Label(slotButton, "Slot" + n + "Damage", "Damage: 0", {0, -46}, {290, 40},
                                 ui::kMinText, pal::Text);

        // The slot's chooser hangs under the slots, in its own units.
        GameObject& carrier =
            Hidden(ui::Panel(menu, "Slider" + n + "Carrier", {0, chooserY}, {1040, kChooserHeight}));
        *carriers[slot] = &carrier;
        SlotOp adj = adjust[slot];
        auto& slider =
            ui::Slider(carrier, "Summon" + n + "Slider", {190, sliderRow}, {500, ui::kTap}, 0, 8, true, 0);
        // A kind the player puts in a slot takes its place with a sound; the load's own slot
        // calls stay silent.
        slider.onValueChanged.AddAuthoredListener([u, adj](float v) {
            (u->*adj)(v);
            if (v >= 1) sound::PlayCue(u->scene(), "summon");
        });
        *sliders[slot] = &slider;
        for (int k = 0; k < 9; ++k) {
            float bx = -400.0f + 200.0f * static_cast<float>(k % 5);
            const int row = k / 5;
            float by = sliderRow - (ui::kTap + ui::kGap) * static_cast<float>(row + 1);
            int id = kinds[k].id;
            Button& b = Bind(
                ui::Button(carrier, std::string(kinds[k].caption) + "Summon" + n + "Button", kinds[k].caption,
                           {bx, by}, {176, ui::kTap}, id == 0 ? pal::ButtonGrey : pal::Button, 36),
                [u, adj, id] {
                    (u->*adj)(static_cast<float>(id));
                    if (id != 0) sound::PlayCue(u->scene(), "summon");
                });
            b.gameObject().SetActive(false);
            *buttonField(slot, id) = &b;
        }
    }
    GameObject& banner =
        Hidden(ui::Element(menu, "SummonBanner", {-330, chooserY + sliderRow}, {340, ui::kTap}));
    ui::Label(banner, "Text", "Choose who stands in this slot", {0, 0}, {340, ui::kTap}, 36, pal::Gold);
    ui.SummonBanner = &banner;
}

void BuildResurrection(GameObject& canvas, UIManager& ui) {
    UIManager* u = &ui;
    GameObject& screens = ui::LayerOf(canvas, ui::Layer::Screens);
    // The question at the end of a gate run holds the player until it is answered: the way out of
    // the gate waits behind its veil. It comes up as the last foe falls, under a tapping finger.
    GameObject& menu = Hidden(ui::ModalPanel(screens, "ResurrectMenu", {0, -60}, {900, 460}));
    menu.AddComponent<PlayerPanel>();
    ui.ResurrectMenu = &menu;
    engine::BackAction& back = ui::OnBack(menu, nullptr);
    ui::Label(menu, "Title", "Bring a fallen foe back?", {0, 171}, {860, 70}, 50, pal::Gold).bold = true;
    ui::Label(menu, "Info", "Foes slain in this gate can fight for you.", {0, 95}, {860, 50}, ui::kMinText,
              pal::TextDim);
    Bind(ui::Button(menu, "Choose", "Resurrect", {-200, -122}, {340, ui::kTap}, pal::ButtonGreen),
         [u] { u->ResurrectChoiceMenuOn(); })
        .gameObject()
        .AddComponent<InputGuard>();
    GameObject& skipButton =
        Bind(ui::Button(menu, "Skip", "Skip", {200, -122}, {340, ui::kTap}, pal::ButtonGrey), [u] {
            u->ResurrectMenuOff();
        }).gameObject();
    skipButton.AddComponent<InputGuard>();
    engine::Ref<GameObject> guarded(&skipButton);
    back.onBack = [u, guarded] {
        if (GuardReady(guarded.get())) u->ResurrectMenuOff();
    };

    // Shown under the end-of-gate menu: eight kinds and Done in three rows of three.
    constexpr float kChoiceHeight = 3 * ui::kTap + 2 * ui::kGap + 70 + 3 * ui::kGap + 36;
    const float choiceY = -(kHudHeight + ui::kGap + kGateMenuSize.y + ui::kGap + kChoiceHeight / 2);
    GameObject& choice = Hidden(ui::Anchor(
        ui::ModalPanel(screens, "ResurrectChoiceMenu", {0, choiceY}, {1000, kChoiceHeight}), ui::kTop));
    choice.AddComponent<PlayerPanel>();
    ui.ResurrectChoiceMenu = &choice;
    ui::OnBack(choice, [u] { u->ResurrectChoiceMenuOff(); });
    const float choiceTop = kChoiceHeight / 2;
    ui::Label(choice, "Title", "Resurrect", {0, choiceTop - ui::kGap - 35}, {600, 70}, 54, pal::Gold).bold =
        true;
    auto cell = [&](int i) {
        const int row = i / 3;
        return Vec2{-320.0f + 320.0f * static_cast<float>(i % 3),
                    choiceTop - ui::kGap - 70 - ui::kGap - ui::kTap / 2 -
                        (ui::kTap + ui::kGap) * static_cast<float>(row)};
    };
    engine::Ref<Button>* live[8] = {&ui.zombieButton,  &ui.tankButton,  &ui.goblinButton, &ui.wolfButton,
                                    &ui.dKnightButton, &ui.snakeButton, &ui.demonButton,  &ui.statueButton};
    engine::Ref<Button>* locked[8] = {&ui.lockedZombie,  &ui.lockedTank,  &ui.lockedGoblin, &ui.lockedWolf,
                                      &ui.lockedDKnight, &ui.lockedSnake, &ui.lockedDemon,  &ui.lockedStatue};
    for (int i = 0; i < 8; ++i) {
        const KindRow& k = kResurrectRows[static_cast<size_t>(i)];
        Vec2 pos = cell(i);
        // The locked stand-in sits under the real button and shows while that one is hidden.
        Button& lockedButton =
            ui::Button(choice, std::string("Locked") + k.label, std::string(k.label) + "\nnone to raise", pos,
                       {296, ui::kTap}, pal::ButtonGrey, ui::kMinText);
        lockedButton.interactable = false;
        *locked[i] = &lockedButton;
        // Bound once the confirmation is built: each purchase is asked first.
        Button& b = ui::Button(choice, std::string("Resurrect") + k.label,
                               std::string(k.label) + "\n" + std::to_string(k.price) + " xp", pos,
                               {296, ui::kTap}, pal::ButtonGreen, ui::kMinText);
        b.gameObject().SetActive(false);
        *live[i] = &b;
    }
    Bind(ui::Button(choice, "Done", "Done", cell(8), {296, ui::kTap}, pal::ButtonGrey),
         [u] { u->ResurrectChoiceMenuOff(); });
    choice.AddComponent<OwnedCounts>();
}

void BuildBestiary(GameObject& canvas, UIManager& ui) {
    UIManager* u = &ui;
    constexpr int kRows = 6;
    constexpr float kRowHeight = 58, kRowStep = 64;
    constexpr float kHeight =
        ui::kGap + kTitleRow + ui::kGap + kRowStep * (kRows - 1) + kRowHeight + ui::kGap;
    GameObject& panel = Hidden(FieldPanel(canvas, "Bestiary", kHeight));
    ui.bestiaryPanel = &panel;
    ui::OnBack(panel, [u] { u->CloseBestiary(); });
    const float top = TitleRowY(kHeight);
    ui::Label(panel, "Title", "Bestiary", {-240, top}, {520, 80}, 60, pal::Gold).bold = true;
    Bind(ui::Button(panel, "Close", "Close", {370, top}, {260, ui::kTap}, pal::ButtonGrey),
         [u] { u->CloseBestiary(); });
    const char* kinds[kRows] = {"Zombie", "Tank", "Goblin", "Wolf", "Dark Knight", "Snake"};
    const float firstRow = top - kTitleRow / 2 - ui::kGap - kRowHeight / 2;
    for (int i = 0; i < kRows; ++i) {
        GameObject& row =
            ui::Panel(panel, std::string("Row") + kinds[i], {0, firstRow - kRowStep * static_cast<float>(i)},
                      {980, kRowHeight}, pal::PanelLight);
        row.GetComponent<engine::Image>()->raycastTarget = true;
        auto& fade = ui::Fade(row, 0.3f);
        auto& text = ui::Label(row, "Text", std::string(kinds[i]) + " XP Cost: ???", {0, 0},
                               {940, kRowHeight}, 36, pal::Text, engine::Text::Align::Left);
        ui.bestiaryEntries.push_back(BestiaryEntry{&row, &text, &fade});
    }
}

// The first gate offer of a game says in one line what a gate is.
class GateOfferDetails : public engine::Component {
  public:
    engine::Ref<engine::Text> label;
    void OnActivated() override { Show(); }
    void OnFrame() override { Show(); }

  private:
    void Show() {
        engine::Text* text = label.get();
        if (!text) return;
        PlayerData* store = PlayerData::Instance();
        const PlayerStats* st = store ? &store->playerStats : nullptr;
        // Each count on its own: a save's counts near the int limit must not be summed.
        const bool first = st && st->commonGatesEntered == 0 && st->rareGatesEntered == 0 &&
                           st->legendaryGatesEntered == 0 && st->mythicGatesEntered == 0;
        const char* line = first ? "Win summons in 10 waves" : "";
        if (text->text != line) text->text = line;
    }
};

void BuildGateMenus(GameObject& canvas, UIManager& ui, GateController* gate, RunScreenKind kind) {
    UIManager* u = &ui;
    engine::Ref<GateController> g(gate);
    if (kind == RunScreenKind::Infinite) {
        // Just above the bottom bar, in reach of the thumb: one tap enters. It stands under the
        // player's panels and moves up beside one that stands where it would be.
        GameObject& menu =
            Hidden(ui::Anchor(ui::Panel(ui::LayerOf(canvas, ui::Layer::GateOffer), "GateMenu",
                                        {0, kMenuHeight + ui::kGap + kGateOfferSize.y / 2}, kGateOfferSize),
                              ui::kBottom));
        auto& beside = menu.AddComponent<OfferBesidePanels>();
        beside.topMargin = kHudHeight + ui::kGap;
        beside.gap = ui::kGap;
        // The offer waits while time stands still (paused, or fallen): a gate entered then would
        // open its run frozen.
        menu.AddComponent<WaitsForRunningTime>();
        ui.GateMenu = &menu;
        auto& title = ui::Label(menu, "Title", "A gate has opened!", {-190, 52}, {620, 56}, 44, pal::Gold,
                                engine::Text::Align::Left);
        title.bold = true;
        auto& rarity = ui::Label(menu, "Rarity", "", {-190, 0}, {620, 46}, ui::kMinText, pal::Text,
                                 engine::Text::Align::Left);
        menu.AddComponent<GateOfferRarity>().label = &rarity;
        auto& details = ui::Label(menu, "Details", "", {-190, -54}, {620, 56}, ui::kMinText, pal::TextDim,
                                  engine::Text::Align::Left);
        menu.AddComponent<GateOfferDetails>().label = &details;
        // The offer's buttons: enter at once, or fold the offer away for now.
        constexpr float kButtons = 200 + ui::kGap + 150;
        constexpr float kButtonsX = 1040.0f / 2 - ui::kGap - kButtons / 2;
        GameObject& gateButton = ui::Element(menu, "GateButton", {kButtonsX, 0}, {kButtons, ui::kTap});
        ui.GateButton = &gateButton;
        const Vec2 enterSize{200, ui::kTap}, laterSize{kButtons - 200 - ui::kGap, ui::kTap};
        Bind(ui::Button(gateButton, "Enter", "Enter", {-(kButtons - enterSize.x) / 2, 0}, enterSize,
                        pal::ButtonGreen, 44),
             [g] {
                 if (g && g->engine().time().timeScale > 0) g->GateEnter();
             });
        Bind(ui::Button(gateButton, "Later", "Later", {(kButtons - laterSize.x) / 2, 0}, laterSize,
                        pal::ButtonGrey, 38),
             [u] { u->GateOptionsOn(); });
        // Folded away: one button brings the offer back while the gate stands.
        GameObject& options = Hidden(ui::Element(menu, "GateOptions", {kButtonsX, 0}, {kButtons, ui::kTap}));
        ui.GateOptions = &options;
        ui::OnBack(options, [u] { u->GateOptionsOff(); });
        Bind(ui::Button(options, "Show", "Show gate", {0, 0}, {kButtons, ui::kTap}, pal::ButtonGold, 40),
             [u] { u->GateOptionsOff(); });
    }
    if (kind == RunScreenKind::Gate) {
        GameObject& end =
            Hidden(TopPanel(ui::LayerOf(canvas, ui::Layer::Screens), "EndGateMenu", kGateMenuSize));
        ui.EndGateMenu = &end;
        ui::Label(end, "Title", "Gate cleared!", {0, 101}, {860, 80}, 58, pal::Gold).bold = true;
        Bind(ui::Button(end, "Return", "Return", {0, -57}, {400, ui::kTap}, pal::ButtonGreen),
             [g] {
                 if (g) g->ReturnToInfinite();
             })
            .gameObject()
            .AddComponent<InputGuard>();
    }
}

void BuildCosmetics(GameObject& canvas, UIManager& ui, BackgroundManager* backgrounds) {
    UIManager* u = &ui;
    constexpr float kChooser = 230;
    constexpr float kHeight = ui::kGap + kTitleRow + ui::kGap + ui::kTap + ui::kGap + kChooser + ui::kGap;
    GameObject& menu = Hidden(FieldPanel(canvas, "CosmeticMenu", kHeight));
    ui::Fade(menu, 0);
    ui.CosmeticMenu = &menu;
    ui::OnBack(menu, [u] { u->CosmeticMenuOff(); });
    const float top = TitleRowY(kHeight);
    ui::Label(menu, "Title", "Style", {-240, top}, {520, 70}, 56, pal::Gold).bold = true;
    Bind(ui::Button(menu, "Back", "Back", {370, top}, {260, ui::kTap}, pal::ButtonGrey),
         [u] { u->CosmeticMenuOff(); });
    const float choices = top - kTitleRow / 2 - ui::kGap - ui::kTap / 2;
    Bind(ui::Button(menu, "Backgrounds", "Backgrounds", {-257, choices}, {490, ui::kTap}),
         [u] { u->BackgroundMenuOn(); });
    Bind(ui::Button(menu, "GateColour", "Gate colour", {257, choices}, {490, ui::kTap}),
         [u] { u->GateCosmeticMenuOn(); });
    const float chooserY = choices - ui::kTap / 2 - ui::kGap - kChooser / 2;

    GameObject& bg = Hidden(ui::Element(menu, "BackgroundSelect", {0, chooserY}, {1000, kChooser}));
    ui.BackgroundSelect = &bg;
    ui::Label(bg, "Label", "Scenery: meadow, dunes, frost, night, depths", {0, 85}, {1000, 50}, ui::kMinText,
              pal::TextDim);
    auto& bgSlider = ui::Slider(bg, "BackgroundSlider", {0, -30}, {800, ui::kTap}, 1, 5, true, 1);
    if (backgrounds) backgrounds->sceneSlider = &bgSlider;

    GameObject& gc = Hidden(ui::Element(menu, "GateCosmeticMenu", {0, chooserY}, {1000, kChooser}));
    ui.GateCosmeticMenu = &gc;
    ui::Label(gc, "Label", "Gate glow: rare, mythic, legendary, common", {0, 85}, {1000, 50}, ui::kMinText,
              pal::TextDim);
    ui.gateSlider = &ui::Slider(gc, "GateSlider", {0, -30}, {800, ui::kTap}, 1, 4, true, 1);
}

// The death screen says where the run goes on from, and offers the tutorial until it is done.
class DeathScreenCaption : public engine::Component {
  public:
    engine::Ref<engine::Text> text;
    engine::Ref<GameObject> howToPlay;
    void OnActivated() override {
        shownWave_ = kNone;
        Show();
    }
    void OnFrame() override { Show(); }

  private:
    static constexpr int kNone = -2;
    int shownWave_ = kNone;
    void Show() {
        PlayerData* store = PlayerData::Instance();
        if (GameObject* b = howToPlay.get()) b->SetActive(store && !store->playerStats.isTutorialComplete);
        engine::Text* t = text.get();
        if (!t) return;
        // The wave has already been cut when the screen is first drawn; written when it changed.
        InfiniteSpawner* spawner = scene().FindFirst<InfiniteSpawner>();
        const int wave = spawner && spawner->IsInfiniteScene ? spawner->waveCounter : -1;
        if (wave == shownWave_) return;
        shownWave_ = wave;
        std::string line = "The enemies are gone; your health is full.";
        if (spawner && spawner->IsInfiniteScene)
            line = spawner->waveCounter > 0
                       ? "The run falls back to wave " + std::to_string(spawner->waveCounter) + "."
                       : "The run starts again from wave 1.";
        if (t->text != line) t->text = std::move(line);
    }
};

void BuildRunFlowPanels(GameObject& canvas, UIManager& ui, RunScreenKind kind) {
    UIManager* u = &ui;
    GameObject& screens = ui::LayerOf(canvas, ui::Layer::Screens);
    GameObject& menus = ui::LayerOf(canvas, ui::Layer::Menus);
    // Death screen of the infinite mode: nothing else can be pressed until the player rises. It
    // stands low, over the bottom bar, away from the field where the finger was tapping, and its
    // buttons wait a moment so the fall is seen before it is dismissed.
    constexpr Vec2 kDeathSize{1000, 600};
    GameObject& death =
        Hidden(ui::Anchor(ui::ModalPanel(screens, "InfiniteDeath", {0, ui::kGap + kDeathSize.y / 2},
                                         kDeathSize, {0.25f, 0.02f, 0.04f, 0.95f}),
                          ui::kBottom));
    ui.InfiniteDeathUI = &death;
    auto& fell = ui::Label(death, "Title", "You fell!", {0, 200}, {900, 100}, 80, pal::Text);
    fell.bold = true;
    fell.gameObject().AddComponent<GlitchEffect>();
    fell.gameObject().AddComponent<FlashComfort>();
    auto& info = ui::Label(death, "Info", "The enemies are gone.", {0, 92}, {940, 60}, 40, pal::TextDim);
    auto& caption = death.AddComponent<DeathScreenCaption>();
    caption.text = &info;
    const float buttons = -kDeathSize.y / 2 + ui::kEdge + ui::kTap / 2;
    GameObject& rise =
        Bind(ui::Button(death, "Rise", "Rise again", {220, buttons}, {460, ui::kTap}, pal::ButtonGreen), [u] {
            u->CloseInfiniteMenu();
        }).gameObject();
    rise.AddComponent<InputGuard>();
    engine::Ref<GameObject> riseRef(&rise);
    ui::OnBack(death, [u, riseRef] {
        if (GuardReady(riseRef.get())) u->CloseInfiniteMenu();
    });
    // Until the tutorial is done, the fall offers it.
    GameObject& howTo =
        ui::Button(death, "HowToPlay", "How to play", {-260, buttons}, {400, ui::kTap}, pal::Button)
            .gameObject();
    howTo.AddComponent<InputGuard>();
    caption.howToPlay = &howTo;

    // The tutorial's slides over the death screen, for a player who fell before learning the game.
    const engine::Color card{pal::Panel.r, pal::Panel.g, pal::Panel.b, 1};
    GameObject& slides = Hidden(ui::ModalPanel(screens, "HowToPlayPanel", {0, 0}, {980, 1300}, card));
    auto& tm = death.AddComponent<TutorialManager>();
    tm.tutorialPanel = &slides;
    GameObject& last = AddTutorialSlides(slides, tm);
    ui::Label(last, "Claim", "Claim the zombie from the start screen's Tutorial.", {0, -220}, {900, 50}, 36,
              pal::Gold);
    TutorialManager* t = &tm;
    ui::OnBack(slides, [t] { t->CloseTutorial(); });
    Bind(*howTo.GetComponent<Button>(), [t] { t->OpenTutorial(); });

    // The scripted waves' end-of-wave menu: its button starts the next wave. Where an infinite or
    // gate spawner runs, the HUD writes its wave counter into the caption; the practice ground has
    // none, so the caption keeps saying what the button does.
    GameObject& eow = Hidden(ui::Panel(menus, "EndOfWaveMenu", {0, 300}, {800, 340}));
    ui.EndOfWaveMenuUI = &eow;
    ui::Label(eow, "Title", "Wave cleared!", {0, 106}, {760, 80}, 56, pal::Gold).bold = true;
    Button& next = Bind(ui::Button(eow, "StartWave", "", {0, -66}, {480, ui::kTap}, pal::ButtonGreen),
                        [u] { u->StartNextWave(); });
    next.gameObject().AddComponent<InputGuard>();
    ui.NextWaveStart =
        &ui::Label(next.gameObject(), "Caption", "Next wave", {0, 0}, {480, ui::kTap}, 46, pal::Text);

    GameObject& waveEnd = Hidden(ui::Panel(menus, "WaveEndMenu", {0, 300}, {800, 320}));
    ui.WaveEndMenu = &waveEnd;
    ui::Label(waveEnd, "Title", "Wave over", {0, 90}, {760, 80}, 56, pal::Gold);
    engine::Ref<GameObject> we(&waveEnd);
    ui::OnBack(waveEnd, [we] {
        if (we) we->SetActive(false);
    });
    Bind(ui::Button(waveEnd, "Ok", "OK", {0, -66}, {300, ui::kTap}, pal::ButtonGrey), [we] {
        if (we) we->SetActive(false);
    });
    (void)kind;
}

// Pause menu and difficulty choice, built after the other menus so they are drawn over them.
// Returns the pause menu's way to the main menu, bound once the confirmation is built.
Button& BuildPause(GameObject& canvas, UIManager& ui) {
    UIManager* u = &ui;
    GameObject& menus = ui::LayerOf(canvas, ui::Layer::Menus);
    // Below the middle, so the difficulty choice opened from it under the HUD leaves it in view.
    GameObject& pause = Hidden(ui::Panel(menus, "PauseMenu", {0, -200}, {800, 680}));
    pause.AddComponent<PlayerPanel>();
    ui.PauseMenu = &pause;
    ui::OnBack(pause, [u] { u->ResumeGame(); });
    ui::Label(pause, "Title", "Paused", {0, 266}, {700, 100}, 80, pal::Text).bold = true;
    const float step = ui::kTap + ui::kGap;
    Bind(ui::Button(pause, "Resume", "Resume", {0, 120}, {460, ui::kTap}, pal::ButtonGreen),
         [u] { u->ResumeGame(); });
    Bind(ui::Button(pause, "Difficulty", "Difficulty", {0, 120 - step}, {460, ui::kTap}),
         [u] { u->DifficultyMenuOn(); });
    Button& mainMenu =
        ui::Button(pause, "MainMenu", "Main menu", {0, 120 - 2 * step}, {460, ui::kTap}, pal::ButtonRed);

    // The difficulty choice under the HUD: the chosen one ringed, Close beside the title.
    constexpr float kHeight = ui::kGap + kTitleRow + ui::kGap + ui::kTap + ui::kGap;
    GameObject& diff = Hidden(TopPanel(menus, "DifficultyMenu", {1040, kHeight}));
    diff.GetComponent<engine::Image>()->color = pal::PanelLight;
    diff.AddComponent<PlayerPanel>();
    ui.DifficultyMenu = &diff;
    ui::OnBack(diff, [u] { u->DifficultyMenuOff(); });
    const float top = TitleRowY(kHeight), choices = top - kTitleRow / 2 - ui::kGap - ui::kTap / 2;
    auto& caption = diff.AddComponent<DifficultyCaption>();
    caption.text = &ui::Label(diff, "Title", "Difficulty", {-200, top}, {600, 60}, 44, pal::Gold,
                              engine::Text::Align::Left);
    Bind(ui::Button(diff, "Close", "Close", {370, top}, {260, ui::kTap}, pal::ButtonGrey),
         [u] { u->DifficultyMenuOff(); });
    GameObject& ring =
        ui::Panel(diff, "Chosen", {0, choices}, {300 + 2 * ui::kGap, ui::kTap + 2 * ui::kGap}, pal::Gold);
    ring.GetComponent<engine::Image>()->raycastTarget = false;
    caption.ring = &ring;
    Bind(ui::Button(diff, "Easy", "Easy", {-330, choices}, {300, ui::kTap}, pal::ButtonGreen),
         [u] { u->SetDifficultyEasy(); });
    Bind(ui::Button(diff, "Medium", "Medium", {0, choices}, {300, ui::kTap}, pal::ButtonGold),
         [u] { u->SetDifficultyMedium(); });
    Bind(ui::Button(diff, "Hard", "Hard", {330, choices}, {300, ui::kTap}, pal::ButtonRed),
         [u] { u->SetDifficultyHard(); });
    return mainMenu;
}

// Leaving a run asks first. From the bar the run is paused while the player decides, and goes on
// if they stay; from the pause menu it stays paused.
void BindLeaveRun(Button& button, UIManager& ui, ConfirmDialog& confirm) {
    UIManager* u = &ui;
    ConfirmDialog* d = &confirm;
    Bind(button, [u, d] {
        const bool wasPaused = u->IsPaused;
        if (!wasPaused) u->PauseGame();
        d->Ask(
            "Leave this run?\nYour progress is saved.", "Main menu", [u] { u->MainMenu(); },
            [u, wasPaused] {
                if (!wasPaused) u->ResumeGame();
            });
    });
}

// A badge on the Goals button counts the rewards waiting to be claimed.
class GoalsBadge : public engine::Component {
    int shown_ = -1;
    // The goals waiting, counted from the manager's progress stamp countedStamp_.
    int waiting_ = 0;
    const ObjectiveManager* countedFor_ = nullptr;
    std::uint64_t countedStamp_ = 0;

  public:
    engine::Ref<ObjectiveManager> manager;
    engine::Ref<engine::FadeGroup> badge;
    engine::Ref<engine::Text> count;
    // The badge only shapes the picture: it is brought up to date when a frame is drawn.
    void OnBeforeDraw() override {
        ObjectiveManager* m = manager.get();
        // The goals are counted again only after something they read changed: this runs every
        // drawn frame of the fight.
        const std::uint64_t stamp = m ? m->ProgressStamp() : 0;
        if (!m || m != countedFor_ || stamp != countedStamp_) {
            countedFor_ = m;
            countedStamp_ = stamp;
            waiting_ = 0;
            if (PlayerData* store = m ? m->playerData.get() : nullptr)
                for (int i = 0; i < static_cast<int>(m->objectives.size()); ++i)
                    if (!m->IsClaimed(i) && m->objectives[static_cast<size_t>(i)].IsComplete(store))
                        ++waiting_;
        }
        const int waiting = waiting_;
        // Shown through its alpha, and its number written only when it changed.
        if (engine::FadeGroup* b = badge.get()) b->alpha = waiting > 0 ? 1.0f : 0.0f;
        if (waiting == shown_) return;
        shown_ = waiting;
        if (engine::Text* t = count.get()) t->text = waiting > 9 ? "9+" : std::to_string(waiting);
    }
};

GameObject& BuildObjectives(engine::Scene& s, GameObject& canvas, Button& goalsButton) {
    GameObject& owner = s.CreateObject("Objectives");
    auto& manager = owner.AddComponent<ObjectiveManager>();
    manager.playerData = s.FindFirst<PlayerData>(true);
    manager.objectives = ShippedObjectives();

    // Under the HUD, as many goals a page as fit above the hero: the fight stays in view below.
    GameObject& panel = Hidden(ui::Panel(ui::LayerOf(canvas, ui::Layer::Menus), "ObjectivePanel", {0, 0},
                                         {1040, 900}, {pal::Panel.r, pal::Panel.g, pal::Panel.b, 0.98f}));
    panel.AddComponent<PlayerPanel>();
    auto& span = panel.AddComponent<HeightSpan>();
    span.top = kHudHeight + ui::kGap;
    span.bottomShare = kFieldClearShare;
    auto& title = ui::Anchor(
        ui::Element(panel, "TitleRow", {0, -ui::kGap - kTitleRow / 2}, {1000, kTitleRow}), ui::kTop);
    ui::Label(title, "Title", "Goals", {-390, 0}, {220, 90}, 60, pal::Gold).bold = true;
    GameObject& list = ui::Element(panel, "ObjectiveList", {0, 0}, {940, 600});
    auto& listSpan = list.AddComponent<HeightSpan>();
    listSpan.top = ui::kGap + kTitleRow + ui::kGap;
    listSpan.bottom = ui::kGap;
    auto& pages = list.AddComponent<PagedList>();
    pages.spacing = 12;
    auto& listUi = panel.AddComponent<ObjectiveListUI>();
    listUi.objectiveUIPrefab = ObjectiveRowTemplate();
    listUi.objectiveListContainer = list.GetComponent<engine::RectTransform>();
    listUi.objectiveManager = &manager;
    engine::Ref<GameObject> p(&panel);
    ui::OnBack(panel, [p] {
        if (p) p->SetActive(false);
    });
    // Along the top: the page buttons either side of the page number, and Close.
    PagedList* pl = &pages;
    pages.previousButton =
        &Bind(ui::Button(title, "Previous", "<", {-140, 0}, {160, ui::kTap}, pal::Button, 56),
              [pl] { pl->PreviousPage(); });
    pages.nextButton = &Bind(ui::Button(title, "Next", ">", {140, 0}, {160, ui::kTap}, pal::Button, 56),
                             [pl] { pl->NextPage(); });
    pages.pageLabel = &ui::Label(title, "Page", "", {0, 0}, {120, 60}, 36, pal::TextDim);
    Bind(ui::Button(title, "Close", "Close", {370, 0}, {260, ui::kTap}, pal::ButtonGrey, 42), [p] {
        if (p) p->SetActive(false);
    });

    // The badge in the Goals button's corner.
    auto& badge = goalsButton.gameObject().AddComponent<GoalsBadge>();
    badge.manager = &manager;
    GameObject& dot = ui::Panel(goalsButton.gameObject(), "Badge", {92, 50}, {64, 64}, pal::ButtonRed,
                                engine::Image::Shape::Circle);
    dot.GetComponent<engine::Image>()->raycastTarget = false;
    auto& dotFade = ui::Fade(dot, 0);
    dotFade.blocksRaycasts = false;
    dotFade.interactable = false;
    badge.badge = &dotFade;
    badge.count = &ui::Label(dot, "Count", "", {0, 0}, {64, 64}, 36, pal::Text);
    badge.count->bold = true;
    return panel;
}

// A new player's first minutes: until the tutorial is done, the attack box's reach is marked on
// the ground, and in the first waves a hint says how to fight while nothing else is open. Both
// only shape the picture (the hint takes no taps, the marker is a mesh alone): they are brought up
// to date when a frame is drawn, after every hook of the frame.
class FirstMinutesHints : public engine::Component {
  public:
    static constexpr int kHintWaves = 3;
    engine::Ref<engine::Text> hint;
    engine::Ref<GameObject> marker;  // a child of the attack box
    bool practice = false;
    void OnBeforeDraw() override {
        PlayerData* store = PlayerData::Instance();
        const bool learning = store && !store->playerStats.isTutorialComplete;
        InfiniteSpawner* spawner = scene().FindFirst<InfiniteSpawner>();
        const bool early =
            practice ||
            (spawner && spawner->IsInfiniteScene &&
             engine::RoundHalfEven(store ? store->playerStats.InfiniteWaveCount : 0) <= kHintWaves);
        // Shown and hidden through its alpha: it may change often, and stays out of the taps.
        if (engine::Text* h = hint.get())
            h->color.a =
                learning && early && engine().time().timeScale > 0 && !AnyPlayerPanelOpen(scene()) ? 1 : 0;
        GameObject* m = marker.get();
        if (!m) return;
        m->SetActive(learning);
        // Flat on the ground under the box, whatever reach the shop has given it.
        if (GameObject* box = m->transform.parent()) {
            const engine::Vec3 at = box->transform.localPosition, size = box->transform.localScale;
            if (size.y != 0) {
                m->transform.localScale = {1, 0.02f / size.y, 1};
                m->transform.localPosition = {0, (0.02f - at.y) / size.y, 0};
            }
        }
    }
};

// The practice ground says what it is, under the HUD's wave line.
void BuildPracticeTag(GameObject& hud, UIManager& ui) {
    if (engine::Text* highscore = ui.InfiniteHighscoreUI.get()) highscore->gameObject().SetActive(false);
    auto& tag = ui::Label(hud, "PracticeTag", "Practice: four waves to learn on", {0, -118}, {900, 56}, 36,
                          pal::Gold);
    tag.bold = true;
}

}  // namespace

SettingsManager& BuildSettings(GameObject& canvas,
                               const std::vector<engine::Ref<engine::AudioSource>>& sources,
                               Button* openButton, bool modal) {
    GameObject& owner = canvas.AddChild("Settings");
    auto& settings = owner.AddComponent<SettingsManager>();
    // Over the start screen's menu the panel holds the player, its veil keeping the menu's buttons
    // out of reach; over the run it leaves the default menu free.
    GameObject& menus = ui::LayerOf(canvas, ui::Layer::Menus);
    // Where each control stands. Over the start screen the panel stands tall in the middle; over a
    // live wave it hangs compact under the HUD, two controls to a row, so the hero and the foes
    // reaching it stay in view below it.
    struct Place {
        Vec2 pos, size;
    };
    struct Layout {
        Vec2 size;
        Place title, mute, vibration, flashing, bars, volumeLabel, volume, close;
    };
    constexpr float row = 174;  // tall enough for a check box a fingertip wide
    Layout at{};
    if (modal) {
        at = {{860, 1200},
              {{0, 515}, {600, 90}},
              {{-210, 353}, {400, row}},
              {{210, 353}, {400, row}},
              {{0, 155}, {820, row}},
              {{0, -43}, {820, row}},
              {{0, -185}, {600, 50}},
              {{0, -292}, {600, ui::kTap}},
              {{0, -476}, {300, ui::kTap}}};
    } else {
        constexpr float kHeight =
            ui::kGap + kTitleRow + ui::kGap + row + ui::kGap + row + ui::kGap + ui::kTap + ui::kGap;
        const float top = TitleRowY(kHeight);
        const float first = top - kTitleRow / 2 - ui::kGap - row / 2, second = first - row - ui::kGap;
        const float volume = second - row / 2 - ui::kGap - ui::kTap / 2;
        at = {{1040, kHeight},
              {{-240, top}, {520, 90}},
              {{-257, first}, {490, row}},
              {{257, first}, {490, row}},
              {{-257, second}, {490, row}},
              {{257, second}, {490, row}},
              {{-325, volume}, {340, 50}},
              {{160, volume}, {500, ui::kTap}},
              {{370, top}, {260, ui::kTap}}};
    }
    GameObject& panel = modal ? ui::ModalPanel(menus, "SettingsPanel", {0, 60}, at.size,
                                               {pal::Panel.r, pal::Panel.g, pal::Panel.b, 1})
                              : TopPanel(menus, "SettingsPanel", at.size);
    panel.AddComponent<PlayerPanel>();
    settings.settingsPanel = &panel;
    ui::Label(panel, "Title", "Settings", at.title.pos, at.title.size, 64, pal::Gold).bold = true;
    // Sound and vibration side by side: the two things a phone player turns off.
    settings.muteToggle = &ui::Toggle(panel, "Mute", "Mute sound", at.mute.pos, at.mute.size, false);
    owner.AddComponent<VibrationSetting>().vibrationToggle =
        &ui::Toggle(panel, "Vibration", "Vibration", at.vibration.pos, at.vibration.size, true);
    // Comfort and access.
    auto& comfort = owner.AddComponent<ComfortSettings>();
    comfort.reduceFlashingToggle =
        &ui::Toggle(panel, "ReduceFlashing", "Reduce flashing", at.flashing.pos, at.flashing.size, false);
    comfort.colourBlindBarsToggle =
        &ui::Toggle(panel, "ColourBlindBars", "Colour-blind friendly bars", at.bars.pos, at.bars.size, false);
    ui::Label(panel, "VolumeLabel", "Effects volume", at.volumeLabel.pos, at.volumeLabel.size, 36,
              pal::TextDim);
    settings.sfxSlider = &ui::Slider(panel, "Volume", at.volume.pos, at.volume.size, 0, 1, false, 1);
    settings.sfxSources = sources;
    SettingsManager* sm = &settings;
    ui::OnBack(panel, [sm] { sm->CloseSettings(); });
    Bind(ui::Button(panel, "Close", "Close", at.close.pos, at.close.size, pal::ButtonGrey),
         [sm] { sm->CloseSettings(); });
    if (openButton) Bind(*openButton, [sm] { sm->OpenSettings(); });
    return settings;
}

RunScreen BuildRunScreen(engine::Scene& s, const Arena& arena, RunScreenKind kind) {
    RunScreen rs;
    GameObject& canvas = ui::Canvas(s, "Canvas");
    rs.canvas = &canvas;
    GameObject& owner = s.CreateObject("RunScreen");
    auto& ui = owner.AddComponent<UIManager>();
    rs.ui = &ui;
    UIManager* u = &ui;
    ui.hitbox = arena.attackBox;
    // Rising texts go with the menus: over the shop that placed them, under the death screen.
    ui.canvasTransform = &ui::LayerOf(canvas, ui::Layer::Menus);
    ui.boostTextPrefab = BoostTextTemplate();

    // Sounds the settings panel mutes and turns down.
    GameObject& audio = s.CreateObject("Audio");
    auto& horn = audio.AddComponent<engine::AudioSource>();
    horn.clip = "horn";
    auto& ui_click = audio.AddComponent<engine::AudioSource>();
    ui_click.clip = "click";
    auto& warnCue = audio.AddComponent<engine::AudioSource>();
    warnCue.clip = "hurt";
    rs.sfx = {engine::Ref<engine::AudioSource>(&horn), engine::Ref<engine::AudioSource>(&ui_click),
              engine::Ref<engine::AudioSource>(&warnCue)};

    GameObject& hudLayer = ui::LayerOf(canvas, ui::Layer::Hud);
    BuildHud(hudLayer, ui);
    auto& warning = owner.AddComponent<LowHealthWarning>();
    warning.text = ui.playerHealthDisplay;
    warning.cue = &warnCue;
    if (kind == RunScreenKind::Practice)
        if (GameObject* hud = hudLayer.transform.Find("HUD")) BuildPracticeTag(*hud, ui);

    // The first minutes: the strike hint over the field, the attack box's reach on the ground.
    auto& hints = owner.AddComponent<FirstMinutesHints>();
    hints.practice = kind == RunScreenKind::Practice;
    auto& hint = ui::Label(hudLayer, "StrikeHint", "Tap to strike", {0, 120}, {800, 90}, 64,
                           {pal::Gold.r, pal::Gold.g, pal::Gold.b, 0});
    hint.bold = true;
    hints.hint = &hint;
    if (arena.attackBox) {
        GameObject& marker = arena.attackBox->AddChild("AttackArea");
        auto& r = marker.AddComponent<engine::MeshRenderer>();
        r.model = AttackAreaVisual().model;
        r.materials = AttackAreaVisual().materials;
        hints.marker = &marker;
    }

    // The default menu along the bottom.
    GameObject& menu =
        ui::Anchor(ui::Panel(hudLayer, "DefaultMenu", {0, kMenuHeight / 2}, {1080, kMenuHeight},
                             {0.05f, 0.06f, 0.1f, 0.85f}, engine::Image::Shape::Rect),
                   ui::kBottom);
    ui::Fade(menu, 1);
    BleedIntoBand(menu, false);
    ui.DefultMenuUI = &menu;
    // Four columns in from the screen's sides, two rows up from its foot.
    const float width = (1080 - 2 * ui::kEdge - 3 * ui::kGap) / 4;
    const Vec2 size{width, ui::kTap};
    auto column = [width](int i) {
        return -540 + ui::kEdge + width / 2 + (width + ui::kGap) * static_cast<float>(i);
    };
    const float lower = -kMenuHeight / 2 + 48 + ui::kTap / 2, upper = lower + ui::kTap + ui::kGap;
    Bind(ui::Button(menu, "Shop", "Shop", {column(0), upper}, size, pal::ButtonGold),
         [u] { u->UpgradeMenuOn(); });
    Bind(ui::Button(menu, "Summons", "Summons", {column(1), upper}, size), [u] { u->SummonMenuOn(); });
    Bind(ui::Button(menu, "Bestiary", "Bestiary", {column(2), upper}, size), [u] { u->OpenBestiary(); });
    Button& goals = ui::Button(menu, "Goals", "Goals", {column(3), upper}, size);
    Button* styleButton = nullptr;
    if (kind == RunScreenKind::Infinite) {
        styleButton = &ui::Button(menu, "Style", "Style", {column(0), lower}, size);
        Bind(*styleButton, [u] { u->CosmeticMenuOn(); });
    }
    Button& settingsButton =
        ui::Button(menu, "SettingsButton", "Settings", {column(1), lower}, size, pal::ButtonGrey);
    ui.DifficultyButton =
        &Bind(ui::Button(menu, "DifficultyButton", "Difficulty", {column(2), lower}, size, pal::ButtonGrey),
              [u] { u->DifficultyMenuOn(); });
    Button& menuButton = ui::Button(menu, "MenuButton", "Menu", {column(3), lower}, size, pal::ButtonRed);

    BuildShop(canvas, ui);
    BuildSummons(canvas, ui);
    // The end of a gate run first, so the question of the fallen foes is drawn over it.
    BuildGateMenus(canvas, ui, arena.gateController, kind);
    BuildResurrection(canvas, ui);
    BuildBestiary(canvas, ui);
    if (kind == RunScreenKind::Infinite) BuildCosmetics(canvas, ui, arena.backgrounds);
    BuildRunFlowPanels(canvas, ui, kind);
    GameObject& objectives = BuildObjectives(s, canvas, goals);
    engine::Ref<GameObject> op(&objectives);
    Bind(goals, [op] {
        if (op) op->SetActive(!op->activeSelf());
    });
    BuildSettings(canvas, rs.sfx, &settingsButton, false);
    Button& pauseMainMenu = BuildPause(canvas, ui);

    // The wave banner: a dark layer with the wave's number, faded in and out over the lane.
    if (kind == RunScreenKind::Infinite) {
        GameObject& layer =
            ui::Element(ui::LayerOf(canvas, ui::Layer::WaveBanner), "WaveBanner", {0, 250}, {1080, 300});
        auto& dark = layer.AddComponent<engine::Image>();
        dark.color = {0, 0, 0, 0.6f};
        dark.raycastTarget = false;
        auto& fade = ui::Fade(layer, 0);
        fade.blocksRaycasts = false;
        fade.interactable = false;
        auto& text = ui::Label(layer, "WaveText", "Wave 1", {0, 0}, {1000, 200}, 130, pal::Text);
        text.bold = true;
        GameObject& bannerOwner = s.CreateObject("WaveTransition");
        auto& banner = bannerOwner.AddComponent<WaveTransitionEffect>();
        banner.blackBackground = &fade;
        banner.waveText = &text;
        rs.banner = &banner;
    }

    // The damage flash tints the world under the HUD and never takes a tap.
    GameObject& flash = ui::Stretch(ui::LayerOf(canvas, ui::Layer::DamageFlash), "DamageFlash");
    auto& img = flash.AddComponent<engine::Image>();
    img.color = {1, 0, 0, 0};
    img.raycastTarget = false;
    flash.AddComponent<DamageFlash>().damageImage = &img;
    flash.AddComponent<FlashComfort>();

    ConfirmDialog& confirm = BuildConfirmDialog(s, canvas);
    BindLeaveRun(menuButton, ui, confirm);
    BindLeaveRun(pauseMainMenu, ui, confirm);
    BindResurrections(ui, confirm);
    return rs;
}

}  // namespace content
