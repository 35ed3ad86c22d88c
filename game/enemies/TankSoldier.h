// A heavily armoured soldier: slow, but it soaks up many taps.
// Only its numbers differ from any other enemy; they live in the kind table under id 2.
#pragma once

#include "game/enemies/BaseEnemy.h"

class TankSoldier : public BaseEnemy {
  public:
    static constexpr int kKindId = 2;
    void OnStart() override { StartAsKind(kKindId); }
};
