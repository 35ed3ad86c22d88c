/*
 * Answers questions about a summon kind from one table indexed by kind id, and swaps the model
 * standing in a slot. The lookups test the id first, so an unknown one yields the empty name, no
 * damage or no model instead of reading past the table. When a choice changes, the run screen
 * calls AssignSummonID and then SpawnSummon; SummonDamage comes back to GetDamageByID at each
 * strike.
 */
#include "game/summons/Summoner.h"

#include <array>
#include <tuple>
#include <type_traits>

#include "game/enemies/EnemyKinds.h"
#include "game/summons/SummonDamage.h"

namespace {

struct SlotKind {
    // Points to a member, so the table can be static while the template is read from the Summoner
    // asked.
    engine::Template Summoner::*model;
    std::string Summoner::*name;
    int baseDamage;
};

// Indexed by enemy kind id; 0 is the empty slot.
const std::array<SlotKind, 9>& SlotKinds() {
    // The position of a row is its kind id, so rows must not be reordered: id 2 is the tank with
    // base damage 4, id 3 the goblin with 2.
    static const std::array<SlotKind, 9> kinds{{
        {&Summoner::emptyEnemy, &Summoner::emptyName, 0},
        {&Summoner::zombieEnemy, &Summoner::zombieName, 2},
        {&Summoner::tankSoldierEnemy, &Summoner::tankName, 4},
        {&Summoner::goblinEnemy, &Summoner::goblinName, 2},
        {&Summoner::werewolfEnemy, &Summoner::wolfName, 5},
        {&Summoner::darkknightEnemy, &Summoner::knightName, 5},
        {&Summoner::snakeEnemy, &Summoner::snakeName, 10},
        {&Summoner::demonEnemy, &Summoner::demonName, 20},
        {&Summoner::statueEnemy, &Summoner::statueName, 30},
    }};
    return kinds;
}

static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(SlotKinds())>> == EnemyKinds::kCount + 1,
              "one slot entry per enemy kind, and the empty slot");

bool IsSlotKind(int id) {
    return id >= 0 && id < static_cast<int>(SlotKinds().size());
}

}  // namespace

std::string Summoner::GetSummonNameID(int id) const {
    if (id >= 1 && IsSlotKind(id)) return this->*(SlotKinds()[id].name);
    return emptyName;
}

int Summoner::GetDamageByID(int id) const {
    return IsSlotKind(id) ? SlotKinds()[id].baseDamage : 0;
}

const engine::Template* Summoner::GetSummonByID(int id) const {
    return IsSlotKind(id) ? &(this->*(SlotKinds()[id].model)) : nullptr;
}

void Summoner::SpawnSummon(engine::Ref<engine::GameObject>& currentSummon, int summonID,
                           const engine::Ref<engine::GameObject>& spawnPoint) {
    // The old model goes before anything can return early, so a slot never keeps the model of its
    // former kind.
    if (engine::GameObject* standing = currentSummon.get()) scene().Destroy(standing);
    currentSummon.Reset();

    // Switching the hit box off and on again drops its pending second strikes and makes it strike
    // afresh whatever already stands inside it.
    engine::Ref<engine::GameObject> box;
    if (SummonDamage* damage = scene().FindFirst<SummonDamage>()) {
        box = &damage->gameObject();
        box->SetActive(false);
    }

    const engine::Template* model = GetSummonByID(summonID);
    engine::GameObject* point = spawnPoint.get();
    if (!model || !*model || !point) return;  // no model: the slot stays bare, its box switched off

    currentSummon = scene().Instantiate(*model, point->transform.position(), point->transform.rotation());
    if (engine::GameObject* b = box.get()) b->SetActive(true);
}

// Changes the kind for later contacts; a second strike already under way keeps the damage it was
// started with.
void Summoner::AssignSummonID(const engine::Ref<engine::GameObject>& hitbox, int summonID) {
    engine::GameObject* box = hitbox.get();
    if (!box) return;
    if (SummonDamage* damage = box->GetComponent<SummonDamage>()) damage->summonID = summonID;
}
