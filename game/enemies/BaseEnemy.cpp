#include "game/enemies/BaseEnemy.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/engine.h"
#include "engine/math.h"
#include "engine/portable.h"
#include "game/combat/PlayerController.h"
#include "game/effects/DamageFlash.h"
#include "game/effects/SoundCues.h"
#include "game/enemies/EnemyKinds.h"
#include "game/profile/PlayerData.h"
#include "game/waves/EnemySpawner.h"
#include "game/waves/InfiniteSpawner.h"

namespace {

// The running scene's record, reached afresh each time because a load replaces it.
PlayerStats* Record() {
    PlayerData* store = PlayerData::Instance();
    return store ? &store->playerStats : nullptr;
}

constexpr engine::Vec3 kBarSpawnOffset{0, 0.2f, 0};
constexpr engine::Vec3 kBarFloatOffset{0, 0.5f, 0};
constexpr engine::Vec3 kBloodOffset{0, 1, 0};
constexpr float kHealthBarEaseSeconds = 0.3f;

}  // namespace

void BaseEnemy::OnCreate() {
    animator = GetComponent<engine::Animator>();
    playerController = scene().FindFirst<PlayerController>();
    enemySpawner = scene().FindFirst<EnemySpawner>();
    damageFlash = scene().FindFirst<DamageFlash>();
    infiniteSpawner = scene().FindFirst<InfiniteSpawner>();
    mainCamera = scene().mainCamera();

    InMotion = true;

    // Provisional numbers from the template's own values; the kind replaces them when it starts.
    if (PlayerStats* stats = Record()) {
        const int difficulty = stats->DifficultyID;
        EnemyMoveWithDifficultyID(difficulty);
        const float health = healthMultiplier * (stats->InfiniteWaveCount + static_cast<float>(EHealth)) *
                             EnemyKinds::DifficultyFactor(difficulty);
        EHealth = engine::RoundHalfEven(health);
    }

    if (healthBarPrefab) {
        engine::GameObject* bar = scene().Instantiate(
            healthBarPrefab, transform().position() + kBarSpawnOffset, engine::Quat::Identity());
        if (bar) {
            healthBar = bar->GetComponentInChildren<engine::Slider>();
            if (engine::Slider* slider = healthBar.get()) {
                slider->maxValue = static_cast<float>(EHealth);
                slider->SetValue(static_cast<float>(EHealth));
            }
            healthBarTransform = bar;
            bar->transform.SetParent(&gameObject(), true);
            // The character named "Player" is the one whose hit effects this enemy shows.
            if (engine::GameObject* player = scene().FindByName("Player"))
                playerController = player->GetComponent<PlayerController>();
        }
    }
}

void BaseEnemy::StartAsKind(int id) {
    const EnemyKind* kind = EnemyKinds::ById(id);
    if (!kind) return;
    // Without a record (no scene running) the new-game values stand in.
    const PlayerStats fallback{};
    const PlayerStats* stats = Record();
    if (!stats) stats = &fallback;
    const float wave = stats->InfiniteWaveCount;
    const int difficulty = stats->DifficultyID;

    ThisID = kind->id;
    EHealth = kind->baseHealth;
    healthMultiplier = kind->healthMultiplier;

    const float health =
        (wave + static_cast<float>(EHealth)) * healthMultiplier * EnemyKinds::DifficultyFactor(difficulty);
    EHealth = engine::RoundHalfEven(health);

    // The bar starts full at the scaled health.
    if (engine::Slider* slider = healthBar.get()) {
        slider->maxValue = static_cast<float>(EHealth);
        slider->SetValue(static_cast<float>(EHealth));
    }

    ESpeed = kind->ESpeed;
    EnemyMoveWithDifficultyID(difficulty);

    EAttack = kind->EAttack;
    EAtkSpeed = kind->EAtkSpeed;
    EnemyAttackSpeedDifficultyID(difficulty);

    XPValue = kind->XPValue;
}

void BaseEnemy::OnFixedStep() {
    // Walking or attacking shows in the animator's two flags. They are the enemy's own (nothing
    // else sets them), so they are set when the motion changes rather than every step.
    if (engine::Animator* a = animator; a && (a != flagged_.animator || InMotion != flagged_.inMotion)) {
        a->SetBool("IsWalking", InMotion);
        a->SetBool("IsAttacking", !InMotion);
        flagged_ = {a, InMotion};
    }
    if (InMotion)
        EMove();
    else
        Halt();

    if (EHealth <= 0) Die();
}

