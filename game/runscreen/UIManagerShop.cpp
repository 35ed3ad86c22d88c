// The upgrade shop: attack damage, maximum health, healing and a wider attack box, paid in XP.
#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "game/effects/ButtonShaker.h"
#include "game/effects/Haptics.h"
#include "game/effects/SoundCues.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/RunScreenPanels.h"
#include "game/runscreen/UIManager.h"

using runscreen::SetText;

namespace {

constexpr int kMaxHealthPrice = 20;
constexpr int kMaxHealthStep = 10;
constexpr int kHealPrice = 10;
// The attack box stops growing once its width has passed this.
constexpr float kRangeCap = 12.0f;
constexpr float kRefusalShakeSeconds = 0.3f;
constexpr float kRefusalShakeStrength = 10;

// Each point of attack damage already held adds 15 to the price: at 10 damage it is 10 × 15 + 50 =
// 200, at 11 it is 215. The saturating calls hold a huge stat at the int limit instead of letting
// the price wrap to a negative one.
float DamageCostFor(const PlayerStats& s) {
    return static_cast<float>(engine::SaturatingAdd(engine::SaturatingMul(s.PAtkDam, 15), 50));
}
// Priced by the number of widenings bought, not by the width reached: the first costs 100, the
// fourth 3 × 10 + 100 = 130.
float RangeCostFor(const PlayerStats& s) {
    return static_cast<float>(engine::SaturatingAdd(engine::SaturatingMul(s.PAtkRangeCount, 10), 100));
}
// A twentieth of the maximum, with the fraction dropped: 100 and 110 both heal 5, 120 heals 6. One
// step of maximum health can therefore leave the amount unchanged.
int HealPoints(const PlayerStats& s) {
    return s.PlayerMaxHealth / 20;
}

// Rounds the way the purchases round their stored cost, so the label and the charge agree.
std::string XpText(float cost) {
    return std::to_string(engine::RoundHalfEven(cost)) + " xp";
}

// Compares the squared length, so anything shorter than 0.00001 counts as zero.
bool IsZero(engine::Vec3 v) {
    return v.x * v.x + v.y * v.y + v.z * v.z < 1e-10f;
}

}  // namespace

// ---------------------------------------------------------------- labels

void UIManager::ShowDamageCost() {
    // Without a record the last computed cost stays and is shown again.
    if (PlayerStats* record = Record()) DamageUpgradeCost = DamageCostFor(*record);
    SetText(DamageUpgradeCostUI, XpText(DamageUpgradeCost));
}

void UIManager::ShowRangeCost() {
    PlayerStats* record = Record();
    if (!record) return;
    RangeUpgradeCost = RangeCostFor(*record);
    // The same width test as in IncreaseAtkRange: at exactly 12 there is still a price, beyond it
    // the label reads MAX.
    SetText(RangeCostUI, record->PAtkRange.x <= kRangeCap ? XpText(RangeUpgradeCost) : std::string("MAX"));
}

void UIManager::ShowHealAmount() {
    if (PlayerStats* record = Record())
        SetText(HealAmount, "Heal " + std::to_string(HealPoints(*record)) + "HP");
}

// ---------------------------------------------------------------- feedback

void UIManager::RefusePurchase(std::string_view buttonName) {
    // The name has to match a child of the shop menu. If the menu, the button or its shaker is
    // absent, only the shake is left out; the buzz and the sound still follow.
    if (engine::GameObject* shop = UpgradesMenuUI.get())
        if (engine::GameObject* button = shop->transform.Find(buttonName))
            if (ButtonShaker* shaker = button->GetComponent<ButtonShaker>())
                StartRoutine(shaker->ShakeButton(kRefusalShakeSeconds, kRefusalShakeStrength));
    haptics::Buzz(engine());
    sound::PlayCue(scene(), "deny");
}

// The label only lends its position; its text is not read.
void UIManager::SpawnBoostText(const engine::Ref<engine::Text>& label) {
    engine::Text* at = label.get();
    if (!at || !boostTextPrefab) return;
    // Where the label is drawn: a label anchored to an edge of the screen is laid out from that
    // edge, which its plain position does not know.
    engine::Vec3 where = at->transform().position();
    if (auto* rt = at->GetComponent<engine::RectTransform>(); rt && rt->canvas()) {
        // The pivot is measured within the canvas, so the canvas position is added: a canvas at
        // (960, 540) and a pivot at (-300, 200) give (660, 740). Depth stays the label's own.
        engine::Vec2 p = rt->RectInCanvas().pivotPos;
        engine::Vec3 origin = rt->canvas()->transform().position();
        where = {origin.x + p.x, origin.y + p.y, where.z};
    }
    scene().Instantiate(boostTextPrefab, where + boostTextOffset, engine::Quat::Identity(),
                        canvasTransform.get());
}

// ---------------------------------------------------------------- the shop menu

void UIManager::UpgradeMenuOn() {
    MenuSwitch(DefultMenuUI, UpgradesMenuUI);
    // These calls also store the damage and range costs that the purchases charge later, so they
    // belong to opening the shop and not just to its looks.
    ShowDamageCost();
    ShowHealAmount();
    ShowRangeCost();
}

