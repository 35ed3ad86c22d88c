// The player character's side of combat: every tap that does not land on the UI swings the weapon
// and deals the record's PAtkDam to each enemy inside the attack box, and shows the hit effect
// where an enemy is struck. The attack box's PAtkManager keeps the list of enemies inside it.
#pragma once

#include <vector>

#include "engine/animation.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene.h"

class BaseEnemy;
class UIManager;

class PlayerController : public engine::Component {
  public:
    // True while a PAtkManager::PlayerAttack routine waits.
    bool PInAttack = false;

  private:
    engine::Ref<UIManager> uiManager;  // its IsPaused blocks taps
    // Its own object's: a component lives as long as the object it is on (none is taken off alone).
    engine::Animator* animator = nullptr;
    bool isAttacking = false;  // from the start of a swing until its animation ends

  public:
    // The enemies inside the attack box, in the order they entered.
    std::vector<engine::Ref<BaseEnemy>> touchingEnemies;
    engine::Template tapEffectPrefab;  // the hit effect; may be absent
    engine::Vec3 effectPosition{};     // where the next hit effect goes; the enemies set it

    PlayerController();

    void SpawnTapEffect();
    // Called by the swing animation when it ends.
    void EndSwing();

    void OnStart() override;
    void OnFrame() override;

  private:
    bool IsPointerOverUI() const;
    std::vector<engine::Ref<BaseEnemy>> struck_;  // the last strike's list, for its room
};
