// A living statue, the toughest enemy of all.
// Only its numbers differ from any other enemy; they live in the kind table under id 8.
#pragma once

#include "game/enemies/BaseEnemy.h"

class Statue : public BaseEnemy {
  public:
    static constexpr int kKindId = 8;
    void OnStart() override { StartAsKind(kKindId); }
};
