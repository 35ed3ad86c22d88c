// Run screen start-up, HUD, the infinite mode's death screen, pause, difficulty, the scripted
// waves' end-of-wave menu, the way back to the start screen and the menu fades.
#include "game/runscreen/UIManager.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "game/SceneNames.h"
#include "game/enemies/BaseEnemy.h"
#include "game/gates/GateController.h"
#include "game/profile/GameManager.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/RunScreenPanels.h"
#include "game/summons/SummonDamage.h"
#include "game/summons/Summoner.h"
#include "game/waves/EnemySpawner.h"
#include "game/waves/InfiniteSpawner.h"

using runscreen::Show;
using runscreen::ShowObjectOf;

namespace {

bool InStartScreen(const engine::Engine& engine) {
    return engine.ActiveSceneName() == scenes::kStartScreen;
}

}  // namespace

PlayerStats* UIManager::Record() const {
    PlayerData* store = PlayerData::Instance();
    return store ? &store->playerStats : nullptr;
}

PlayerStats* UIManager::OwnRecord() const {
    PlayerData* store = playerData.get();
    return store ? &store->playerStats : nullptr;
}

// ---------------------------------------------------------------- start-up

void UIManager::OnStart() {
    engine::Scene& s = scene();
    playerData = s.FindFirst<PlayerData>();
    enemySpawner = s.FindFirst<EnemySpawner>();
    gameManager = s.FindFirst<GameManager>();
    summoner = s.FindFirst<Summoner>();
    infiniteSpawner = s.FindFirst<InfiniteSpawner>();
    gateController = s.FindFirst<GateController>();
    summonDamage = s.FindFirst<SummonDamage>();
    uiManager = s.FindFirst<UIManager>();

    // A run screen opens running and unpaused, whichever way the player came: the pause menu or
    // the death screen of the scene before froze time, and a run must not start frozen.
    engine().time().timeScale = 1;

    Show(DefultMenuUI, true);
    Show(EndOfWaveMenuUI, false);

    engine::Ref<UIManager> self(this);
    if (engine::Slider* slider = gateSlider.get()) {
        slider->minValue = 1;
        slider->maxValue = 4;
        // Placed before the handler is attached, so showing the current gate recolours nothing.
        if (GateController* gate = gateController.get())
            slider->SetValueWithoutNotify(static_cast<float>(gate->GateID));
        else
            slider->Refresh();
        slider->onValueChanged.AddListener([self](float value) {
            if (UIManager* ui = self.get()) ui->AdjustGateID(value);
        });
    }
    if (engine::Button* button = pauseButton.get())
        button->onClick.AddListener([self] {
            if (UIManager* ui = self.get()) ui->PauseGame();
        });
    if (engine::Button* button = resumeButton.get())
        button->onClick.AddListener([self] {
            if (UIManager* ui = self.get()) ui->ResumeGame();
        });

    PlayerStats* record = Record();
    if (record) {
        // The record's defaults until the save file arrives a frame from now.
        if (engine::GameObject* box = hitbox.get()) {
            box->transform.localScale = record->PAtkRange;
            box->transform.localPosition = record->PAtkRangePosition;
        }
        record->InfiniteHighscore = static_cast<float>(engine().preferences().GetInt("Highscore", 0));
    }
    AdjustHighscoreUI();

    const bool infinite = record ? record->IsInfinite : true;
    ShowObjectOf(waveDisplay, infinite);
    ShowObjectOf(waveGateDisplay, !infinite);
}

// ---------------------------------------------------------------- HUD

