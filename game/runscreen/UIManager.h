// The run screen of a game scene: the HUD (health, XP, wave, gate wave, highscore), the death
// screen of the infinite mode, pause, difficulty, the scripted waves' end-of-wave menu, the fades
// between menus, the upgrade shop, the summon slots menu, resurrection and the bestiary, and the
// gate and cosmetic menus. One component with many panels; its operations are spread over
// UIManager*.cpp by concern.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerStats.h"
#include "game/runscreen/BestiaryEntry.h"
#include "game/runscreen/RunScreenPanels.h"

class EnemySpawner;
class GameManager;
class GateController;
class InfiniteSpawner;
class PlayerController;
class PlayerData;
class SummonDamage;
class Summoner;

class UIManager : public engine::Component {
  public:
    // ---- HUD labels and panels, authored with the scene ----
    engine::Ref<engine::Text> playerHealthDisplay;
    engine::Ref<engine::Text> xpDisplay;
    engine::Ref<engine::Text> waveDisplay;      // shown in the infinite mode
    engine::Ref<engine::Text> waveGateDisplay;  // shown in gate scenes
    engine::Ref<engine::GameObject> EndOfWaveMenuUI;
    engine::Ref<engine::Text> RangeCostUI;
    engine::Ref<engine::Text> NextWaveStart;
    engine::Ref<engine::Text> DamageUpgradeCostUI;
    engine::Ref<engine::Text> InfiniteHighscoreUI;
    engine::Ref<engine::Text> HealAmount;
    engine::Ref<engine::GameObject> SummonMenuUI;
    engine::Ref<engine::GameObject> InfiniteDeathUI;
    // Holds the shop buttons "+AtkDam", "+AtkRange", "+MaxHealth" and "Heal" as direct children.
    engine::Ref<engine::GameObject> UpgradesMenuUI;
    // "Defult" is intended: the panel keeps the name it has always had; do not correct it.
    engine::Ref<engine::GameObject> DefultMenuUI;
    engine::Ref<engine::GameObject> Slider1Carrier;
    engine::Ref<engine::GameObject> Slider2Carrier;
    engine::Ref<engine::GameObject> Slider3Carrier;
    engine::Ref<engine::GameObject> GateMenu;
    engine::Ref<engine::GameObject> GateOptions;
    engine::Ref<engine::GameObject> GateButton;
    engine::Ref<engine::GameObject> GateCosmeticMenu;
    engine::Ref<engine::GameObject> CosmeticMenu;
    engine::Ref<engine::GameObject> BackgroundSelect;
    engine::Ref<engine::GameObject> DifficultyMenu;
    // Shown by the gate spawner when its gate run is over.
    engine::Ref<engine::GameObject> EndGateMenu;
    engine::Ref<engine::GameObject> WaveEndMenu;
    engine::Ref<engine::GameObject> ResurrectMenu;
    engine::Ref<engine::GameObject> ResurrectChoiceMenu;
    engine::Ref<engine::GameObject> PauseMenu;

    // ---- summon slots menu ----
    engine::Ref<engine::Slider> summon1Slider;
    engine::Ref<engine::Slider> summon2Slider;
    engine::Ref<engine::Slider> summon3Slider;
    engine::Ref<engine::Text> summon1DMG;
    engine::Ref<engine::Text> summon2DMG;
    engine::Ref<engine::Text> summon3DMG;
    engine::Ref<engine::Text> summon1Name;
    engine::Ref<engine::Text> summon2Name;
    engine::Ref<engine::Text> summon3Name;
    engine::Ref<engine::GameObject> SummonBanner;

    // ---- resurrect buttons, one per enemy kind (they start hidden) ----
    engine::Ref<engine::Button> tankButton;
    engine::Ref<engine::Button> zombieButton;
    engine::Ref<engine::Button> dKnightButton;
    engine::Ref<engine::Button> goblinButton;
    engine::Ref<engine::Button> snakeButton;
    engine::Ref<engine::Button> wolfButton;
    engine::Ref<engine::Button> demonButton;
    engine::Ref<engine::Button> statueButton;

    // Stand-ins for kinds not yet met; only the scene uses them.
    engine::Ref<engine::Button> lockedTank;
    engine::Ref<engine::Button> lockedZombie;
    engine::Ref<engine::Button> lockedDKnight;
    engine::Ref<engine::Button> lockedGoblin;
    engine::Ref<engine::Button> lockedSnake;
    engine::Ref<engine::Button> lockedWolf;
    engine::Ref<engine::Button> lockedDemon;
    engine::Ref<engine::Button> lockedStatue;

