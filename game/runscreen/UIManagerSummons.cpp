// The summon slots menu: which enemy kind stands in each of the three slots.
#include <array>
#include <string>

#include "engine/math.h"
#include "engine/scene.h"
#include "game/enemies/EnemyKinds.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/RunScreenPanels.h"
#include "game/runscreen/UIManager.h"
#include "game/summons/SummonDamage.h"
#include "game/summons/Summoner.h"

using runscreen::SetText;
using runscreen::Show;
using runscreen::ShowObjectOf;

namespace {
using ButtonField = engine::Ref<engine::Button> UIManager::*;
using PanelField = engine::Ref<engine::GameObject> UIManager::*;
using LabelField = engine::Ref<engine::Text> UIManager::*;
using SlotObjectField = engine::Ref<engine::GameObject> Summoner::*;
}  // namespace

// Everything that belongs to one slot, on the run screen, on the summoner and in the record.
struct UIManager::SlotFields {
    // Member pointers name a field without naming an object, so one shared table serves whichever
    // UIManager, Summoner and record is at hand. Slot() fills the fields by position: a field
    // added or moved here has to be added or moved in all three rows there.
    int UIManager::*value;
    int Summoner::*summonerId;
    int PlayerStats::*recordId;
    SlotObjectField hitbox;
    SlotObjectField current;
    SlotObjectField point;
    LabelField damageCaption;
    LabelField nameCaption;
    PanelField carrier;
    // The chooser's kind buttons with the summon count that offers each, in the order they are
    // revealed; the empty slot's button is always offered.
    struct KindButton {
        ButtonField button;
        int PlayerStats::*owned;
    };
    // Sized by the number of enemy kinds. A new kind needs a line in all three slots: a missing
    // one still compiles but leaves null member pointers, which SlotButtonsActivate would then
    // follow. The lines are not in kind id order (goblin, id 3, comes before tank, id 2), so don't
    // index them by id.
    std::array<KindButton, EnemyKinds::kCount> kindButtons;
    ButtonField emptyButton;
};

// Slots are numbered from 1 and the number is not checked, so callers must pass 1, 2 or 3. The
// table is built on the first call and shared from then on.
const UIManager::SlotFields& UIManager::Slot(int slot) {
    static const std::array<SlotFields, 3> slots{{
        {&UIManager::summon1Value,
         &Summoner::Summon1,
         &PlayerStats::Summon1ID,
         &Summoner::Summon1Hitbox,
         &Summoner::currentSummon1,
         &Summoner::Summon1Point,
         &UIManager::summon1DMG,
         &UIManager::summon1Name,
         &UIManager::Slider1Carrier,
         {{{&UIManager::zombieSummon1Button, &PlayerStats::zombieSummon},
           {&UIManager::goblinSummon1Button, &PlayerStats::goblinSummon},
           {&UIManager::tankSummon1Button, &PlayerStats::tankSummon},
           {&UIManager::wolfSummon1Button, &PlayerStats::wolfSummon},
           {&UIManager::dKnightSummon1Button, &PlayerStats::dKnightSummon},
           {&UIManager::snakeSummon1Button, &PlayerStats::snakeSummon},
           {&UIManager::demonSummon1Button, &PlayerStats::demonSummon},
           {&UIManager::statueSummon1Button, &PlayerStats::statueSummon}}},
         &UIManager::emptySummon1Button},
        {&UIManager::summon2Value,
         &Summoner::Summon2,
         &PlayerStats::Summon2ID,
         &Summoner::Summon2Hitbox,
         &Summoner::currentSummon2,
         &Summoner::Summon2Point,
         &UIManager::summon2DMG,
         &UIManager::summon2Name,
         &UIManager::Slider2Carrier,
         {{{&UIManager::zombieSummon2Button, &PlayerStats::zombieSummon},
           {&UIManager::goblinSummon2Button, &PlayerStats::goblinSummon},
           {&UIManager::tankSummon2Button, &PlayerStats::tankSummon},
           {&UIManager::wolfSummon2Button, &PlayerStats::wolfSummon},
           {&UIManager::dKnightSummon2Button, &PlayerStats::dKnightSummon},
           {&UIManager::snakeSummon2Button, &PlayerStats::snakeSummon},
           {&UIManager::demonSummon2Button, &PlayerStats::demonSummon},
           {&UIManager::statueSummon2Button, &PlayerStats::statueSummon}}},
         &UIManager::emptySummon2Button},
        {&UIManager::summon3Value,
         &Summoner::Summon3,
         &PlayerStats::Summon3ID,
         &Summoner::Summon3Hitbox,
         &Summoner::currentSummon3,
         &Summoner::Summon3Point,
         &UIManager::summon3DMG,
         &UIManager::summon3Name,
         &UIManager::Slider3Carrier,
         {{{&UIManager::zombieSummon3Button, &PlayerStats::zombieSummon},
           {&UIManager::goblinSummon3Button, &PlayerStats::goblinSummon},
           {&UIManager::tankSummon3Button, &PlayerStats::tankSummon},
           {&UIManager::wolfSummon3Button, &PlayerStats::wolfSummon},
           {&UIManager::dKnightSummon3Button, &PlayerStats::dKnightSummon},
           {&UIManager::snakeSummon3Button, &PlayerStats::snakeSummon},
           {&UIManager::demonSummon3Button, &PlayerStats::demonSummon},
           {&UIManager::statueSummon3Button, &PlayerStats::statueSummon}}},
         &UIManager::emptySummon3Button},
    }};
    return slots[static_cast<std::size_t>(slot - 1)];
}

