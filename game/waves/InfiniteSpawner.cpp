/*
 * Runs the endless waves and the fixed gate runs, which share the same steps: write the weights
 * and count for the wave, place enemies one at a time, wait until none stands, pause, repeat. A
 * start step finds the partners and sets the mode flags, then a delayed call by name starts the
 * wave routine. The weight members are the shared state: the wave tables write them and
 * GetRandomEnemyID reads them, so a wave must be set up before its first enemy is placed. Kill
 * counters, templates and weights are all reached through one table indexed by kind id.
 */
#include "game/waves/InfiniteSpawner.h"

#include <array>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/math.h"
#include "game/combat/PlayerController.h"
#include "game/effects/SoundCues.h"
#include "game/enemies/BaseEnemy.h"
#include "game/enemies/EnemyKinds.h"
#include "game/frontend/BackgroundManager.h"
#include "game/gates/GateController.h"
#include "game/profile/GameManager.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"
#include "game/waves/WaveTransitionEffect.h"

namespace {

// The fields that belong to one enemy kind. Indexed by kind id - 1, in the kinds' order.
struct KindFields {
    int kindId;
    // Pointers to members, so one loop or lookup can serve all eight kinds: this->*weight names
    // the spawner's own field, playerStats.*kills the record's.
    engine::Template InfiniteSpawner::*enemy;
    int InfiniteSpawner::*weight;
    int PlayerStats::*kills;
    int PlayerStats::*gateKills;
};

constexpr std::array<KindFields, EnemyKinds::kCount> kKinds{{
    {1, &InfiniteSpawner::zombieEnemy, &InfiniteSpawner::zombieWeight, &PlayerStats::zombieKills,
     &PlayerStats::zombieGateKills},
    {2, &InfiniteSpawner::tankSoldierEnemy, &InfiniteSpawner::tankSoldierWeight, &PlayerStats::tankKills,
     &PlayerStats::tankGateKills},
    {3, &InfiniteSpawner::goblinEnemy, &InfiniteSpawner::goblinWeight, &PlayerStats::goblinKills,
     &PlayerStats::goblinGateKills},
    {4, &InfiniteSpawner::werewolfEnemy, &InfiniteSpawner::werewolfWeight, &PlayerStats::wolfKills,
     &PlayerStats::wolfGateKills},
    {5, &InfiniteSpawner::darkknightEnemy, &InfiniteSpawner::darkknightWeight, &PlayerStats::dKnightKills,
     &PlayerStats::dKnightGateKills},
    {6, &InfiniteSpawner::snakeEnemy, &InfiniteSpawner::snakeWeight, &PlayerStats::snakeKills,
     &PlayerStats::snakeGateKills},
    {7, &InfiniteSpawner::demonEnemy, &InfiniteSpawner::demonWeight, &PlayerStats::demonKills,
     &PlayerStats::demonGateKills},
    {8, &InfiniteSpawner::statueEnemy, &InfiniteSpawner::statueWeight, &PlayerStats::statueKills,
     &PlayerStats::statueGateKills},
}};

// Checked while compiling, because Kind() and the weight loops index by position: a row out of
// place would credit one kind's kills or weight to another.
constexpr bool KindsInIdOrder() {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].kindId != EnemyKinds::kAll[i].id) return false;
    return true;
}
static_assert(KindsInIdOrder(), "kind fields must follow the kind table's ids");

// Null for an id outside the kind table, so callers test the result before using it.
const KindFields* Kind(int id) {
    return EnemyKinds::IsKindId(id) ? &kKinds[static_cast<std::size_t>(id - EnemyKinds::kFirstId)] : nullptr;
}

// The gate template and weight of each roll id, by roll id - 1.
struct GateRollFields {
    GateRollId id;
    engine::Template InfiniteSpawner::*gate;
    int InfiniteSpawner::*weight;
};

