// A fast runner that closes in before the player can react.
// Only its numbers differ from any other enemy; they live in the kind table under id 4.
#pragma once

#include "game/enemies/BaseEnemy.h"

class Werewolf : public BaseEnemy {
  public:
    static constexpr int kKindId = 4;
    void OnStart() override { StartAsKind(kKindId); }
};