// ---------------------------------------------------------------- slot choice

void UIManager::AdjustSummonValue(float value) {
    // The three entry points differ just in the slot number; changes to what a choice does belong
    // in AdjustSlot.
    AdjustSlot(1, value);
}
void UIManager::AdjustSummon2Value(float value) {
    AdjustSlot(2, value);
}
void UIManager::AdjustSummon3Value(float value) {
    AdjustSlot(3, value);
}

// Carries one choice through in order: the stored ids, the hit box, the model, then the captions.
// ShowSlotDamage reads the id back from the slot value, so that has to be written before it runs.
void UIManager::AdjustSlot(int slot, float value) {
    const SlotFields& f = Slot(slot);
    // Rounds to the nearest id, with halves going to the even one: 2.5 gives 2, 3.5 gives 4.
    const int id = engine::RoundHalfEven(value);

    // The three copies of the slot move together; owning the kind is not checked or used up here.
    this->*f.value = id;
    Summoner* slots = summoner.get();
    if (slots) slots->*f.summonerId = id;
    // A missing summoner or record is passed over, and the choice still reaches the others.
    if (PlayerStats* record = Record()) record->*f.recordId = id;

    if (slots) {
        // The kind is set before SpawnSummon switches a hit box back on, because a contact strikes
        // with whatever summonID holds at that moment.
        slots->AssignSummonID(slots->*f.hitbox, id);
        // The current model goes in by reference: SpawnSummon destroys the old one and stores its
        // replacement in the same field.
        slots->SpawnSummon(slots->*f.current, slots->*f.summonerId, slots->*f.point);
    }
    ShowSlotDamage(slot);
    if (Summoner* names = summoner.get()) SetText(this->*f.nameCaption, names->GetSummonNameID(id));
}

// Uses the calculation the strike itself uses, so the caption matches the first hit. Kind 6 at
// wave 10 shows 10 × 6 + 10 × 0.2 = 62. The kind is passed as an argument, so one SummonDamage
// answers for all three slots.
void UIManager::ShowSlotDamage(int slot) {
    const SlotFields& f = Slot(slot);
    SummonDamage* damage = summonDamage.get();
    if (!damage) return;
    const int id = this->*f.value;
    // An empty slot never strikes, so it shows no damage rather than the bare wave bonus.
    const int figure = id == 0 ? 0 : engine::RoundHalfEven(damage->CalculateSummonDamage(id));
    SetText(this->*f.damageCaption, "Damage: " + std::to_string(figure));
}

// ---------------------------------------------------------------- menu

void UIManager::SummonMenuOn() {
    MenuSwitch(DefultMenuUI, SummonMenuUI);
    // Worked out again on opening, since the wave bonus may have grown since a kind was last
    // chosen.
    for (int slot = 1; slot <= 3; ++slot) ShowSlotDamage(slot);
    // The default menu goes at once; only the summon menu fades in.
    Show(DefultMenuUI, false);
    Show(SummonMenuUI, true);
    // No chooser is open until a slot is picked; SlotMenuOn then brings up the one that is wanted.
    for (int slot = 1; slot <= 3; ++slot) Show(this->*Slot(slot).carrier, false);
}

void UIManager::SummonMenuOff() {
    // SlotMenuOn put the banner up, and it would otherwise stay over the default menu.
    Show(SummonBanner, false);
    MenuSwitch(SummonMenuUI, DefultMenuUI);
    // The bestiary marks the kinds that now stand in a slot.
    UpdateBestiaryUI();
}

void UIManager::Summon1MenuOn() {
    SlotMenuOn(1);
}
void UIManager::Summon2MenuOn() {
    SlotMenuOn(2);
}
void UIManager::Summon3MenuOn() {
    SlotMenuOn(3);
}

void UIManager::SlotMenuOn(int slot) {
    Show(SummonBanner, true);
    // Shows the chosen slot's carrier and hides the other two in the same pass, so going straight
    // from slot 1 to slot 3 needs no closing step.
    for (int other = 1; other <= 3; ++other) Show(this->*Slot(other).carrier, other == slot);
    SlotButtonsActivate(slot);
}

void UIManager::Summon1ButtonsActivate() {
    SlotButtonsActivate(1);
}
void UIManager::Summon2ButtonsActivate() {
    SlotButtonsActivate(2);
}
void UIManager::Summon3ButtonsActivate() {
    SlotButtonsActivate(3);
}

// Offers a kind when the record counts at least one summon of it. The counts are only read, so one
// owned kind can be offered in all three slots. Without a record just the empty choice remains.
void UIManager::SlotButtonsActivate(int slot) {
    const SlotFields& f = Slot(slot);
    PlayerStats* record = Record();
    for (const auto& kind : f.kindButtons)
        ShowObjectOf(this->*kind.button, record && record->*kind.owned > 0);
    // Shown whatever is owned, so that a slot can be cleared again.
    ShowObjectOf(this->*f.emptyButton, true);
}