    // ---- kind buttons of the three slot choosers ----
    engine::Ref<engine::Button> tankSummon1Button;
    engine::Ref<engine::Button> zombieSummon1Button;
    engine::Ref<engine::Button> dKnightSummon1Button;
    engine::Ref<engine::Button> goblinSummon1Button;
    engine::Ref<engine::Button> snakeSummon1Button;
    engine::Ref<engine::Button> wolfSummon1Button;
    engine::Ref<engine::Button> emptySummon1Button;
    engine::Ref<engine::Button> demonSummon1Button;
    engine::Ref<engine::Button> statueSummon1Button;

    engine::Ref<engine::Button> tankSummon2Button;
    engine::Ref<engine::Button> zombieSummon2Button;
    engine::Ref<engine::Button> dKnightSummon2Button;
    engine::Ref<engine::Button> goblinSummon2Button;
    engine::Ref<engine::Button> snakeSummon2Button;
    engine::Ref<engine::Button> wolfSummon2Button;
    engine::Ref<engine::Button> emptySummon2Button;
    engine::Ref<engine::Button> demonSummon2Button;
    engine::Ref<engine::Button> statueSummon2Button;

    engine::Ref<engine::Button> tankSummon3Button;
    engine::Ref<engine::Button> zombieSummon3Button;
    engine::Ref<engine::Button> dKnightSummon3Button;
    engine::Ref<engine::Button> goblinSummon3Button;
    engine::Ref<engine::Button> snakeSummon3Button;
    engine::Ref<engine::Button> wolfSummon3Button;
    engine::Ref<engine::Button> emptySummon3Button;
    engine::Ref<engine::Button> demonSummon3Button;
    engine::Ref<engine::Button> statueSummon3Button;

    // ---- shop prices in XP: recomputed from the record when the shop opens and after a purchase ----
    float DamageUpgradeCost = 0;
    float RangeUpgradeCost = 0;

    engine::Ref<engine::Button> pauseButton;   // bound to PauseGame when the run screen starts
    engine::Ref<engine::Button> resumeButton;  // bound to ResumeGame when the run screen starts
    engine::Ref<engine::Button> DifficultyButton;
    engine::Ref<engine::Slider> healthBar;
    engine::Ref<PlayerController> playerController;

  private:
    // Partners, looked up when the run screen starts; any of them may be missing.
    engine::Ref<PlayerData> playerData;
    engine::Ref<EnemySpawner> enemySpawner;
    engine::Ref<GameManager> gameManager;
    engine::Ref<Summoner> summoner;
    engine::Ref<SummonDamage> summonDamage;  // any one hit box; only its damage formula is used
    engine::Ref<InfiniteSpawner> infiniteSpawner;
    engine::Ref<GateController> gateController;
    engine::Ref<UIManager> uiManager;  // the run screen the tap input reads IsPaused from

  public:
    // Enemy kind id standing in each summon slot; 0 is an empty slot.
    int summon1Value = 0;
    int summon2Value = 0;
    int summon3Value = 0;

    engine::Ref<engine::Slider> gateSlider;
    // The player's attack box: its local scale and local position are the attack range.
    engine::Ref<engine::GameObject> hitbox;
    bool isDifficultyMenuOn = false;
    std::vector<BestiaryEntry> bestiaryEntries;
    // True while the game is paused (never in the start screen); taps are ignored meanwhile.
    bool IsPaused = false;
    // The rising text placed over a label after a purchase, under canvasTransform.
    engine::Template boostTextPrefab;
    engine::Ref<engine::GameObject> canvasTransform;
    engine::Vec3 boostTextOffset{0, 80, 0};
    engine::Ref<engine::GameObject> bestiaryPanel;
    // The maximum health price label: a health upgrade's rising text starts there, over its own
    // button. Without it, the text starts at HealAmount.
    engine::Ref<engine::Text> MaxHealthCostUI;

    // ---- life cycle ----
    void OnStart() override;
    void OnFixedStep() override;  // HUD refresh, highscore, death check

