// A slow, weak walker that comes in numbers; the first enemy of every run.
// Only its numbers differ from any other enemy; they live in the kind table under id 1.
#pragma once

#include "game/enemies/BaseEnemy.h"

class Zombie : public BaseEnemy {
  public:
    static constexpr int kKindId = 1;
    void OnStart() override { StartAsKind(kKindId); }
};
