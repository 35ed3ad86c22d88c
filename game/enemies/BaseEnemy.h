// Everything an enemy does: walk straight ahead, halt at the player's hit box and hit the player at
// a fixed interval, take damage from taps and summons, show its health on a bar floating above it,
// and die (blood, kill counters, XP). The eight kinds only set its numbers when they start.
#pragma once

#include <cstdint>

#include "engine/animation.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"

class DamageFlash;
class EnemySpawner;
class InfiniteSpawner;
class PlayerController;

class BaseEnemy : public engine::Component {
  public:
    int EHealth = 10;
    float ESpeed = 1.0f;     // distance units per second
    int EAttack = 5;         // a hit on the player grows with it and with the wave
    float EAtkSpeed = 3.0f;  // seconds between two hits on the player
    int XPValue = 10;        // paid into PlayerXP when the enemy dies
    float healthMultiplier = 1.5f;
    int ThisID = 0;         // enemy kind id, set by the kind
    bool InAttack = false;  // an attack cycle runs: the enemy touches the player's hit box

    // A world-space canvas holding a slider; may be absent.
    engine::Template healthBarPrefab;
    engine::Ref<engine::Slider> healthBar;

  private:
    engine::Ref<engine::GameObject> healthBarTransform;
    engine::Ref<engine::Camera> mainCamera;

  public:
    engine::Template bloodPrefab;  // may be absent
    bool InMotion = true;          // walking; false once halted at the player
    engine::Ref<engine::Body> rigidBody;
    engine::Ref<EnemySpawner> enemySpawner;  // the scripted spawner; may be missing
    engine::Ref<DamageFlash> damageFlash;
    engine::Ref<InfiniteSpawner> infiniteSpawner;  // the infinite or gate spawner
    engine::Ref<PlayerController> playerController;

  private:
    // Its own object's animator: a component lives as long as the object it is on, so as long as
    // this one (none is ever taken off an object alone).
    engine::Animator* animator = nullptr;

  public:
    void TakeDamage(int damage);
    void Die();
    // Clears the blood and hit effects of the last wave; true when there was any.
    bool FindAllVFX();
    void SpawnBloodPrefab();
    void SpawnTapVFX();
    void EnemyMoveWithDifficultyID(int id);
    void EnemyAttackSpeedDifficultyID(int id);

    void OnCreate() override;
    void OnFixedStep() override;
    void OnBeforeDraw() override;
    void OnContactStart(engine::Collider& other) override;
    void OnContactEnd(engine::Collider& other) override;

  protected:
    engine::Routine Attack();
    void EMove();
    void Halt();

    // The kinds' start: take kind `id`'s numbers from the kind table and scale them by the wave
    // and the difficulty the record holds now.
    void StartAsKind(int id);

  private:
    void ScaleDamage();
    engine::Routine SmoothHealthChange(float targetFillAmount);
    // rigidBody, read without its reference while it is a body of the enemy's own object.
    engine::Body* BodyToMove();

    engine::Body* ownBody_ = nullptr;  // rigidBody when it was last found on the enemy's own object
    // The walk's velocity and the heading and speed it was worked out from (their bits).
    struct Walk {
        bool known = false;
        std::uint32_t w = 0, x = 0, y = 0, z = 0;
        std::uint32_t speed = 0;
        engine::Vec3 velocity{};
    } walk_;

    engine::RoutineHandle attackRoutine_;
    // The animator the motion flags were last set on, and the motion they show.
    struct Flagged {
        const engine::Animator* animator = nullptr;
        bool inMotion = false;
    } flagged_;
};