// Order matters: SpawnGateByID indexes with the id minus 1, and GetRandomGateID returns a 1-based
// position in this array as the roll id.
constexpr std::array<GateRollFields, 4> kGateRolls{{
    {GateRollId::Common, &InfiniteSpawner::gateCommon, &InfiniteSpawner::gateCommonWeight},
    {GateRollId::Rare, &InfiniteSpawner::gateRare, &InfiniteSpawner::gateRareWeight},
    {GateRollId::Legendary, &InfiniteSpawner::gateLegendary, &InfiniteSpawner::gateLegendaryWeight},
    {GateRollId::Mythic, &InfiniteSpawner::gateMythic, &InfiniteSpawner::gateMythicWeight},
}};

// The infinite waves. Wave 3 is a pack of werewolves, 15 a lone snake, 666 all demons; from 16 on
// the default mix holds.
constexpr KindWeights kInfiniteDefault{5, 3, 2, 1, 1, 0, 0, 0};
// A wave without a row, such as 6 or 8 to 14, uses the default mix.
constexpr WaveWeightRow kInfiniteWeights[] = {
    {1, 1, {5, 0, 5, 0, 1, 0, 0, 0}},   {2, 2, {5, 0, 5, 1, 1, 0, 0, 0}},
    {3, 3, {0, 0, 0, 20, 0, 0, 0, 0}},  {4, 4, {2, 1, 2, 1, 1, 0, 0, 0}},
    {5, 5, {1, 8, 2, 1, 1, 0, 0, 0}},   {7, 7, {5, 3, 2, 5, 6, 0, 0, 0}},
    {15, 15, {0, 0, 0, 0, 0, 1, 0, 0}}, {666, 666, {0, 0, 0, 0, 0, 0, 1, 0}},
};
// A wave without a row gets count 0, which makes EnemiesThisWave fall back to enemiesPerWave.
constexpr WaveCountRow kInfiniteCounts[] = {
    {3, 3, 3},
    {5, 5, 5},
    {7, 7, 5},
    {15, 15, 1},
};
constexpr WaveTable kInfiniteWaves{kInfiniteDefault, kInfiniteWeights, kInfiniteCounts};

// Every seventh wave past the seventh is a small one.
constexpr int kSmallWaveEvery = 7;
constexpr int kSmallWaveCount = 5;
constexpr int kGateWaveEvery = 10;
// Enemies walk in this far apart, and the last one is followed by the same wait.
constexpr float kEnemySpacingSeconds = 0.5f;
constexpr float kFirstWaveDelaySeconds = 1.0f;

}  // namespace

// StartWaveCoroutine is not virtual; the delayed start goes by this string. It must match the name
// given to Invoke in OnStart and StartGateRun, and GateSpawner exposes its own function under it.
InfiniteSpawner::InfiniteSpawner() {
    Expose("StartWaveCoroutine", [this] { StartWaveCoroutine(); });
}

void InfiniteSpawner::FindPartners() {
    playerController = scene().FindFirst<PlayerController>();
    baseEnemy = scene().FindFirst<BaseEnemy>();
    gateController = scene().FindFirst<GateController>();
    uiManager = scene().FindFirst<UIManager>();
    gameManager = scene().FindFirst<GameManager>();
    playerData = scene().FindFirst<PlayerData>();
    backgroundManager = scene().FindFirst<BackgroundManager>();
}

void InfiniteSpawner::OnStart() {
    FindPartners();
    IsInfiniteScene = true;
    // The record carries the mode as well, and SpawnWave reads it there before it removes a gate.
    if (PlayerData* store = playerData.get()) store->playerStats.IsInfinite = true;
    Invoke("StartWaveCoroutine", kFirstWaveDelaySeconds);
}

void InfiniteSpawner::StartWaveCoroutine() {
    StartRoutine(SpawnWave());
    if (GateController* gate = gateController.get()) gate->SwitchColor(gate->GetGateByID(gate->GateID));
}

