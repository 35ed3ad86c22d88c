// A rare, very tough enemy that hits hard and pays a fortune in XP.
// Only its numbers differ from any other enemy; they live in the kind table under id 7.
#pragma once

#include "game/enemies/BaseEnemy.h"

class Demon : public BaseEnemy {
  public:
    static constexpr int kKindId = 7;
    void OnStart() override { StartAsKind(kKindId); }
};