void UIManager::UpgradeMenuOff() {
    MenuSwitch(UpgradesMenuUI, DefultMenuUI);
}

// ---------------------------------------------------------------- purchases

void UIManager::UpgradeDamage() {
    PlayerStats* record = Record();
    if (!record) return;
    // Charges the stored cost, the one on the label. With 230 XP at 10 damage, 200 is paid, 30 XP
    // remain and the next price is 215.
    const int cost = engine::RoundHalfEven(DamageUpgradeCost);
    if (record->PlayerXP < cost) {
        RefusePurchase("+AtkDam");
        return;
    }
    record->PlayerXP = engine::SaturatingSub(record->PlayerXP, cost);
    record->PAtkDam = engine::SaturatingAdd(record->PAtkDam, 1);
    // Has to come after the raise, because the new price is worked out from PAtkDam.
    ShowDamageCost();
    SpawnBoostText(DamageUpgradeCostUI);
}

void UIManager::UpgradeMaxHealth() {
    PlayerStats* record = Record();
    if (!record) return;
    if (record->PlayerXP < kMaxHealthPrice) {
        RefusePurchase("+MaxHealth");
        return;
    }
    // Only the ceiling rises; the new room has to be healed.
    record->PlayerMaxHealth = engine::SaturatingAdd(record->PlayerMaxHealth, kMaxHealthStep);
    record->PlayerXP = engine::SaturatingSub(record->PlayerXP, kMaxHealthPrice);
    // The heal amount is a share of the maximum that has just risen.
    ShowHealAmount();
    // Falls back to the heal label when the scene has no label for this price.
    SpawnBoostText(MaxHealthCostUI ? MaxHealthCostUI : HealAmount);
}

void UIManager::Heal() {
    PlayerStats* record = Record();
    if (!record) return;
    // Full health is refused like missing XP, so a heal that could restore nothing costs nothing.
    if (record->PlayerXP < kHealPrice || record->PlayerHealth >= record->PlayerMaxHealth) {
        RefusePurchase("Heal");
        return;
    }
    // Capped at the maximum: 97 of 100 plus 5 ends at 100, and the full price is still taken.
    record->PlayerHealth =
        std::min(engine::SaturatingAdd(record->PlayerHealth, HealPoints(*record)), record->PlayerMaxHealth);
    record->PlayerXP = engine::SaturatingSub(record->PlayerXP, kHealPrice);
    sound::PlayCue(scene(), "heal");
    SpawnBoostText(HealAmount);
}

void UIManager::IncreaseAtkRange() {
    PlayerStats* record = Record();
    if (!record) return;
    const int cost = engine::RoundHalfEven(RangeUpgradeCost);
    engine::GameObject* box = hitbox.get();
    if (record->PlayerXP >= cost && record->PAtkRange.x <= kRangeCap) {
        // Without an attack box there is nothing to widen, and nothing is charged for it.
        if (!box) return;
        record->PlayerXP = engine::SaturatingSub(record->PlayerXP, cost);
        record->PAtkRangeCount = engine::SaturatingAdd(record->PAtkRangeCount, 1);
        // Worked out after the count went up, so this is already the price of the next widening.
        RangeUpgradeCost = RangeCostFor(*record);
        SetText(RangeCostUI, XpText(RangeUpgradeCost));

        // Grows toward -x only: the face at +x, next to the player, stays where it is.
        const engine::Vec3 s = box->transform.localScale;
        const engine::Vec3 p = box->transform.localPosition;
        box->transform.localScale = {s.x + record->PAtkRangeIncrease, s.y, s.z};
        // Scaling widens the box on both sides of its centre, so the centre moves half the
        // increase toward -x. Width 3 at x = -2 spans -3.5 to -0.5; widened by 1 and moved to -2.5
        // it spans -4.5 to -0.5.
        box->transform.localPosition = {p.x + record->PAtkRangeIncrease * -0.5f, p.y, p.z};
        // The recorded width is what the cap test reads and what ApplyPAtkRangeOnLoad puts back on
        // the box.
        record->PAtkRange = box->transform.localScale;
        SpawnBoostText(RangeCostUI);
    } else if (record->PAtkRange.x >= kRangeCap) {
        SetText(RangeCostUI, "MAX");
    } else {
        RefusePurchase("+AtkRange");
    }
}

// ---------------------------------------------------------------- attack box

void UIManager::ApplyPAtkRangeOnLoad() {
    PlayerData* store = PlayerData::Instance();
    engine::GameObject* box = hitbox.get();
    if (!store || !box) return;
    const PlayerStats& record = store->playerStats;
    // A zero size means no size is recorded: the box keeps its authored scale and position, since
    // a zero scale would flatten it.
    if (IsZero(record.PAtkRange)) return;
    box->transform.localScale = record.PAtkRange;
    if (!IsZero(record.PAtkRangePosition)) box->transform.localPosition = record.PAtkRangePosition;
}

// Reports the recorded size, not the live box; without a store it is the zero vector.
engine::Vec3 UIManager::GetCurrentScale() const {
    PlayerData* store = PlayerData::Instance();
    return store ? store->playerStats.PAtkRange : engine::Vec3{};
}