    // ---- HUD and run flow ----
    void AdjustHighscoreUI();
    void InfinitePlayerDeath();
    void CloseInfiniteMenu();
    void PauseGame();
    void ResumeGame();
    void DifficultyMenuOn();
    void DifficultyMenuOff();
    void SetDifficultyEasy();
    void SetDifficultyMedium();
    void SetDifficultyHard();
    void EndOfWaveMenuOn();
    void EndOfWaveMenuUIOff();
    void StartNextWave();
    void DefultMenuOn();  // spelled as its panel, DefultMenuUI, on purpose
    void WaveEndMenuOn();
    void MainMenu();

    // ---- upgrade shop ----
    void UpgradeMenuOn();
    void UpgradeMenuOff();
    void UpgradeDamage();
    void UpgradeMaxHealth();
    void Heal();
    void IncreaseAtkRange();
    void ApplyPAtkRangeOnLoad();
    engine::Vec3 GetCurrentScale() const;

    // ---- summon slots menu ----
    void SummonMenuOn();
    void SummonMenuOff();
    void AdjustSummonValue(float value);
    void AdjustSummon2Value(float value);
    void AdjustSummon3Value(float value);
    void Summon1MenuOn();
    void Summon2MenuOn();
    void Summon3MenuOn();
    void Summon1ButtonsActivate();
    void Summon2ButtonsActivate();
    void Summon3ButtonsActivate();

    // ---- resurrection and bestiary ----
    void ResetGateKills();
    void ResurrectMenuOn();
    void ResurrectMenuOff();
    void ResurrectChoiceMenuOn();
    void ResurrectChoiceMenuOff();
    void ResurrectZombie();
    void ResurrectTank();
    void ResurrectGoblin();
    void ResurrectWolf();
    void ResurrectKnight();
    void ResurrectSnake();
    void ResurrectDemon();
    void ResurrectStatue();
    void UpdateBestiaryUI();
    void OpenBestiary();
    void CloseBestiary();

    // ---- gate and cosmetic menus ----
    void AdjustGateID(float value);
    void GateMenuOn();
    void GateMenuOff();
    void GateOptionsOn();
    void GateOptionsOff();
    void CosmeticMenuOn();
    void CosmeticMenuOff();
    void BackgroundMenuOn();
    void BackgroundMenuOff();
    void GateCosmeticMenuOn();
    void GateCosmeticMenuOff();

    // Every menu switch fades for this long, in unscaled seconds.
    static constexpr float kMenuFadeSeconds = 0.25f;

  private:
    // ---- run flow ----
    void KillAllEnemies();
    engine::Routine FadeIn(engine::Ref<engine::GameObject> menu, float duration);
    engine::Routine FadeOut(engine::Ref<engine::GameObject> menu, float duration);
    engine::Routine FadeCanvasGroup(engine::Ref<engine::FadeGroup> group, float targetAlpha, float duration);
    // Fades `from` out and `to` in together.
    void MenuSwitch(const engine::Ref<engine::GameObject>& from, const engine::Ref<engine::GameObject>& to);
    // A panel fades one way at a time: each ramp takes a new number for its group, and a ramp
    // whose number is no longer the group's latest stops where it is.
    uint64_t BeginRamp(engine::FadeGroup& group);
    bool IsLatestRamp(const engine::FadeGroup& group, uint64_t ramp) const;

    // The record through the scene's store, and through the store found at start-up.
    PlayerStats* Record() const;
    PlayerStats* OwnRecord() const;

    // ---- shop ----
    // A purchase the player cannot make: shake its button under the shop and buzz the phone.
    void RefusePurchase(std::string_view buttonName);
    void SpawnBoostText(const engine::Ref<engine::Text>& label);
    void ShowDamageCost();
    void ShowRangeCost();
    void ShowHealAmount();

    // ---- summons ----
    struct SlotFields;
    static const SlotFields& Slot(int slot);
    void AdjustSlot(int slot, float value);
    void ShowSlotDamage(int slot);
    void SlotMenuOn(int slot);
    void SlotButtonsActivate(int slot);

    // ---- resurrection ----
    struct ResurrectKind;
    // The kind of an enemy kind id, or nullptr for anything outside 1 to 8.
    static const ResurrectKind* ResurrectKindOf(int id);
    void Resurrect(int kindId);

    struct GroupRamp {
        engine::Ref<engine::FadeGroup> group;
        uint64_t ramp = 0;
    };
    std::vector<GroupRamp> groupRamps_;
    uint64_t lastRamp_ = 0;

    // ---- HUD ----
    void ShowHighscore(const PlayerStats& record);
    struct HudCounters {
        runscreen::Counter health, xp, gateWave, wave, nextWave, highscore;
    } hud_;
};
