// A huge, slow serpent with heavy, rare strikes; the boss of the early waves.
// Only its numbers differ from any other enemy; they live in the kind table under id 6.
#pragma once

#include "game/enemies/BaseEnemy.h"

class Snake : public BaseEnemy {
  public:
    static constexpr int kKindId = 6;
    void OnStart() override { StartAsKind(kKindId); }
};
