// Resurrection (buying back kinds killed in a gate run as summons) and the bestiary.
#include <array>
#include <string>

#include "engine/log.h"
#include "game/effects/SoundCues.h"
#include "game/enemies/EnemyKinds.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/RunScreenPanels.h"
#include "game/runscreen/UIManager.h"

using runscreen::IsShown;
using runscreen::Show;
using runscreen::ShowObjectOf;

// One kind as resurrection and the bestiary see it.
struct UIManager::ResurrectKind {
    int id;
    int price;  // XP
    // Pointers to members let one row name the record fields and the button of its kind, so the
    // loops and Resurrect below handle each kind with the same code.
    int PlayerStats::*summons;
    int PlayerStats::*gateKills;
    int PlayerStats::*kills;  // of all scenes: a kind ever killed shows in the bestiary
    engine::Ref<engine::Button> UIManager::*button;
    const char* bestiaryName;
};

// Turns a kind id into its row by position. The table is a function static, so the returned
// pointer stays valid for the rest of the program and callers need not copy the row.
const UIManager::ResurrectKind* UIManager::ResurrectKindOf(int id) {
    // Rows must stay in ascending id order, because the lookup goes by index and doesn't compare
    // the id field: id 4 reads index 3, the Wolf row.
    static const std::array<ResurrectKind, EnemyKinds::kCount> kinds{{
        {1, 30, &PlayerStats::zombieSummon, &PlayerStats::zombieGateKills, &PlayerStats::zombieKills,
         &UIManager::zombieButton, "Zombie"},
        {2, 60, &PlayerStats::tankSummon, &PlayerStats::tankGateKills, &PlayerStats::tankKills,
         &UIManager::tankButton, "Tank"},
        {3, 30, &PlayerStats::goblinSummon, &PlayerStats::goblinGateKills, &PlayerStats::goblinKills,
         &UIManager::goblinButton, "Goblin"},
        {4, 66, &PlayerStats::wolfSummon, &PlayerStats::wolfGateKills, &PlayerStats::wolfKills,
         &UIManager::wolfButton, "Wolf"},
        {5, 84, &PlayerStats::dKnightSummon, &PlayerStats::dKnightGateKills, &PlayerStats::dKnightKills,
         &UIManager::dKnightButton, "Dark Knight"},
        {6, 600, &PlayerStats::snakeSummon, &PlayerStats::snakeGateKills, &PlayerStats::snakeKills,
         &UIManager::snakeButton, "Snake"},
        {7, 2000, &PlayerStats::demonSummon, &PlayerStats::demonGateKills, &PlayerStats::demonKills,
         &UIManager::demonButton, "Demon"},
        {8, 4000, &PlayerStats::statueSummon, &PlayerStats::statueGateKills, &PlayerStats::statueKills,
         &UIManager::statueButton, "Statue"},
    }};
    // Must come before the indexing, since an id outside the range would read past the table.
    if (!EnemyKinds::IsKindId(id)) return nullptr;
    return &kinds[static_cast<std::size_t>(id - EnemyKinds::kFirstId)];
}

namespace {

// The bestiary's first six rows list these kinds in this order; the Demon and the Statue have no
// row of their own.
constexpr std::array<int, 6> kBestiaryRows{1, 2, 3, 4, 5, 6};
// The order the choice menu reveals its buttons in.
constexpr std::array<int, EnemyKinds::kCount> kChoiceOrder{1, 3, 2, 4, 5, 6, 7, 8};

// These markers follow the price in a bestiary row, and a row carries at most one of them.
constexpr const char* kAlreadySummoned = "<color=#66ccff>(Already Summoned)</color>";
constexpr const char* kAvailable = "<color=#99ff99>(Available to Summon)</color>";
constexpr float kLockedAlpha = 0.3f;

}  // namespace

// ---------------------------------------------------------------- gate kills

void UIManager::ResetGateKills() {
    // Works on the store found in OnStart, so before that, or in a scene without a store, no count
    // is touched. The unchecked dereference in the loop relies on the bounds being valid kind ids.
    if (PlayerStats* record = OwnRecord())
        for (int id = EnemyKinds::kFirstId; id <= EnemyKinds::kLastId; ++id)
            record->*ResurrectKindOf(id)->gateKills = 0;
    engine::Log::Info("Reset Gate Kills");
}

// ---------------------------------------------------------------- panels

void UIManager::ResurrectMenuOn() {
    // This panel and the choice panel replace each other: opening either one hides the other
    // first.
    Show(ResurrectChoiceMenu, false);
    Show(ResurrectMenu, true);
}

void UIManager::ResurrectMenuOff() {
    Show(ResurrectMenu, false);
}

