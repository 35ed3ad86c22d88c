#include "game/combat/PlayerController.h"

#include <algorithm>

#include "engine/engine.h"
#include "game/enemies/BaseEnemy.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"

namespace {
constexpr engine::Vec3 kTapEffectRaise{0, 1, 0};
constexpr float kTapEffectSeconds = 1.0f;

// The hit effect's turn, the same for every hit: worked out once.
const engine::Quat& TapEffectTurn() {
    static const engine::Quat turn = engine::Quat::Euler(0, 90, 0);
    return turn;
}
}  // namespace

PlayerController::PlayerController() {
    // Room for a crowd in the attack box, so contacts and strikes rarely grow the lists.
    touchingEnemies.reserve(16);
    struck_.reserve(16);
    Expose("EndSwing", [this] { EndSwing(); });
}

void PlayerController::OnStart() {
    uiManager = scene().FindFirst<UIManager>();
    animator = GetComponent<engine::Animator>();
}

void PlayerController::OnFrame() {
    // Enemies killed last frame are gone by now.
    std::erase_if(touchingEnemies, [](const engine::Ref<BaseEnemy>& e) { return !e; });

    engine::Animator* anim = animator;
    if (anim && anim->IsInState("Slash") && anim->NormalizedTime() >= 1) anim->ResetTrigger("Slash");

    if (!engine().input().pointerDown) return;
    if (UIManager* ui = uiManager.get(); ui && ui->IsPaused) return;
    if (IsPointerOverUI()) return;

    // A tap during a swing still hits but does not start the swing over.
    if ((anim = animator) && !isAttacking) {
        isAttacking = true;
        anim->SetTrigger("Slash");
        anim->SetBool("IsAttacking", true);
    }

    // The damage lands at the tap itself. Hits may place effects or kill; work on the list as it
    // stood at the tap.
    std::vector<engine::Ref<BaseEnemy>> struck;
    struck.swap(struck_);  // its room, kept from the last strike
    struck = touchingEnemies;
    for (const engine::Ref<BaseEnemy>& enemyRef : struck) {
        BaseEnemy* enemy = enemyRef.get();
        PlayerData* store = PlayerData::Instance();
        if (!enemy || !store) continue;
        enemy->TakeDamage(store->playerStats.PAtkDam);
    }
    struck.clear();
    struck_.swap(struck);
}

void PlayerController::EndSwing() {
    isAttacking = false;
    if (engine::Animator* anim = animator) anim->SetBool("IsAttacking", false);
}

void PlayerController::SpawnTapEffect() {
    if (!tapEffectPrefab) return;
    effectPosition += kTapEffectRaise;
    engine::GameObject* effect =
        scene().Instantiate(tapEffectPrefab, effectPosition, engine::Quat::Identity());
    if (!effect) return;
    effect->transform.SetRotation(TapEffectTurn());
    scene().Destroy(effect, kTapEffectSeconds);
}

bool PlayerController::IsPointerOverUI() const {
    return engine().pointerOverUI;
}
