/*
 * Builds enemies, summons, the hero, markers and background scenery in code, out of coloured
 * boxes. Humanoid gives a body to extend, and Make joins the parts and their materials into a
 * Visual. A part refers to its material by index in the list passed beside it, so the two lists
 * must change together. The public functions build their visuals once, in function statics, and
 * hand out references to them that all callers share.
 */
#include "content/Models.h"

#include <array>

namespace content {

using engine::Color;
using engine::Material;
using engine::Model;
using engine::ModelPart;
using engine::Vec3;

namespace {

// Alpha is fixed at 1; the see-through markers further down construct their Material directly
// instead.
Material Mat(const char* name, float r, float g, float b) {
    return Material(name, Color{r, g, b, 1});
}

// `c` is the centre and `s` the full size: a leg centred at y 0.35 and 0.7 high stands on the
// ground at 0. `mat` is not checked against the material list. Boxes that belong together, such as
// a head and its eyes, carry the same `part` name.
ModelPart Box(Vec3 c, Vec3 s, int mat, const char* part = "", Vec3 rot = {}) {
    ModelPart p;
    p.center = c;
    p.size = s;
    p.material = mat;
    p.part = part;
    p.rotationDeg = rot;
    return p;
}

// The model is held by a shared pointer, so copies of a Visual have their own materials but the
// same parts. Whoever changes parts must copy the model first, as MakeSummonVisual does.
Visual Make(const char* name, std::vector<Material> mats, std::vector<ModelPart> parts) {
    auto m = std::make_shared<Model>();
    m->name = name;
    m->parts = std::move(parts);
    return Visual{m, std::move(mats)};
}

// A humanoid facing +z: legs, body, head, arms. Sizes scale with `k`.
std::vector<ModelPart> Humanoid(float k, int skin, int cloth, int legs) {
    // Keep this order: callers adjust parts by position, 2 being the body and 4 and 5 the arms.
    // `skin`, `cloth` and `legs` are material indices and may be equal. At `k` 1 the legs reach
    // from 0 to 0.7, the body from 0.675 to 1.325 and the head from 1.34 to 1.76.
    return {
        Box({-0.18f * k, 0.35f * k, 0}, {0.22f * k, 0.7f * k, 0.25f * k}, legs, "legL"),
        Box({0.18f * k, 0.35f * k, 0}, {0.22f * k, 0.7f * k, 0.25f * k}, legs, "legR"),
        Box({0, 1.0f * k, 0}, {0.62f * k, 0.65f * k, 0.35f * k}, cloth, "body"),
        Box({0, 1.55f * k, 0}, {0.42f * k, 0.42f * k, 0.42f * k}, skin, "head"),
        Box({-0.42f * k, 1.0f * k, 0.0f}, {0.18f * k, 0.6f * k, 0.2f * k}, skin, "armL"),
        Box({0.42f * k, 1.0f * k, 0.0f}, {0.18f * k, 0.6f * k, 0.2f * k}, skin, "armR"),
    };
}

// The array index is the kind id. Boxes added after Humanoid have absolute positions and sizes, so
// changing a figure's scale means adjusting those boxes by hand.
std::array<Visual, 9> BuildEnemies() {
    std::array<Visual, 9> v;
    {  // 1 Zombie: green skin, torn blue shirt, arms reaching forward
        auto parts = Humanoid(1.0f, 0, 1, 2);
        // Parts 4 and 5 are the arms; 80 degrees about x brings them nearly level.
        parts[4].rotationDeg = {-80, 0, 0};
        parts[5].rotationDeg = {-80, 0, 0};
        // The head's front face is at z 0.21 and the eyes span 0.21 to 0.23, so they stand out of
        // it. At another scale they would sink in or float.
        parts.push_back(Box({-0.1f, 1.62f, 0.22f}, {0.08f, 0.08f, 0.02f}, 3, "head"));
        parts.push_back(Box({0.1f, 1.62f, 0.22f}, {0.08f, 0.08f, 0.02f}, 3, "head"));
        v[1] = Make("Zombie",
                    {Mat("skin", 0.45f, 0.68f, 0.35f), Mat("shirt", 0.25f, 0.35f, 0.6f),
                     Mat("trousers", 0.3f, 0.25f, 0.2f), Mat("eyes", 0.9f, 0.1f, 0.1f)},
                    parts);
    }
    {  // 2 TankSoldier: broad, olive armour, helmet, heavy gun
        auto parts = Humanoid(1.25f, 0, 1, 2);
        // Replaces the 0.775 by 0.8125 by 0.4375 that scale 1.25 gives; the centre stays at y
        // 1.25.
        parts[2].size = {1.0f, 0.9f, 0.6f};
        parts.push_back(Box({0, 2.05f, 0}, {0.62f, 0.2f, 0.62f}, 1, "head"));
        parts.push_back(Box({0.55f, 1.15f, 0.45f}, {0.18f, 0.18f, 0.9f}, 3, "weapon"));
        v[2] = Make("TankSoldier",
                    {Mat("skin", 0.85f, 0.7f, 0.55f), Mat("armour", 0.35f, 0.42f, 0.22f),
                     Mat("boots", 0.2f, 0.2f, 0.18f), Mat("gun", 0.15f, 0.15f, 0.17f)},
                    parts);
    }
    {  // 3 Goblin: small, yellow-green, big ears, dagger
        // Clothes and legs share material 1, so the blade is index 2 here rather than 3.
        auto parts = Humanoid(0.7f, 0, 1, 1);
        parts.push_back(Box({-0.25f, 1.15f, 0}, {0.22f, 0.08f, 0.06f}, 0, "head"));
        parts.push_back(Box({0.25f, 1.15f, 0}, {0.22f, 0.08f, 0.06f}, 0, "head"));
        parts.push_back(Box({0.32f, 0.55f, 0.2f}, {0.05f, 0.05f, 0.35f}, 2, "weapon"));
        v[3] = Make("Goblin",
                    {Mat("skin", 0.62f, 0.75f, 0.2f), Mat("rags", 0.45f, 0.3f, 0.15f),
                     Mat("blade", 0.8f, 0.8f, 0.85f)},
                    parts);
    }
    {  // 4 Werewolf: hunched grey-brown fur, snout, tail, claws
        auto parts = Humanoid(1.1f, 0, 0, 0);
        parts[2].rotationDeg = {20, 0, 0};
        parts.push_back(Box({0, 1.62f, 0.35f}, {0.24f, 0.2f, 0.35f}, 0, "head"));
        parts.push_back(Box({-0.12f, 1.95f, 0}, {0.08f, 0.18f, 0.08f}, 0, "head"));
        parts.push_back(Box({0.12f, 1.95f, 0}, {0.08f, 0.18f, 0.08f}, 0, "head"));
        parts.push_back(Box({0, 0.9f, -0.45f}, {0.14f, 0.14f, 0.6f}, 1, "tail", {-30, 0, 0}));
        parts.push_back(Box({-0.1f, 1.7f, 0.24f}, {0.06f, 0.06f, 0.02f}, 2, "head"));
        parts.push_back(Box({0.1f, 1.7f, 0.24f}, {0.06f, 0.06f, 0.02f}, 2, "head"));
        v[4] = Make("Werewolf",
                    {Mat("fur", 0.45f, 0.38f, 0.32f), Mat("darkfur", 0.3f, 0.25f, 0.22f),
                     Mat("eyes", 1.0f, 0.85f, 0.1f)},
                    parts);
    }
    {  // 5 DarkKnight: black armour, purple plume, long sword
        // With `skin` as 1, the head and arms take the helm's material while the body and legs
        // take the armour's.
        auto parts = Humanoid(1.1f, 1, 0, 0);
        parts.push_back(Box({0, 2.05f, -0.05f}, {0.08f, 0.3f, 0.4f}, 2, "head"));
        parts.push_back(Box({0.5f, 1.0f, 0.5f}, {0.07f, 0.07f, 1.1f}, 3, "weapon"));
        parts.push_back(Box({-0.5f, 1.0f, 0.15f}, {0.08f, 0.6f, 0.45f}, 0, "armL"));
        v[5] = Make("DarkKnight",
                    {Mat("armour", 0.12f, 0.12f, 0.16f), Mat("helm", 0.22f, 0.2f, 0.28f),
                     Mat("plume", 0.55f, 0.15f, 0.7f), Mat("steel", 0.75f, 0.75f, 0.85f)},
                    parts);
    }
    {  // 6 Snake: a long low body of segments, head raised
        std::vector<ModelPart> parts;
        parts.reserve(8);
        // Odd and even segments alternate in side and material. Each lies 0.35 behind the one
        // before and is 0.38 long, so neighbours overlap by 0.03 and leave no gap. Segments 0 to 2
        // belong to the body, 3 to 5 to the tail.
        for (int i = 0; i < 6; ++i)
            parts.push_back(Box({(i % 2 ? 0.12f : -0.12f), 0.18f, -0.35f * i}, {0.36f, 0.32f, 0.38f}, i % 2,
                                i < 3 ? "body" : "tail"));
        parts.push_back(Box({0, 0.55f, 0.25f}, {0.42f, 0.3f, 0.5f}, 0, "head"));
        parts.push_back(Box({0, 0.45f, 0.55f}, {0.08f, 0.02f, 0.18f}, 2, "head"));
        v[6] = Make("Snake",
                    {Mat("scales", 0.2f, 0.55f, 0.25f), Mat("belly", 0.75f, 0.7f, 0.3f),
                     Mat("tongue", 0.85f, 0.1f, 0.2f)},
                    parts);
    }
    {  // 7 Demon: big, red, horns and wings
        auto parts = Humanoid(1.5f, 0, 0, 1);
        // Horns and wings come in mirrored pairs: x and the turns about y and z change sign, so an
        // edit to one side needs its opposite on the other.
        parts.push_back(Box({-0.22f, 2.75f, 0}, {0.1f, 0.35f, 0.1f}, 2, "head", {0, 0, 20}));
        parts.push_back(Box({0.22f, 2.75f, 0}, {0.1f, 0.35f, 0.1f}, 2, "head", {0, 0, -20}));
        parts.push_back(Box({-0.9f, 1.8f, -0.3f}, {1.0f, 0.7f, 0.06f}, 1, "wingL", {0, 20, 25}));
        parts.push_back(Box({0.9f, 1.8f, -0.3f}, {1.0f, 0.7f, 0.06f}, 1, "wingR", {0, -20, -25}));
        v[7] = Make("Demon",
                    {Mat("hide", 0.75f, 0.12f, 0.1f), Mat("wing", 0.35f, 0.05f, 0.08f),
                     Mat("horn", 0.9f, 0.85f, 0.7f)},
                    parts);
    }
    {  // 8 Statue: tall grey stone on a pedestal, glowing eyes
        auto parts = Humanoid(1.6f, 0, 0, 0);
        // The plinth fills y 0 to 0.2, the same space the lower legs start in. It is wider and
        // deeper than both legs together, so it hides their ends without the figure being raised.
        parts.push_back(Box({0, 0.1f, 0}, {1.2f, 0.2f, 1.0f}, 1, "base"));
        parts.push_back(Box({-0.12f, 2.55f, 0.34f}, {0.1f, 0.06f, 0.02f}, 2, "head"));
        parts.push_back(Box({0.12f, 2.55f, 0.34f}, {0.1f, 0.06f, 0.02f}, 2, "head"));
        v[8] = Make("Statue",
                    {Mat("stone", 0.6f, 0.6f, 0.58f), Mat("plinth", 0.42f, 0.4f, 0.38f),
                     Mat("glow", 0.3f, 0.9f, 1.0f)},
                    parts);
    }
    // 0 is no enemy kind; filling it keeps a complete Visual in each slot of the array.
    v[0] = v[1];
    return v;
}

}  // namespace

const Visual& EnemyVisual(int kindId) {
    // C++ runs a static's initialiser once even when several threads arrive together, which
    // matters where games play on threads of their own. After that the table is only read.
    static const std::array<Visual, 9> all = BuildEnemies();
    // An unknown id, such as 0 or 9, shows as the zombie.
    if (kindId < 1 || kindId > 8) return all[1];
    return all[static_cast<size_t>(kindId)];
}

const Visual& ShrineVisual() {
    // The pieces overlap by 0.01 so that no gap shows: the base ends at 0.16, the pillar runs from
    // 0.15 to 0.95 and the cap starts at 0.94.
    static const Visual v =
        Make("Shrine", {Mat("stone", 0.55f, 0.55f, 0.6f), Mat("darkstone", 0.38f, 0.38f, 0.44f)},
             {Box({0, 0.08f, 0}, {0.8f, 0.16f, 0.8f}, 1, "base"),
              Box({0, 0.55f, 0}, {0.36f, 0.8f, 0.36f}, 0, "pillar"),
              Box({0, 0.99f, 0}, {0.6f, 0.1f, 0.6f}, 1, "cap")});
    return v;
}

namespace {
Visual MakeSummonVisual(int kindId) {
    if (kindId < 1 || kindId > 8) {
        // An empty slot: a low stone pedestal with a faint rune.
        return Make("EmptySlot", {Mat("stone", 0.5f, 0.5f, 0.55f), Mat("rune", 0.4f, 0.7f, 1.0f)},
                    {Box({0, 0.1f, 0}, {0.9f, 0.2f, 0.9f}, 0, "base"),
                     Box({0, 0.21f, 0}, {0.5f, 0.02f, 0.5f}, 1, "base")});
    }
    // A copy, so recolouring its materials leaves the enemy's own untouched.
    Visual v = EnemyVisual(kindId);
    // Allies glow a little bluer so they never read as enemies.
    for (auto& m : v.materials) {
        Color c = m.color();
        // Squeezes each channel and lifts blue the most: the zombie's skin of 0.45, 0.68, 0.35
        // becomes 0.465, 0.676, 0.545. White gives 0.85, 0.9, 1.0, so channels from 0 to 1 stay in
        // that range.
        m.SetMainColor({c.r * 0.7f + 0.15f, c.g * 0.7f + 0.2f, c.b * 0.7f + 0.3f, 1});
    }
    // The copied Visual still points at the enemy's model; shrinking that one in place would
    // shrink the enemy as well.
    auto shrunk = std::make_shared<Model>(*v.model);
    shrunk->name = std::string("Summon") + v.model->name;
    for (auto& p : shrunk->parts) {
        // Centres shrink with the sizes, so the boxes still meet and the feet stay on the ground:
        // a leg's 0.35 and 0.7 become 0.28 and 0.56.
        p.center = p.center * 0.8f;
        p.size = p.size * 0.8f;
    }
    v.model = shrunk;
    return v;
}
}  // namespace

const Visual& SummonVisual(int kindId) {
    // Made once for each slot kind: every scene's summon slots show them, and they never change.
    static const std::array<Visual, 9> all = [] {
        std::array<Visual, 9> v;
        for (int id = 0; id < 9; ++id) v[static_cast<size_t>(id)] = MakeSummonVisual(id);
        return v;
    }();
    // Unlike EnemyVisual, an unknown id falls back to slot 0, the empty pedestal, and not to a
    // zombie.
    return all[kindId < 1 || kindId > 8 ? 0 : static_cast<size_t>(kindId)];
}

const Visual& HeroVisual() {
    static const Visual v = [] {
        // Humanoid uses materials 0 to 2 and the added boxes 3 to 5, with steel serving both the
        // helmet rim and the shield.
        auto parts = Humanoid(1.1f, 0, 1, 2);
        parts.push_back(Box({0, 1.95f, 0}, {0.5f, 0.12f, 0.5f}, 3, "head"));           // helmet rim
        parts.push_back(Box({0.5f, 1.1f, 0.55f}, {0.08f, 0.08f, 1.2f}, 4, "weapon"));  // sword
        parts.push_back(Box({-0.55f, 1.05f, 0.15f}, {0.1f, 0.7f, 0.55f}, 3, "armL"));  // shield
        parts.push_back(Box({0, 1.0f, -0.25f}, {0.7f, 0.9f, 0.06f}, 5, "body"));       // cape
        return Make("Hero",
                    {Mat("skin", 0.95f, 0.78f, 0.62f), Mat("tunic", 0.2f, 0.45f, 0.85f),
                     Mat("boots", 0.35f, 0.22f, 0.12f), Mat("steel", 0.78f, 0.8f, 0.86f),
                     Mat("blade", 0.92f, 0.95f, 1.0f), Mat("cape", 0.75f, 0.1f, 0.15f)},
                    parts);
    }();
    return v;
}

const Visual& HitBoxVisual() {
    // A unit cube about the origin, so the scale it is drawn with is the size it shows.
    static const Visual v =
        Make("HitBox", {Material("hitbox", Color{1, 1, 1, 0.15f})}, {Box({0, 0, 0}, {1, 1, 1}, 0)});
    return v;
}

const Visual& AttackAreaVisual() {
    static const Visual v = Make("AttackArea", {Material("attackarea", Color{1.0f, 0.85f, 0.3f, 0.35f})},
                                 {Box({0, 0, 0}, {1, 1, 1}, 0)});
    return v;
}

namespace {

// The lambdas up to `lava` each make one prop; `scatter` calls back for each index and places the
// result. The switch then picks the colours and the mix.
BackgroundSet MakeBackgroundSet(int n) {
    BackgroundSet set;
    auto tree = [](float r, float g, float b) {
        return Make("Tree", {Mat("trunk", 0.4f, 0.27f, 0.15f), Mat("leaves", r, g, b)},
                    {Box({0, 0.8f, 0}, {0.35f, 1.6f, 0.35f}, 0), Box({0, 2.1f, 0}, {1.5f, 1.3f, 1.5f}, 1),
                     Box({0, 2.9f, 0}, {0.9f, 0.7f, 0.9f}, 1)});
    };
    auto rock = [](float r, float g, float b, float s) {
        // `s` scales the centre's height with the size, so the rock rests on the ground: at 1.2
        // the centre is at 0.42 and the height 0.84.
        return Make("Rock", {Mat("rock", r, g, b)},
                    {Box({0, 0.35f * s, 0}, {1.2f * s, 0.7f * s, 1.0f * s}, 0, "", {0, 25, 0})});
    };
    auto pillar = [](float r, float g, float b) {
        return Make("Pillar", {Mat("stone", r, g, b), Mat("cap", r * 0.8f, g * 0.8f, b * 0.8f)},
                    {Box({0, 1.6f, 0}, {0.6f, 3.2f, 0.6f}, 0), Box({0, 3.3f, 0}, {0.9f, 0.25f, 0.9f}, 1)});
    };
    auto crystal = [](float r, float g, float b) {
        return Make("Crystal", {Mat("crystal", r, g, b)},
                    {Box({0, 0.9f, 0}, {0.5f, 1.8f, 0.5f}, 0, "", {0, 45, 12}),
                     Box({0.4f, 0.5f, 0.2f}, {0.3f, 1.0f, 0.3f}, 0, "", {0, 30, -18})});
    };
    auto lava = [] {
        // The lava is a thin sheet from 0.495 to 0.545, so it shows just above the basalt's top at
        // 0.5.
        return Make("LavaVent", {Mat("basalt", 0.18f, 0.12f, 0.12f), Mat("lava", 1.0f, 0.4f, 0.05f)},
                    {Box({0, 0.25f, 0}, {1.4f, 0.5f, 1.4f}, 0), Box({0, 0.52f, 0}, {0.8f, 0.05f, 0.8f}, 1)});
    };
    auto scatter = [&](auto makeVisual, int count, float seedShift) {
        for (int i = 0; i < count; ++i) {
            float side = (i % 2) ? 1.0f : -1.0f;
            // Even props stand at negative x and odd ones at positive x, 5 to 9 units out, which
            // keeps the middle clear. For `i` 3 and `seedShift` 0.5, (111 + 5) % 5 is 1, so x is
            // 6.
            float x = side * (5.0f + static_cast<float>((i * 37 + static_cast<int>(seedShift * 10)) % 5));
            // Even steps from z -28: twelve props stand 2.5 apart, the last at -0.5 before the
            // shift. With no random numbers used, a set comes out the same each time and the
            // game's seeded sequence is not disturbed.
            float z = -28.0f + static_cast<float>(i) * (30.0f / static_cast<float>(count)) + seedShift;
            set.props.push_back({{x, 0, z}, static_cast<float>(i * 47 % 360), makeVisual(i)});
        }
    };
    switch (n) {
        case 1:  // meadow at noon
            set.sky = {0.45f, 0.7f, 0.95f, 1};
            set.ground = {0.33f, 0.6f, 0.3f, 1};
            // `i % 3` is 0 for props 0, 3, 6 and 9, which gives four rocks among eight trees.
            scatter([&](int i) { return i % 3 ? tree(0.2f, 0.55f, 0.2f) : rock(0.5f, 0.5f, 0.5f, 0.8f); }, 12,
                    0);
            break;
        case 2:  // desert ruins at dusk
            set.sky = {0.95f, 0.6f, 0.35f, 1};
            set.ground = {0.85f, 0.72f, 0.45f, 1};
            // The mix alternates in step with the side, so the pillars line positive x and the
            // rocks negative x.
            scatter(
                [&](int i) { return i % 2 ? pillar(0.85f, 0.78f, 0.6f) : rock(0.7f, 0.55f, 0.35f, 1.2f); },
                10, 1);
            break;
        case 3:  // frozen crystal valley
            set.sky = {0.75f, 0.85f, 0.95f, 1};
            set.ground = {0.88f, 0.92f, 0.96f, 1};
            scatter([&](int i) { return i % 2 ? crystal(0.5f, 0.8f, 1.0f) : tree(0.85f, 0.95f, 1.0f); }, 12,
                    0.5f);
            break;
        case 4:  // haunted night forest
            set.sky = {0.1f, 0.08f, 0.2f, 1};
            set.ground = {0.16f, 0.2f, 0.16f, 1};
            // Props 0, 3, 6, 9 and 12 are crystals, and the other nine are trees.
            scatter([&](int i) { return i % 3 ? tree(0.2f, 0.15f, 0.35f) : crystal(0.6f, 0.2f, 0.9f); }, 14,
                    0.2f);
            break;
        default:  // 5: the burning depths
            set.sky = {0.25f, 0.05f, 0.05f, 1};
            set.ground = {0.3f, 0.12f, 0.1f, 1};
            scatter([&](int i) { return i % 2 ? lava() : rock(0.25f, 0.18f, 0.18f, 1.4f); }, 12, 0.7f);
            break;
    }
    return set;
}

}  // namespace

const BackgroundSet& BackgroundSetOf(int n) {
    // Every set made once: a scene builds all five, and each gate builds two scenes.
    static const std::array<BackgroundSet, 5> sets = [] {
        std::array<BackgroundSet, 5> made;
        for (int i = 0; i < 5; ++i) made[static_cast<size_t>(i)] = MakeBackgroundSet(i + 1);
        return made;
    }();
    // Numbers 1 to 4 read slots 0 to 3; 5 and numbers out of range, such as 0 or 7, read slot 4,
    // matching the switch's default.
    return sets[static_cast<size_t>(n >= 1 && n <= 4 ? n - 1 : 4)];
}

}  // namespace content
