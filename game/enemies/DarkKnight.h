// An armoured knight that strikes more often than the others.
// Only its numbers differ from any other enemy; they live in the kind table under id 5.
#pragma once

#include "game/enemies/BaseEnemy.h"

class DarkKnight : public BaseEnemy {
  public:
    static constexpr int kKindId = 5;
    void OnStart() override { StartAsKind(kKindId); }
};