void UIManager::OnFixedStep() {
    PlayerStats* record = Record();
    if (!record) return;
    InfiniteSpawner* spawner = infiniteSpawner.get();

    // A last blow can take health below zero; the record keeps it, the player is shown 0.
    hud_.health.Show(playerHealthDisplay, "Health: ", std::max(record->PlayerHealth, 0), "/",
                     record->PlayerMaxHealth);
    hud_.xp.Show(xpDisplay, "XP: ", record->PlayerXP);
    if (spawner) hud_.gateWave.Show(waveGateDisplay, "G-Wave: ", spawner->waveGateCounter);
    hud_.wave.ShowRounded(waveDisplay, "Wave: ", record->InfiniteWaveCount);
    if (spawner) hud_.nextWave.Show(NextWaveStart, "Start Wave ", spawner->waveCounter);

    if (record->InfiniteWaveCount > record->InfiniteHighscore)
        record->InfiniteHighscore = record->InfiniteWaveCount;
    ShowHighscore(*record);
    if (record->PlayerHealth <= 0) InfinitePlayerDeath();
}

void UIManager::AdjustHighscoreUI() {
    if (PlayerStats* record = Record()) ShowHighscore(*record);
}

void UIManager::ShowHighscore(const PlayerStats& record) {
    hud_.highscore.ShowRounded(InfiniteHighscoreUI, "Highscore: ", record.InfiniteHighscore);
}

// ---------------------------------------------------------------- death screen

void UIManager::InfinitePlayerDeath() {
    PlayerStats* record = Record();
    if (!record || record->PlayerHealth > 0) return;

    Show(InfiniteDeathUI, true);
    // Health is still gone while the enemies fall, so the wipe pays no XP.
    KillAllEnemies();
    engine().time().timeScale = 0;
    if (InfiniteSpawner* spawner = infiniteSpawner.get())
        spawner->waveCounter = engine::RoundHalfEven(static_cast<float>(spawner->waveCounter) * 0.4f);
    // Refilled in the same step, so one death raises the death screen once.
    if (PlayerStats* after = Record()) after->PlayerHealth = after->PlayerMaxHealth;
}

void UIManager::KillAllEnemies() {
    std::vector<engine::Ref<BaseEnemy>> enemies;
    for (engine::GameObject* object : scene().FindAllWithTag("Enemy"))
        if (BaseEnemy* enemy = object->GetComponent<BaseEnemy>()) enemies.emplace_back(enemy);
    for (auto& enemy : enemies)
        if (BaseEnemy* e = enemy.get()) e->Die();
}

void UIManager::CloseInfiniteMenu() {
    engine().time().timeScale = 1;
    Show(InfiniteDeathUI, false);
}

// ---------------------------------------------------------------- pause

void UIManager::PauseGame() {
    // The start screen has no taps to hold back; it only freezes.
    if (!InStartScreen(engine()))
        if (UIManager* ui = uiManager.get()) ui->IsPaused = true;
    ShowObjectOf(pauseButton, false);
    Show(PauseMenu, true);
    ShowObjectOf(resumeButton, true);
    engine().time().timeScale = 0;
}

void UIManager::ResumeGame() {
    if (!InStartScreen(engine()))
        if (UIManager* ui = uiManager.get()) ui->IsPaused = false;
    engine().time().timeScale = 1;
    ShowObjectOf(pauseButton, true);
    Show(PauseMenu, false);
    DifficultyMenuOff();
    ShowObjectOf(resumeButton, false);
}

// ---------------------------------------------------------------- difficulty

void UIManager::DifficultyMenuOn() {
    isDifficultyMenuOn = !isDifficultyMenuOn;
    Show(DifficultyMenu, isDifficultyMenuOn);
}

void UIManager::DifficultyMenuOff() {
    Show(DifficultyMenu, false);
    isDifficultyMenuOn = false;
}

// Enemies already out keep their numbers; the ones placed from now on read the new id.
void UIManager::SetDifficultyEasy() {
    if (PlayerStats* record = Record()) record->DifficultyID = 1;
}

void UIManager::SetDifficultyMedium() {
    if (PlayerStats* record = Record()) record->DifficultyID = 2;
}

void UIManager::SetDifficultyHard() {
    if (PlayerStats* record = Record()) record->DifficultyID = 3;
}

// ---------------------------------------------------------------- scripted waves

void UIManager::EndOfWaveMenuOn() {
    if (EnemySpawner* spawner = enemySpawner.get()) spawner->EndOfWaveMenuIsOn = true;
    Show(EndOfWaveMenuUI, true);
}