void UIManager::ResurrectChoiceMenuOn() {
    Show(ResurrectMenu, false);
    Show(ResurrectChoiceMenu, true);
    // Only kinds killed in this gate run and not yet bought back are offered.
    PlayerStats* record = OwnRecord();
    // Sets each button both ways, so one left visible by an earlier opening is hidden again once
    // its count is zero. Without a record all of them are hidden.
    for (int id : kChoiceOrder) {
        const ResurrectKind& kind = *ResurrectKindOf(id);
        ShowObjectOf(this->*kind.button, record && record->*kind.gateKills > 0);
    }
}

// Acts as a step back to the resurrect menu rather than closing both panels.
void UIManager::ResurrectChoiceMenuOff() {
    Show(ResurrectChoiceMenu, false);
    Show(ResurrectMenu, true);
}

// ---------------------------------------------------------------- buying back

void UIManager::ResurrectZombie() {
    // The numbers in these wrappers are ids from the table in ResurrectKindOf and must change
    // together with it.
    Resurrect(1);
}
void UIManager::ResurrectTank() {
    Resurrect(2);
}
void UIManager::ResurrectGoblin() {
    Resurrect(3);
}
void UIManager::ResurrectWolf() {
    Resurrect(4);
}
void UIManager::ResurrectKnight() {
    Resurrect(5);
}
void UIManager::ResurrectSnake() {
    Resurrect(6);
}
void UIManager::ResurrectDemon() {
    Resurrect(7);
}
void UIManager::ResurrectStatue() {
    Resurrect(8);
}

// Trades XP and one gate kill for one summon of the kind. With 100 XP and two Tank gate kills, a
// call leaves 40 XP, one more Tank summon and one gate kill; a second call is refused, as 40 is
// below 60.
void UIManager::Resurrect(int kindId) {
    const ResurrectKind* kind = ResurrectKindOf(kindId);
    PlayerStats* record = OwnRecord();
    // Both pointers are dereferenced below, including after a refused purchase.
    if (!kind || !record) return;
    // Short of XP: nothing happens and the button stays for a later try.
    if (record->PlayerXP >= kind->price) {
        record->PlayerXP = engine::SaturatingSub(record->PlayerXP, kind->price);
        record->*kind->summons = engine::SaturatingAdd(record->*kind->summons, 1);
        record->*kind->gateKills = engine::SaturatingSub(record->*kind->gateKills, 1);
    } else {
        // A refusal leaves XP, summons and gate kills unchanged.
        sound::PlayCue(scene(), "deny");
    }
    // The button goes only when the last gate kill is used up, so a kind killed three times can be
    // bought three times without reopening the menu.
    if (record->*kind->gateKills == 0) ShowObjectOf(this->*kind->button, false);
}

// ---------------------------------------------------------------- bestiary

void UIManager::UpdateBestiaryUI() {
    const PlayerStats* record = OwnRecord();
    for (std::size_t i = 0; i < bestiaryEntries.size(); ++i) {
        const BestiaryEntry& row = bestiaryEntries[i];
        // Rows past the six listed kinds keep this nameless text and the faded look.
        std::string text = " XP Cost: ???";
        float alpha = kLockedAlpha;
        if (i < kBestiaryRows.size()) {
            const ResurrectKind& kind = *ResurrectKindOf(kBestiaryRows[i]);
            const std::string name = kind.bestiaryName;
            // A kind never killed shows its name but not its price; a missing record counts as
            // never killed.
            if (!record || record->*kind.kills <= 0) {
                text = name + " XP Cost: ???";
            } else {
                const bool inSlot = record->Summon1ID == kind.id || record->Summon2ID == kind.id ||
                                    record->Summon3ID == kind.id;
                // Standing in a slot wins over having summons in stock. A kind with neither gets
                // an empty marker, so a Goblin row reads "Goblin XP Cost: 30" plus a trailing
                // space.
                const std::string marker =
                    inSlot ? kAlreadySummoned : (record->*kind.summons > 0 ? kAvailable : "");
                text = name;
                text.append(" XP Cost: ").append(std::to_string(kind.price)).append(" ").append(marker);
                alpha = 1;
            }
        }
        // Label and fade group are checked separately, so a row that has just one of them is still
        // updated.
        if (engine::Text* label = row.enemyText.get()) label->text = text;
        if (engine::FadeGroup* group = row.canvasGroup.get()) group->alpha = alpha;
    }
}

// Works as a toggle: a second call while the panel is shown closes it. The rows are rewritten in
// both cases.
void UIManager::OpenBestiary() {
    if (IsShown(bestiaryPanel))
        CloseBestiary();
    else
        Show(bestiaryPanel, true);
    UpdateBestiaryUI();
}

void UIManager::CloseBestiary() {
    Show(bestiaryPanel, false);
}
