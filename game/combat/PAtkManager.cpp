/*
 * Turns contacts with objects tagged Enemy into entries in the player controller's
 * touchingEnemies, the list PlayerController strikes on a tap. OnStart has to find the controller
 * first; while there is none, contacts change nothing. PlayerAttack is a separate path that
 * damages a single enemy at once and edits the same list after its wait.
 */
#include "game/combat/PAtkManager.h"

#include <algorithm>
#include <vector>

#include "engine/scene.h"
#include "game/combat/PlayerController.h"
#include "game/enemies/BaseEnemy.h"
#include "game/profile/PlayerData.h"

namespace {

// Only live entries match: a removed enemy's address may be taken by a newer one.
std::vector<engine::Ref<BaseEnemy>>::iterator FindListed(std::vector<engine::Ref<BaseEnemy>>& list,
                                                         const BaseEnemy* enemy) {
    // Callers pass a non-null enemy; a null one would match an expired entry, whose get() is null
    // too.
    return std::find_if(list.begin(), list.end(),
                        [enemy](const engine::Ref<BaseEnemy>& e) { return e.get() == enemy; });
}

}  // namespace

void PAtkManager::OnStart() {
    playerController = scene().FindFirst<PlayerController>();
}

void PAtkManager::OnContactStart(engine::Collider& other) {
    engine::GameObject& touched = other.gameObject();
    if (!touched.CompareTag("Enemy")) return;
    BaseEnemy* enemy = touched.GetComponent<BaseEnemy>();
    PlayerController* controller = playerController.get();
    if (!enemy || !controller) return;
    // An enemy that enters again without having left is listed once.
    auto& list = controller->touchingEnemies;
    if (FindListed(list, enemy) == list.end()) list.emplace_back(enemy);
}

void PAtkManager::OnContactEnd(engine::Collider& other) {
    engine::GameObject& touched = other.gameObject();
    if (!touched.CompareTag("Enemy")) return;
    BaseEnemy* enemy = touched.GetComponent<BaseEnemy>();
    PlayerController* controller = playerController.get();
    if (!enemy || !controller) return;
    auto& list = controller->touchingEnemies;
    // A miss is normal here, since PlayerAttack may already have taken the enemy off the list.
    if (auto it = FindListed(list, enemy); it != list.end()) list.erase(it);
}

engine::Routine PAtkManager::PlayerAttack(engine::Ref<BaseEnemy> baseEnemy) {
    if (PlayerController* controller = playerController.get()) controller->PInAttack = true;
    PlayerData* store = PlayerData::Instance();
    if (BaseEnemy* enemy = baseEnemy.get(); enemy && store) enemy->TakeDamage(store->playerStats.PAtkDam);
    // Both refs are resolved again after this wait, because the enemy or the controller may go
    // while it runs. Without a store it lasts 1 second.
    co_await engine::Seconds(store ? store->playerStats.PAtkSpeed : 1.0f);
    if (PlayerController* controller = playerController.get()) {
        auto& list = controller->touchingEnemies;
        // An enemy that died meanwhile is skipped; PlayerController::OnFrame sweeps out expired
        // entries.
        if (BaseEnemy* enemy = baseEnemy.get())
            if (auto it = FindListed(list, enemy); it != list.end()) list.erase(it);
        controller->PInAttack = false;
    }
}
