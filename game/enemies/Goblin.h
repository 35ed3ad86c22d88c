// A small raider, as weak and as quick as a zombie.
// Only its numbers differ from any other enemy; they live in the kind table under id 3.
#pragma once

#include "game/enemies/BaseEnemy.h"

class Goblin : public BaseEnemy {
  public:
    static constexpr int kKindId = 3;
    void OnStart() override { StartAsKind(kKindId); }
};
