// The three summon slots beside the player: maps an enemy kind id (0 an empty slot, 1 Zombie to
// 8 Statue) to the model that stands in a slot, the slot's display name and the kind's base
// damage, replaces a slot's model and tells a slot's hit box which kind it holds. The summon menu
// of the run screen drives it.
#pragma once

#include <string>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/scene.h"

class Summoner : public engine::Component {
  public:
    // Slot models and names per kind. The models are passive (no enemy behaviour, no "Enemy" tag);
    // the templates are authored with the scene and never assigned by code.
    engine::Template emptyEnemy;
    std::string emptyName = "Empty";
    engine::Template zombieEnemy;
    std::string zombieName = "Zombie";
    engine::Template tankSoldierEnemy;
    std::string tankName = "Tank";
    engine::Template goblinEnemy;
    std::string goblinName = "Goblin";
    engine::Template werewolfEnemy;
    std::string wolfName = "Wolf";
    engine::Template darkknightEnemy;  // all lower case on purpose: the template's established name
    std::string knightName = "Knight";
    engine::Template snakeEnemy;
    std::string snakeName = "Snake";
    engine::Template demonEnemy;
    std::string demonName = "Demon";
    engine::Template statueEnemy;
    std::string statueName = "Statue";

    // Kind id held by each slot, kept equal to the run screen's slot values and the record's ids.
    int Summon1 = 0;
    int Summon2 = 0;
    int Summon3 = 0;

    // Where each slot's model stands, and each slot's hit box (it carries a SummonDamage).
    engine::Ref<engine::GameObject> Summon1Point;
    engine::Ref<engine::GameObject> Summon2Point;
    engine::Ref<engine::GameObject> Summon3Point;
    engine::Ref<engine::GameObject> Summon1Hitbox;
    engine::Ref<engine::GameObject> Summon2Hitbox;
    engine::Ref<engine::GameObject> Summon3Hitbox;

    // The model now standing in each slot, or none.
    engine::Ref<engine::GameObject> currentSummon1;
    engine::Ref<engine::GameObject> currentSummon2;
    engine::Ref<engine::GameObject> currentSummon3;

    // The kind's name for ids 1 to 8, the empty slot's name for anything else.
    std::string GetSummonNameID(int id) const;
    // Base damage of a summon of the kind; 0 for an empty slot or an unknown id.
    int GetDamageByID(int id) const;
    // Replaces one slot's model with a fresh one of the kind, stored back into currentSummon.
    void SpawnSummon(engine::Ref<engine::GameObject>& currentSummon, int summonID,
                     const engine::Ref<engine::GameObject>& spawnPoint);
    // Gives a slot's hit box the kind it strikes with.
    void AssignSummonID(const engine::Ref<engine::GameObject>& hitbox, int summonID);

  private:
    // The model of a kind: the empty model for 0, none for an unknown id.
    const engine::Template* GetSummonByID(int id) const;
};