engine::Body* BaseEnemy::BodyToMove() {
    // The object's own body lives as long as the enemy; one elsewhere is asked through the reference.
    if (ownBody_ && rigidBody.Address() == ownBody_) return ownBody_;
    engine::Body* body = rigidBody.get();
    ownBody_ = body && &body->gameObject() == &gameObject() ? body : nullptr;
    return body;
}

void BaseEnemy::EMove() {
    engine::Body* body = BodyToMove();
    if (!body) return;
    // Straight along the direction it was placed with; an enemy never turns or seeks, so the
    // velocity is worked out again only when the heading or the speed is another.
    // The bits are compared one by one as they come, not gathered into an array first: read back
    // in wider pieces than they were written, such an array stalls the step on every enemy.
    const engine::Quat heading = transform().rotation();
    const auto bits = [](float f) { return engine::BitCast<std::uint32_t>(f); };
    const std::uint32_t w = bits(heading.w), x = bits(heading.x), y = bits(heading.y), z = bits(heading.z);
    const std::uint32_t speed = bits(ESpeed);
    const std::uint32_t changed =
        (w ^ walk_.w) | (x ^ walk_.x) | (y ^ walk_.y) | (z ^ walk_.z) | (speed ^ walk_.speed);
    if (!walk_.known || changed != 0) {
        walk_ = {true, w, x, y, z, speed, heading.Rotate(engine::Vec3::Forward()) * ESpeed};
    }
    body->velocity = walk_.velocity;
}

void BaseEnemy::Halt() {
    if (engine::Body* body = BodyToMove()) body->velocity = engine::Vec3::Zero();
}

void BaseEnemy::OnBeforeDraw() {
    // The bar is only seen: it follows and turns as a frame is drawn, not every frame.
    engine::GameObject* bar = healthBarTransform.get();
    if (!healthBar || !bar) return;
    bar->transform.SetPosition(transform().position() + kBarFloatOffset);
    if (engine::Camera* camera = mainCamera.get())
        bar->transform.SetRotation(
            engine::Quat::LookRotation(camera->transform().position() - bar->transform.position()));
}

void BaseEnemy::OnContactStart(engine::Collider& other) {
    engine::GameObject& touched = other.gameObject();
    if (touched.CompareTag("pHitBox")) {
        InMotion = false;
        if (!InAttack) {
            InAttack = true;
            attackRoutine_ = StartRoutine(Attack());
        }
    }
    if (touched.CompareTag("Spawner")) {
        if (const PlayerStats* stats = Record()) {
            const int difficulty = stats->DifficultyID;
            EnemyMoveWithDifficultyID(difficulty);
            EnemyAttackSpeedDifficultyID(difficulty);
        }
    }
}

void BaseEnemy::OnContactEnd(engine::Collider& other) {
    engine::GameObject& touched = other.gameObject();
    if (touched.CompareTag("pHitBox")) {
        // Out of reach: the hits stop, but the enemy stays where it halted.
        InAttack = false;
        StopRoutine(attackRoutine_);
        attackRoutine_ = {};
    }
    if (touched.CompareTag("Spawner")) {
        if (const PlayerStats* stats = Record()) {
            const int difficulty = stats->DifficultyID;
            EnemyMoveWithDifficultyID(difficulty);
            EnemyAttackSpeedDifficultyID(difficulty);
        }
    }
}

engine::Routine BaseEnemy::Attack() {
    // The first hit lands at the contact itself, then one every EAtkSpeed seconds.
    for (;;) {
        if (!InAttack || EHealth <= 0) {
            InAttack = false;
            co_return;
        }
        if (playerController) {
            ScaleDamage();
            if (DamageFlash* flash = damageFlash.get()) flash->Flash();
            sound::PlayCue(scene(), "hurt");
        }
        co_await engine::Seconds(EAtkSpeed);
    }
}