// The counter is raised before it is used, so a stored count of 4 makes wave 5 the first one
// played. The loop has no exit of its own.
engine::Routine InfiniteSpawner::SpawnWave() {
    // The stored wave is where the run picks up; from here on only the waves count it up.
    if (PlayerData* store = PlayerData::Instance())
        waveCounter = engine::RoundHalfEven(store->playerStats.InfiniteWaveCount);

    for (;;) {
        if (engine::AudioSource* horn = waveHorn.get()) horn->Play();
        waveCounter = engine::SaturatingAdd(waveCounter, 1);
        if (WaveTransitionEffect* banner = waveTransitionEffect.get())
            banner->PlayWaveTransition(waveCounter);
        if (UIManager* ui = uiManager.get()) ui->AdjustHighscoreUI();
        ClearLastWaveEffects();
        // Both calls are virtual and must come before the enemies are placed: the draw reads the
        // weights, and EnemiesThisWave reads the count.
        SetWaveWeights(waveCounter);
        SetCustomEnemyCount(waveCounter);

        // A gate stands from its tenth wave until the next wave that is not a gate wave; one that
        // is still standing at a gate wave is not rolled again.
        engine::GameObject* gate = scene().FindWithTag("Gate");
        if (waveCounter % kGateWaveEvery == 0 && IsInfiniteScene) {
            if (!gate) OpenGateEvent();
        } else if (gate) {
            PlayerData* store = playerData.get();
            // A standing gate is taken away, and its menu closed, only while the record still says
            // the run is infinite; StartGateRun clears that flag.
            if (store && store->playerStats.IsInfinite) {
                scene().Destroy(gate);
                if (UIManager* ui = uiManager.get()) ui->GateMenuOff();
            }
        }

        // Applies to waves 14, 21, 28 and so on, replacing the count set above. The argument is
        // looked up as a wave number, not taken as a count: the row for wave 5 holds 5, so five
        // enemies come. Changing kSmallWaveCount therefore selects another row of kInfiniteCounts.
        if (waveCounter % kSmallWaveEvery == 0 && waveCounter != kSmallWaveEvery)
            SetCustomEnemyCount(kSmallWaveCount);

        // Read once, so a later change to customEnemiesPerWave does not alter a wave already
        // walking in.
        const int enemiesToSpawn = EnemiesThisWave();
        for (int i = 0; i < enemiesToSpawn; ++i) {
            PlaceRandomEnemy();
            co_await engine::Seconds(kEnemySpacingSeconds);
        }
        // Enemies killed during the walk-in do not end the wave early, since this wait starts only
        // after the last one is placed.
        co_await engine::Until([this] { return AreAllEnemiesDead(); });
        co_await engine::Seconds(engine().random().Range(minWaveTime, maxWaveTime));
    }
}

void InfiniteSpawner::SetWaveWeights(int waveNumber) {
    ApplyWaveWeights(kInfiniteWaves, waveNumber);
}

void InfiniteSpawner::SetCustomEnemyCount(int waveNumber) {
    ApplyCustomEnemyCount(kInfiniteWaves, waveNumber);
}

// The defaults go in first so that nothing lingers from the previous row. Wave 15 leaves only the
// snake at 1; wave 16 has no row, and the defaults bring back 5, 3, 2, 1, 1, 0, 0, 0. An entry of
// kWeightKept is skipped in either pass, so that field keeps the value it had before.
void InfiniteSpawner::ApplyWaveWeights(const WaveTable& table, int waveNumber) {
    auto write = [this](const KindWeights& weights) {
        for (std::size_t i = 0; i < kKinds.size(); ++i)
            if (weights[i] != kWeightKept) this->*(kKinds[i].weight) = weights[i];
    };
    write(table.defaultWeights);
    if (const KindWeights* row = table.WeightsFor(waveNumber)) write(*row);
}

void InfiniteSpawner::ApplyCustomEnemyCount(const WaveTable& table, int waveNumber) {
    customEnemiesPerWave = table.CountFor(waveNumber);
}

void InfiniteSpawner::ClearLastWaveEffects() {
    if (!baseEnemy) return;
    for (engine::GameObject* effect : scene().FindAllWithTag("VFX")) scene().Destroy(effect);
}

// A kind without a template places nothing, yet its turn is used up, so the wave is one enemy
// smaller.
void InfiniteSpawner::PlaceRandomEnemy() {
    const int id = GetRandomEnemyID();
    if (engine::Template enemy = SpawnEnemyByID(id))
        scene().Instantiate(enemy, GetRandomPosition(), engine::Quat::Identity());
}

