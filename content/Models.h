// The shapes of the game's world: low-poly models made of coloured boxes for the eight enemy kinds,
// the hero, the summons, gates and effects, and the background sets. Data only.
#pragma once

#include <memory>
#include <vector>

#include "engine/render.h"

namespace content {

struct Visual {
    std::shared_ptr<const engine::Model> model;
    std::vector<engine::Material> materials;
};

// Enemy kind id 1..8; anything else gives the zombie's look.
const Visual& EnemyVisual(int kindId);
// A summoned ally: the kind's model in a paler, ghostly tint (kind 0, or any id but a kind's: the
// empty pedestal). Made once and shared: its model is never changed.
const Visual& SummonVisual(int kindId);
const Visual& HeroVisual();
// The stone pillar of the arena's shrine, on which its coloured light rests.
const Visual& ShrineVisual();
const Visual& HitBoxVisual();  // not drawn; kept for debugging overlays
// A faint gold unit slab: the attack box's reach marked on the ground for a new player.
const Visual& AttackAreaVisual();

// Background set n (1..5) of a scene: props around the arena (any other n gives the fifth).
struct BackgroundProp {
    engine::Vec3 position;
    float yawDeg = 0;
    Visual visual;
};
struct BackgroundSet {
    engine::Color sky;
    engine::Color ground;
    std::vector<BackgroundProp> props;
};
// Made once and shared by every scene that shows it: its models are never changed.
const BackgroundSet& BackgroundSetOf(int n);

}  // namespace content
