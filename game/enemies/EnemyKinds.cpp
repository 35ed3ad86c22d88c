/*
 * Turns a kind id into the matching enemy component, whose own OnStart later looks up its numbers
 * by that same id.
 */
#include "game/enemies/EnemyKinds.h"

#include "engine/object.h"
#include "game/enemies/DarkKnight.h"
#include "game/enemies/Demon.h"
#include "game/enemies/Goblin.h"
#include "game/enemies/Snake.h"
#include "game/enemies/Statue.h"
#include "game/enemies/TankSoldier.h"
#include "game/enemies/Werewolf.h"
#include "game/enemies/Zombie.h"

namespace EnemyKinds {

BaseEnemy* AddComponentOfKind(engine::GameObject& object, int id) {
    // The labels come from each class's kKindId, so two kinds sharing an id would not compile. A
    // kind added to the table needs a case here too, or it ends in the default and gets no
    // component.
    switch (id) {
        case Zombie::kKindId:
            return &object.AddComponent<Zombie>();
        case TankSoldier::kKindId:
            return &object.AddComponent<TankSoldier>();
        case Goblin::kKindId:
            return &object.AddComponent<Goblin>();
        case Werewolf::kKindId:
            return &object.AddComponent<Werewolf>();
        case DarkKnight::kKindId:
            return &object.AddComponent<DarkKnight>();
        case Snake::kKindId:
            return &object.AddComponent<Snake>();
        case Demon::kKindId:
            return &object.AddComponent<Demon>();
        case Statue::kKindId:
            return &object.AddComponent<Statue>();
        default:
            return nullptr;
    }
}

}  // namespace EnemyKinds
