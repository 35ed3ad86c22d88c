// The player's attack box: keeps the player controller's list of the enemies inside the box as
// they walk in and out, so a tap knows whom it strikes.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/routine.h"

class BaseEnemy;
class PlayerController;

class PAtkManager : public engine::Component {
  public:
    engine::Ref<PlayerController> playerController;

    // Strikes one enemy, then drops it from the list after PAtkSpeed seconds. Not part of the tap.
    engine::Routine PlayerAttack(engine::Ref<BaseEnemy> baseEnemy);

    void OnStart() override;
    void OnContactStart(engine::Collider& other) override;
    void OnContactEnd(engine::Collider& other) override;
};