void UIManager::EndOfWaveMenuUIOff() {
    Show(EndOfWaveMenuUI, false);
    if (EnemySpawner* spawner = enemySpawner.get()) spawner->EndOfWaveMenuIsOn = false;
}

void UIManager::StartNextWave() {
    if (GameManager* manager = gameManager.get()) manager->CurrentWave += 1;
    if (EnemySpawner* spawner = enemySpawner.get()) spawner->WaveStart = true;
    EndOfWaveMenuUIOff();
}

// ---------------------------------------------------------------- plain panels

void UIManager::DefultMenuOn() {
    Show(DefultMenuUI, true);
}

void UIManager::WaveEndMenuOn() {
    Show(WaveEndMenu, true);
}

void UIManager::MainMenu() {
    if (PlayerData* store = playerData.get()) store->SaveToJson();
    engine().LoadScene(0);
    // Leaving from the pause menu or the death screen must not carry the freeze into the start
    // screen and the next run. This frame's scaled time is already spent, so nothing of the run
    // moves on before the switch; the start screen is reached running.
    engine().time().timeScale = 1;
}

// ---------------------------------------------------------------- menu fades

void UIManager::MenuSwitch(const engine::Ref<engine::GameObject>& from,
                           const engine::Ref<engine::GameObject>& to) {
    StartRoutine(FadeOut(from, kMenuFadeSeconds));
    StartRoutine(FadeIn(to, kMenuFadeSeconds));
}

engine::Routine UIManager::FadeIn(engine::Ref<engine::GameObject> menu, float duration) {
    engine::GameObject* panel = menu.get();
    if (!panel) co_return;
    engine::FadeGroup* group = panel->GetComponent<engine::FadeGroup>();
    if (!group) co_return;  // a panel that cannot fade is left exactly as it is
    panel->SetActive(true);
    co_await FadeCanvasGroup(engine::Ref<engine::FadeGroup>(group), 1, duration);
}

engine::Routine UIManager::FadeOut(engine::Ref<engine::GameObject> menu, float duration) {
    engine::GameObject* panel = menu.get();
    if (!panel) co_return;
    engine::FadeGroup* group = panel->GetComponent<engine::FadeGroup>();
    if (!group) co_return;
    co_await FadeCanvasGroup(engine::Ref<engine::FadeGroup>(group), 0, duration);
}

engine::Routine UIManager::FadeCanvasGroup(engine::Ref<engine::FadeGroup> group, float targetAlpha,
                                           float duration) {
    engine::FadeGroup* g = group.get();
    if (!g) co_return;
    const uint64_t ramp = BeginRamp(*g);
    const float start = g->alpha;
    float t = 0;
    // Unscaled time: menus open and close while the game is frozen.
    while (t < duration) {
        g = group.get();
        if (!g || !IsLatestRamp(*g, ramp)) co_return;
        g->alpha = start + engine::Clamp01(t / duration) * (targetAlpha - start);
        t += engine().time().unscaledDeltaTime;
        co_await engine::NextFrame();
    }
    g = group.get();
    if (!g || !IsLatestRamp(*g, ramp)) co_return;
    g->alpha = targetAlpha;
    g->interactable = g->blocksRaycasts = targetAlpha > 0.9f;
    if (targetAlpha == 0) g->gameObject().SetActive(false);
}

uint64_t UIManager::BeginRamp(engine::FadeGroup& group) {
    std::erase_if(groupRamps_, [](const GroupRamp& r) { return !r.group; });
    const uint64_t ramp = ++lastRamp_;
    for (GroupRamp& r : groupRamps_)
        if (r.group.get() == &group) {
            r.ramp = ramp;
            return ramp;
        }
    groupRamps_.push_back({engine::Ref<engine::FadeGroup>(&group), ramp});
    return ramp;
}

bool UIManager::IsLatestRamp(const engine::FadeGroup& group, uint64_t ramp) const {
    for (const GroupRamp& r : groupRamps_)
        if (r.group.get() == &group) return r.ramp == ramp;
    return false;
}
