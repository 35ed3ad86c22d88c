// A small combat arena for tests: a profile store, a camera, the player character (named "Player")
// with its hit box tagged "pHitBox" and an attack box in front of it, the screen damage flash, and
// enemy templates of every kind that walk at the player along +z.
//
//   z:  -10 ......... -2.5 [ attack box ] -0.5 [hit box] 0.5
//        enemies start here, walk +z       ^ the player stands at the origin
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/combat/PAtkManager.h"
#include "game/combat/PlayerController.h"
#include "game/effects/DamageFlash.h"
#include "game/enemies/BaseEnemy.h"
#include "game/enemies/EnemyKinds.h"
#include "game/profile/PlayerData.h"

namespace combat_fixture {

// The swing: Idle, then "Slash" on the trigger from any state, back to Idle once it has played
// through; its end calls EndSwing. Without the way back the model rests in "Slash".
inline std::shared_ptr<const engine::AnimatorController> PlayerAnimation(bool slashReturnsToIdle = true,
                                                                         float slashSeconds = 0.4f) {
    auto c = std::make_shared<engine::AnimatorController>();
    c->states.push_back({"Idle", 1.0f, true, ""});
    c->states.push_back({"Slash", slashSeconds, false, "EndSwing"});
    c->bools = {"IsAttacking"};
    c->triggers = {"Slash"};
    c->transitions.push_back({"", "Slash", {{"Slash", engine::AnimCondition::Kind::Trigger}}, false});
    if (slashReturnsToIdle) c->transitions.push_back({"Slash", "Idle", {}, true});
    return c;
}

inline std::shared_ptr<const engine::AnimatorController> EnemyAnimation() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->states.push_back({"Walk", 1.0f, true, ""});
    c->bools = {"IsWalking", "IsAttacking"};
    return c;
}

// A world-space canvas holding the slider, as the enemy templates carry it.
inline engine::Template HealthBarTemplate() {
    return engine::Template("HealthBar", [](engine::GameObject& root) {
        root.AddComponent<engine::Canvas>().worldSpace = true;
        engine::GameObject& fill = root.AddChild("Fill");
        fill.AddComponent<engine::RectTransform>();
        fill.AddComponent<engine::Slider>();
    });
}

inline engine::Template EffectTemplate(std::string name, std::string effect) {
    return engine::Template(name, [effect](engine::GameObject& root) {
        root.tag = "VFX";
        root.AddComponent<engine::VisualEffect>().effect = effect;
    });
}

struct EnemyParts {
    bool healthBar = true;
    bool animator = true;
    bool body = true;
    bool blood = true;
};

// Builds an enemy on `root`: tag, volume, body, animation and the component of kind `kind` (0 for a
// plain BaseEnemy that keeps the template's numbers).
inline BaseEnemy& BuildEnemy(engine::GameObject& root, int kind, const EnemyParts& parts = {}) {
    root.tag = "Enemy";
    root.AddComponent<engine::Collider>();
    engine::Body* body = parts.body ? &root.AddComponent<engine::Body>() : nullptr;
    if (parts.animator) root.AddComponent<engine::Animator>().controller = EnemyAnimation();
    BaseEnemy* enemy = EnemyKinds::AddComponentOfKind(root, kind);
    if (!enemy) enemy = &root.AddComponent<BaseEnemy>();
    enemy->rigidBody = body;
    if (parts.healthBar) enemy->healthBarPrefab = HealthBarTemplate();
    if (parts.blood) enemy->bloodPrefab = EffectTemplate("Blood", "blood");
    return *enemy;
}

inline engine::Template EnemyTemplate(int kind, EnemyParts parts = {}) {
    const EnemyKind* k = EnemyKinds::ById(kind);
    return engine::Template(k ? std::string(k->className) : "Enemy",
                            [kind, parts](engine::GameObject& root) { BuildEnemy(root, kind, parts); });
}

struct ArenaOptions {
    int difficulty = 2;
    float wave = 0;
    bool player = true;
    bool playerAnimator = true;
    bool slashReturnsToIdle = true;
    bool tapEffect = true;
    bool damageFlash = true;
    bool camera = true;
};