float InfiniteSpawner::DifficultyByID(int id) {
    return EnemyKinds::DifficultyFactor(id);
}

engine::Template InfiniteSpawner::SpawnEnemyByID(int id) const {
    const KindFields* kind = Kind(id);
    return kind ? this->*(kind->enemy) : engine::Template();
}

// An unknown id is logged and dropped; a missing record drops the kill without a message.
void InfiniteSpawner::TrackEnemyKill(int enemyID) {
    const KindFields* kind = Kind(enemyID);
    if (!kind) {
        engine::Log::Warning("Unknown EnemyID " + std::to_string(enemyID) + " \u2014 No kill tracked.");
        return;
    }
    if (PlayerData* store = playerData.get()) {
        int& kills = store->playerStats.*(kind->kills);
        kills = engine::SaturatingAdd(kills, 1);
    }
}

// Raises the gate counter alone. A death that should count in both needs TrackEnemyKill as well.
void InfiniteSpawner::TrackEnemyGateKill(int enemyID) {
    const KindFields* kind = Kind(enemyID);
    if (!kind) {
        engine::Log::Warning("Unknown EnemyID " + std::to_string(enemyID) + " \u2014 No kill tracked.");
        return;
    }
    if (PlayerData* store = playerData.get()) {
        int& gateKills = store->playerStats.*(kind->gateKills);
        gateKills = engine::SaturatingAdd(gateKills, 1);
    }
}

int InfiniteSpawner::GetKillCount(int enemyID) const {
    const KindFields* kind = Kind(enemyID);
    const PlayerData* store = playerData.get();
    return (kind && store) ? store->playerStats.*(kind->kills) : 0;
}

// In wave 2 the weights 5, 0, 5, 1, 1, 0, 0, 0 total 12: a draw of 0 to 4 gives kind 1, 5 to 9
// kind 3, 10 kind 4 and 11 kind 5. A kind at 0 adds nothing to the running sum and is passed over.
int InfiniteSpawner::GetRandomEnemyID() {
    KindWeights weights{};
    int total = 0;
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        weights[i] = this->*(kKinds[i].weight);
        total += weights[i];
    }
    return PickWeighted(weights, engine().random().Range(0, total));
}

engine::Vec3 InfiniteSpawner::GetRandomPosition() {
    // A corner left unset falls back to the spawner itself, so a half-authored box still places
    // enemies somewhere sensible instead of stopping the waves.
    const engine::Vec3 a = spawnPointA ? spawnPointA->transform.position() : transform().position();
    const engine::Vec3 b = spawnPointB ? spawnPointB->transform.position() : transform().position();
    engine::Random& random = engine().random();
    // Each axis is drawn separately, so points fill the whole box rather than the line between its
    // corners.
    const float x = random.Range(a.x, b.x);
    const float y = random.Range(a.y, b.y);
    const float z = random.Range(a.z, b.z);
    return {x, y, z};
}

// Tries the remembered enemy first and searches the scene only when that one no longer counts as
// standing.
bool InfiniteSpawner::AreAllEnemiesDead() const {
    // An object leaves the tag's list only when it is removed (its reference then lapses) or
    // given another tag; one alive, shown and still tagged is one FindWithTag would find.
    if (const engine::GameObject* standing = standingEnemy_.get();
        standing && &standing->scene() == &scene() && standing->activeInHierarchy() &&
        standing->CompareTag("Enemy"))
        return false;
    engine::GameObject* found = scene().FindWithTag("Enemy");
    // Stored even when null, which empties the memory once the wave is down.
    standingEnemy_ = found;
    return found == nullptr;
}

// With the default weights 10, 5, 2 and 1 the total is 18: draws 0 to 9 give common, 10 to 14
// rare, 15 and 16 legendary, and 17 mythic.
int InfiniteSpawner::GetRandomGateID() {
    std::array<int, kGateRolls.size()> weights{};
    int total = 0;
    for (std::size_t i = 0; i < kGateRolls.size(); ++i) {
        weights[i] = this->*(kGateRolls[i].weight);
        total += weights[i];
    }
    return PickWeighted(weights, engine().random().Range(0, total));
}

