#include "content/Arena.h"

#include <string>

#include "content/Animations.h"
#include "content/Models.h"
#include "content/Templates.h"
#include "engine/animation.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "game/combat/PAtkManager.h"
#include "game/combat/PlayerController.h"
#include "game/effects/PlayerFlash.h"
#include "game/frontend/BackgroundManager.h"
#include "game/gates/GateController.h"
#include "game/profile/PlayerStats.h"
#include "game/summons/SummonDamage.h"
#include "game/summons/Summoner.h"

namespace content {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

namespace {
void AddVisual(GameObject& o, const Visual& v) {
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.model = v.model;
    r.materials = v.materials;
}

GameObject& Marker(engine::Scene& s, const char* name, Vec3 pos, Quat rot = Quat::Identity()) {
    GameObject& m = s.CreateObject(name);
    m.transform.localPosition = pos;
    m.transform.localRotation = rot;
    return m;
}
}  // namespace

Arena BuildArena(engine::Scene& s, const ArenaOptions& opt) {
    Arena a;
    const Vec3 o = opt.origin;

    // The camera looks over the hero's shoulder down the lane the enemies walk, tipped down far
    // enough that the hero and the summons beside it stand clear of the default menu.
    GameObject& cam = s.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform.localPosition = o + Vec3{0, 5.2f, 5.2f};
    cam.transform.localRotation = Quat::LookRotation(Vec3{0, -6.0f, -11.2f});
    cam.AddComponent<engine::Camera>().fieldOfView = 62;

    // The hero. Its local -x axis points at the enemies: the attack box grows that way.
    GameObject& player = s.CreateObject("Player");
    player.transform.localPosition = o;
    player.transform.localRotation = Quat::Euler(0, -90, 0);
    player.AddComponent<engine::Animator>().controller = HeroAnimator();
    auto& controller = player.AddComponent<PlayerController>();
    controller.tapEffectPrefab = HitEffectTemplate();
    GameObject& model = player.AddChild("Model");
    model.transform.localRotation = Quat::Euler(0, -90, 0);  // faces the enemies (-z)
    AddVisual(model, HeroVisual());
    auto& flash = player.AddComponent<PlayerFlash>();
    flash.playerRenderer = model.GetComponent<engine::MeshRenderer>();
    a.player = &player;

    // The attack box, at the record's default range until the profile loads.
    GameObject& box = player.AddChild("AttackBox");
    const PlayerStats defaults;
    box.transform.localPosition = defaults.PAtkRangePosition;
    box.transform.localScale = defaults.PAtkRange;
    box.AddComponent<engine::Collider>();
    box.AddComponent<PAtkManager>();
    a.attackBox = &box;

    // The hit box the enemies halt at, just in front of the hero.
    GameObject& hit = s.CreateObject("PlayerHitBox");
    hit.tag = "pHitBox";
    hit.transform.localPosition = o + Vec3{0, 0.9f, -0.5f};
    auto& hitVolume = hit.AddComponent<engine::Collider>();
    hitVolume.size = {kLaneHalfWidth * 2 + 1.2f, 1.8f, 0.8f};
    a.hitBox = &hit;

    a.spawnPointA = &Marker(s, "SpawnPointA", o + Vec3{-kLaneHalfWidth, 0, kSpawnFarZ});
    a.spawnPointB = &Marker(s, "SpawnPointB", o + Vec3{kLaneHalfWidth, 0, kSpawnNearZ});
    a.gateSpawnPoint = &Marker(s, "GateSpawnPoint", o + Vec3{0, 1.9f, -7.5f});

    // The scene's own gate: a small shrine by the lane whose colour the cosmetic menu picks. A
    // light on a stone pillar, not a ring, so it is never taken for a gate that has opened.
    if (opt.shrine) {
        GameObject& pillar = s.CreateObject("ShrinePillar");
        pillar.transform.localPosition = o + Vec3{-3.4f, 0, -6.0f};
        pillar.transform.localRotation = Quat::Euler(0, 25, 0);
        auto& pr = pillar.AddComponent<engine::MeshRenderer>();
        pr.model = ShrineVisual().model;
        pr.materials = ShrineVisual().materials;
        GameObject& shrine = s.CreateObject("GateShrine");
        shrine.transform.localPosition = o + Vec3{-3.4f, 1.35f, -6.0f};
        shrine.transform.localRotation = Quat::Euler(0, 25, 0);
        auto& fx = shrine.AddComponent<engine::VisualEffect>();
        fx.effect = "shrinelight";
        fx.size = 0.55f;
        auto& gate = shrine.AddComponent<GateController>();
        gate.vfx = &fx;
        a.gateController = &gate;
    }

    // Three summon slots, each striking a third of the lane: two stand at the hero's sides and the
    // third up the lane by the hit boxes, across from the shrine, all inside the view on any screen.
    if (opt.summons) {
        GameObject& so = s.CreateObject("Summoner");
        auto& summoner = so.AddComponent<Summoner>();
        summoner.emptyEnemy = SummonModelTemplate(0);
        summoner.zombieEnemy = SummonModelTemplate(1);
        summoner.tankSoldierEnemy = SummonModelTemplate(2);
        summoner.goblinEnemy = SummonModelTemplate(3);
        summoner.werewolfEnemy = SummonModelTemplate(4);
        summoner.darkknightEnemy = SummonModelTemplate(5);
        summoner.snakeEnemy = SummonModelTemplate(6);
        summoner.demonEnemy = SummonModelTemplate(7);
        summoner.statueEnemy = SummonModelTemplate(8);
        const Vec3 points[3] = {{-1.75f, 0, -0.3f}, {1.75f, 0, -0.3f}, {3.0f, 0, -4.5f}};
        const float yaw[3] = {180, 180, 215};
        const float laneX[3] = {-1.55f, 1.55f, 0};
        const float laneW[3] = {1.6f, 1.6f, 1.5f};
        engine::Ref<GameObject>* pointFields[3] = {&summoner.Summon1Point, &summoner.Summon2Point,
                                                   &summoner.Summon3Point};
        engine::Ref<GameObject>* hitFields[3] = {&summoner.Summon1Hitbox, &summoner.Summon2Hitbox,
                                                 &summoner.Summon3Hitbox};
        for (int i = 0; i < 3; ++i) {
            std::string n = std::to_string(i + 1);
            GameObject& point =
                Marker(s, ("Summon" + n + "Point").c_str(), o + points[i], Quat::Euler(0, yaw[i], 0));
            *pointFields[i] = &point;
            GameObject& hb = s.CreateObject("Summon" + n + "Hitbox");
            hb.transform.localPosition = o + Vec3{laneX[i], 0.9f, -4.2f};
            auto& vol = hb.AddComponent<engine::Collider>();
            vol.size = {laneW[i], 1.8f, 1.2f};
            hb.AddComponent<SummonDamage>();
            *hitFields[i] = &hb;
        }
        a.summoner = &summoner;
    }

    // Five background sets; the background manager shows one.
    GameObject& bgRoot = s.CreateObject("Backgrounds");
    auto& bm = bgRoot.AddComponent<BackgroundManager>();
    engine::Ref<GameObject>* setFields[5] = {&bm.scene1, &bm.scene2, &bm.scene3, &bm.scene4, &bm.scene5};
    for (int n = 1; n <= 5; ++n) {
        const BackgroundSet& set = BackgroundSetOf(n);
        GameObject& setObj = bgRoot.AddChild("Background" + std::to_string(n));
        setObj.transform.localPosition = o;
        auto& backdrop = setObj.AddComponent<engine::Backdrop>();
        backdrop.sky = set.sky;
        backdrop.ground = set.ground;
        int i = 0;
        for (auto& prop : set.props) {
            GameObject& p = setObj.AddChild("Prop" + std::to_string(i++));
            p.transform.localPosition = prop.position;
            p.transform.localRotation = Quat::Euler(0, prop.yawDeg, 0);
            AddVisual(p, prop.visual);
        }
        setObj.SetActive(n == 1);
        *setFields[n - 1] = &setObj;
        a.backgroundSets[n - 1] = &setObj;
    }
    a.backgrounds = &bm;
    return a;
}

}  // namespace content