// Handles to the arena's parts; every pointer stays valid while the scene runs (null when left out).
struct Arena {
    engine::Scene* scene = nullptr;
    PlayerData* store = nullptr;
    engine::GameObject* playerObject = nullptr;
    PlayerController* player = nullptr;
    engine::Animator* playerAnimator = nullptr;
    engine::GameObject* hitBox = nullptr;
    engine::GameObject* attackBoxObject = nullptr;
    PAtkManager* attackBox = nullptr;
    DamageFlash* flash = nullptr;
    engine::Image* flashImage = nullptr;
    engine::Camera* camera = nullptr;

    PlayerStats& stats() const { return store->playerStats; }
};

inline constexpr float kAttackBoxNear = -0.5f;  // z of the attack box's face at the player
inline constexpr float kAttackBoxFar = -2.5f;
inline constexpr float kHitBoxFace = -0.5f;  // z of the hit box's face towards the enemies

// Puts the arena into a scene under construction; the test adds its own objects after it.
inline Arena BuildArena(engine::Scene& s, const ArenaOptions& opt) {
    Arena a;
    a.scene = &s;
    // The store comes first, so its record holds the difficulty and wave before anyone reads them.
    a.store = &s.CreateObject("PlayerData").AddComponent<PlayerData>();
    a.store->playerStats.DifficultyID = opt.difficulty;
    a.store->playerStats.InfiniteWaveCount = opt.wave;

    if (opt.camera) {
        engine::GameObject& cam = s.CreateObject("Main Camera");
        cam.transform.localPosition = {0, 4, 6};
        a.camera = &cam.AddComponent<engine::Camera>();
    }

    if (opt.player) {
        engine::GameObject& player = s.CreateObject("Player");
        a.playerObject = &player;
        if (opt.playerAnimator) {
            a.playerAnimator = &player.AddComponent<engine::Animator>();
            a.playerAnimator->controller = PlayerAnimation(opt.slashReturnsToIdle);
        }
        a.player = &player.AddComponent<PlayerController>();
        if (opt.tapEffect) a.player->tapEffectPrefab = EffectTemplate("HitEffect", "hit");

        engine::GameObject& hit = player.AddChild("HitBox");
        hit.tag = "pHitBox";
        hit.AddComponent<engine::Collider>().size = {4, 2, 1};  // as wide as the attack box
        a.hitBox = &hit;

        engine::GameObject& box = player.AddChild("AttackBox");
        box.transform.localPosition = {0, 0, (kAttackBoxNear + kAttackBoxFar) / 2};
        box.AddComponent<engine::Collider>().size = {4, 2, kAttackBoxNear - kAttackBoxFar};
        a.attackBox = &box.AddComponent<PAtkManager>();
        a.attackBoxObject = &box;
    }

    if (opt.damageFlash) {
        engine::GameObject& canvas = s.CreateObject("Overlay");
        canvas.AddComponent<engine::Canvas>();
        engine::GameObject& img = canvas.AddChild("DamageImage");
        img.AddComponent<engine::RectTransform>().stretch = true;
        a.flashImage = &img.AddComponent<engine::Image>();
        a.flashImage->color = engine::Color{1, 0, 0, 0};
        a.flashImage->raycastTarget = false;  // the flash must never swallow a tap
        a.flash = &canvas.AddComponent<DamageFlash>();
        a.flash->damageImage = a.flashImage;
    }
    return a;
}

// An enemy of `kind` placed into the scene under construction at `position`, facing +z.
inline BaseEnemy& AddEnemy(engine::Scene& s, int kind, engine::Vec3 position, const EnemyParts& parts = {}) {
    const EnemyKind* k = EnemyKinds::ById(kind);
    engine::GameObject& root = s.CreateObject(k ? std::string(k->className) : "Enemy");
    root.transform.localPosition = position;
    return BuildEnemy(root, kind, parts);
}

// A tap away from any UI element.
inline void TapField(engine::HeadlessDriver& drv) {
    drv.Tap({20, 20});
}

}  // namespace combat_fixture