engine::Template InfiniteSpawner::SpawnGateByID(int id) const {
    std::optional<GateRollId> roll = GateRollIdFrom(id);
    if (!roll) return {};
    return this->*(kGateRolls[static_cast<std::size_t>(ToInt(*roll) - 1)].gate);
}

void InfiniteSpawner::OpenGateEvent() {
    const int rollId = GetRandomGateID();
    const engine::Template gate = SpawnGateByID(rollId);
    // The roll counts even when no gate can be placed.
    if (GateController* controller = gateController.get()) controller->TrackGateRoll(rollId);
    if (gate && gateSpawnPoint) {
        const engine::Transform& at = gateSpawnPoint->transform;
        if (engine::GameObject* placed = scene().Instantiate(gate, at.position(), at.rotation())) {
            // SpawnWave finds the gate by this tag, both to avoid rolling a second one and to
            // remove it later.
            placed->tag = "Gate";
            sound::PlayCue(scene(), "gate");
        }
    }
    if (UIManager* ui = uiManager.get()) ui->GateMenuOn();
}

// ---- gate runs ----

void InfiniteSpawner::StartGateRun(const GateRun& run) {
    // Must come first, as the steps below work through these references and skip whatever is
    // missing.
    FindPartners();
    // The common run has no value here, so GateID stays as it was until ShowGateColour writes it
    // after the delay.
    if (run.gateIdWhenStarted)
        if (GateController* gate = gateController.get()) gate->GateID = ToInt(*run.gateIdWhenStarted);
    IsInfiniteScene = false;
    if (PlayerData* store = playerData.get()) store->playerStats.IsInfinite = false;
    if (BackgroundManager* backgrounds = backgroundManager.get())
        backgrounds->ActivateScenePrefab(run.backgroundWhenStarted);
    Invoke("StartWaveCoroutine", kFirstWaveDelaySeconds);
}

void InfiniteSpawner::ShowGateColour(const GateRun& run) {
    GateController* gate = gateController.get();
    if (!gate) return;
    // Set before the lookup, because the colour is chosen from the gate that GateID names.
    gate->GateID = ToInt(run.gateId);
    gate->SwitchColor(gate->GetGateByID(gate->GateID));
}

// The routine keeps the reference across its waits, so the run must outlive it; the runs handed in
// by the gate spawners are namespace constants.
engine::Routine InfiniteSpawner::RunGateWaves(const GateRun& run) {
    // Only this run's kills are offered for resurrection at its end.
    waveGateCounter = 0;
    if (UIManager* ui = uiManager.get()) ui->ResetGateKills();

    for (;;) {
        ++waveGateCounter;
        ClearLastWaveEffects();
        SetWaveWeights(waveGateCounter);
        SetCustomEnemyCount(waveGateCounter);
        // Equality makes the change happen once: the mythic run switches to background 5 as wave 9
        // begins.
        if (run.backgroundChange && waveGateCounter == run.backgroundChange->wave)
            if (BackgroundManager* backgrounds = backgroundManager.get())
                backgrounds->ActivateScenePrefab(run.backgroundChange->background);

        // Reached on the pass after the last wave, once its enemies are down and the pause is
        // over. That pass has already cleared effects and written weights, but it leaves before
        // any enemy is placed.
        if (waveGateCounter == kGateRunWaves + 1) {
            // The run is won: the counter shows the last wave, the menus take over and no enemy
            // follows in this scene.
            waveGateCounter = kGateRunWaves;
            if (UIManager* ui = uiManager.get()) ui->ResurrectMenuOn();
            if (UIManager* ui = uiManager.get())
                if (engine::GameObject* menu = ui->EndGateMenu.get()) menu->SetActive(true);
            co_return;
        }

        const int enemiesToSpawn = EnemiesThisWave();
        for (int i = 0; i < enemiesToSpawn; ++i) {
            PlaceRandomEnemy();
            co_await engine::Seconds(kEnemySpacingSeconds);
        }
        co_await engine::Until([this] { return AreAllEnemiesDead(); });
        co_await engine::Seconds(engine().random().Range(kGatePauseMin, kGatePauseMax));
    }
}