void BaseEnemy::ScaleDamage() {
    PlayerStats* stats = Record();
    if (!stats) return;
    // Later waves hit harder whatever the difficulty; health may go below 0, the run screen
    // handles the death.
    const float damage = (stats->InfiniteWaveCount + static_cast<float>(EAttack)) * 1.2f;
    stats->PlayerHealth = engine::SaturatingSub(stats->PlayerHealth, engine::RoundHalfEven(damage));
}

void BaseEnemy::TakeDamage(int damage) {
    if (damage < 1) return;

    if (!gameObject().IsDestroyed() && playerController) {
        playerController->effectPosition = transform().position();
        SpawnTapVFX();
    }

    // Health stays between 0 and the bar's maximum; an enemy without a bar has no upper bound.
    const std::int64_t lowered = static_cast<std::int64_t>(EHealth) - damage;
    std::int64_t upper = std::numeric_limits<int>::max();
    if (engine::Slider* slider = healthBar.get()) upper = static_cast<std::int64_t>(slider->maxValue);
    EHealth = static_cast<int>(lowered < 0 ? 0 : (lowered > upper ? upper : lowered));

    if (engine::Slider* slider = healthBar.get())
        StartRoutine(SmoothHealthChange(static_cast<float>(EHealth) / slider->maxValue));

    if (EHealth <= 0) Die();
}

engine::Routine BaseEnemy::SmoothHealthChange(float targetFillAmount) {
    engine::Slider* slider = healthBar.get();
    if (!slider) co_return;
    const float start = slider->value();
    float elapsed = 0;
    while (elapsed < kHealthBarEaseSeconds) {
        elapsed += engine().DeltaTime();
        slider = healthBar.get();
        if (!slider) co_return;
        const float target = targetFillAmount * slider->maxValue;
        slider->SetValue(start + (target - start) * engine::Clamp01(elapsed / kHealthBarEaseSeconds));
        co_await engine::NextFrame();
    }
    if ((slider = healthBar.get())) slider->SetValue(targetFillAmount * slider->maxValue);
}

void BaseEnemy::Die() {
    // Once per enemy: a tap and the fixed step can both find it at 0 health before it is removed
    // at the frame's end, and it must be counted and paid only once.
    if (gameObject().IsDestroyed()) return;

    SpawnBloodPrefab();

    if (InfiniteSpawner* spawner = infiniteSpawner.get()) {
        spawner->TrackEnemyKill(ThisID);
        if ((spawner = infiniteSpawner.get()) && !spawner->IsInfiniteScene)
            spawner->TrackEnemyGateKill(ThisID);
    }

    scene().Destroy(&gameObject());

    if (EnemySpawner* scripted = enemySpawner.get()) scripted->enemyCount -= 1;

    // A kill made while the player is down pays nothing.
    if (PlayerStats* stats = Record(); stats && stats->PlayerHealth > 0)
        stats->PlayerXP = engine::SaturatingAdd(stats->PlayerXP, XPValue);
}

void BaseEnemy::SpawnBloodPrefab() {
    if (bloodPrefab)
        scene().Instantiate(bloodPrefab, transform().position() + kBloodOffset, engine::Quat::Identity());
}

void BaseEnemy::SpawnTapVFX() {
    PlayerController* controller = playerController.get();
    if (!controller) return;
    controller->effectPosition = transform().position();
    controller->SpawnTapEffect();
}

bool BaseEnemy::FindAllVFX() {
    const std::vector<engine::GameObject*> effects = scene().FindAllWithTag("VFX");
    for (engine::GameObject* effect : effects) scene().Destroy(effect);
    return !effects.empty();
}

void BaseEnemy::EnemyMoveWithDifficultyID(int id) {
    const PlayerStats* stats = Record();
    const float wave = stats ? stats->InfiniteWaveCount : 0.0f;
    ESpeed = EnemyKinds::DifficultyFactor(id) * ESpeed + wave / 150.0f;
}

void BaseEnemy::EnemyAttackSpeedDifficultyID(int id) {
    const PlayerStats* stats = Record();
    const float wave = stats ? stats->InfiniteWaveCount : 0.0f;
    // Never faster than two hits a second, however late the wave.
    EAtkSpeed = std::max(EnemyKinds::AttackIntervalFactor(id) * EAtkSpeed - wave / 100.0f, 0.5f);
}
