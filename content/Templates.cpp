/*
 * Supplies the templates that enemies, effects, gates, summon models and objective rows are made
 * from. Each pairs a name with a function that fits out an empty object with components. Single
 * templates are function statics; those that differ by id sit in arrays built on the first call
 * and indexed by that id. Enemies also take the health bar and blood templates from here, and the
 * effects carry a SoundCue, so what is seen and what is heard arrive together.
 */
#include "content/Templates.h"

#include <array>
#include <string>

#include "content/Animations.h"
#include "content/ComfortLook.h"
#include "content/Models.h"
#include "content/SoundCue.h"
#include "content/UiKit.h"
#include "engine/animation.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "game/effects/FloatingText.h"
#include "game/enemies/BaseEnemy.h"
#include "game/enemies/EnemyKinds.h"
#include "game/gates/GateController.h"
#include "game/objectives/ObjectiveUI.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Template;
using engine::Vec2;
using engine::Vec3;

namespace {
// Collision size of each kind, roughly its model's.
Vec3 KindBodySize(int id) {
    // Width, height and depth. An id without a case here, 1 among them, gets the default box, so a
    // new kind of unusual size needs its own entry.
    switch (id) {
        case 2:
            return {1.1f, 2.3f, 0.9f};
        case 3:
            return {0.6f, 1.3f, 0.6f};
        case 4:
            return {0.9f, 2.0f, 0.9f};
        case 5:
            return {0.9f, 2.1f, 0.9f};
        case 6:
            return {0.7f, 0.8f, 1.0f};
        case 7:
            return {1.4f, 2.9f, 1.0f};
        case 8:
            return {1.3f, 3.0f, 1.1f};
        default:
            return {0.8f, 1.8f, 0.8f};
    }
}

// Adds a renderer and nothing else, which lets enemies and the passive summon models share it.
void AddVisual(GameObject& o, const Visual& v) {
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.model = v.model;
    r.materials = v.materials;
}
}  // namespace

namespace {
Template MakeEnemyTemplate(int kindId) {
    const EnemyKind* kind = EnemyKinds::ById(kindId);
    // An unknown id yields an empty template. The build function captures the id by value, since
    // the loop variable it came from is gone once the table is made.
    if (!kind) return {};
    return Template(std::string(kind->className), [kindId](GameObject& root) {
        root.tag = "Enemy";
        AddVisual(root, EnemyVisual(kindId));
        Vec3 size = KindBodySize(kindId);
        auto& volume = root.AddComponent<engine::Collider>();
        volume.size = size;
        // Lifts the box by half its height so that it stands on the object's origin: kind 7 is 2.9
        // tall, its centre is at 1.45 and it reaches from 0 to 2.9.
        volume.center = {0, size.y * 0.5f, 0};
        auto& body = root.AddComponent<engine::Body>();
        root.AddComponent<engine::Animator>().controller = EnemyAnimator();
        // The component's concrete type depends on the kind; the base pointer lets the wiring
        // below be the same for each. The body is added first so that it can be handed over here.
        BaseEnemy* enemy = EnemyKinds::AddComponentOfKind(root, kindId);
        enemy->rigidBody = &body;
        enemy->healthBarPrefab = HealthBarTemplate();
        enemy->bloodPrefab = BloodTemplate();
    });
}
}  // namespace

// The templates of this file are made once, by kind where they differ: every scene's spawners and
// summon slots take them again, and a template never changes once made.
Template EnemyTemplate(int kindId) {
    static const auto byKind = [] {
        // One slot more than the last id, so an id is its own index; slots below the first kind
        // keep an empty template.
        std::array<Template, EnemyKinds::kLastId + 1> made;
        for (int id = EnemyKinds::kFirstId; id <= EnemyKinds::kLastId; ++id)
            made[static_cast<size_t>(id)] = MakeEnemyTemplate(id);
        return made;
    }();
    // Must come before the indexing: a negative id cast to size_t would become a huge index far
    // outside the array.
    if (!EnemyKinds::IsKindId(kindId)) return {};
    return byKind[static_cast<size_t>(kindId)];
}

Template HealthBarTemplate() {
    static const Template t("HealthBar", [](GameObject& root) {
        auto& canvas = root.AddComponent<engine::Canvas>();
        // The bar stands in the world among the models, hence sizes around 1 here against the
        // hundreds used for screen elements.
        canvas.worldSpace = true;
        auto& rt = root.AddComponent<engine::RectTransform>();
        rt.size = {1.2f, 0.14f};
        GameObject& bar = root.AddChild("Bar");
        auto& barRect = bar.AddComponent<engine::RectTransform>();
        barRect.size = {1.2f, 0.14f};
        auto& img = bar.AddComponent<engine::Image>();
        img.color = {0.85f, 0.15f, 0.15f, 1};
        img.raycastTarget = false;
        auto& slider = bar.AddComponent<engine::Slider>();
        slider.minValue = 0;
        slider.maxValue = 10;
        // Starts full, 10 of 10, without calling listeners. The range is set first so that 10
        // already lies within it.
        slider.SetValueWithoutNotify(10);
        // Display only: neither the slider nor its image takes the player's input.
        slider.interactable = false;
        bar.AddComponent<BarStyle>();
    });
    return t;
}

Template BloodTemplate() {
    static const Template t("Blood", [](GameObject& root) {
        root.tag = "VFX";
        auto& fx = root.AddComponent<engine::VisualEffect>();
        fx.effect = "blood";
        fx.size = 1.0f;
        fx.SetVector4("_Color", {0.55f, 0.02f, 0.04f, 1});
        // SoundCue plays its clip in OnStart, so whoever spawns the effect need not play a sound
        // as well.
        root.AddComponent<SoundCue>().clip = "death";
    });
    return t;
}

Template HitEffectTemplate() {
    static const Template t("HitEffect", [](GameObject& root) {
        auto& fx = root.AddComponent<engine::VisualEffect>();
        fx.effect = "hit";
        fx.size = 0.8f;
        fx.SetVector4("_Color", {1.0f, 0.95f, 0.6f, 1});
        root.AddComponent<SoundCue>().clip = "hit";
    });
    return t;
}

Template BoostTextTemplate() {
    static const Template t("BoostText", [](GameObject& root) {
        auto& rt = root.AddComponent<engine::RectTransform>();
        rt.size = {360, 70};
        auto& text = root.AddComponent<engine::Text>();
        text.text = "Upgraded!";
        text.fontSize = 46;
        text.bold = true;
        text.color = ui::palette::Gold;
        root.AddComponent<FloatingText>();
        root.AddComponent<SoundCue>().clip = "buy";
    });
    return t;
}

Template GateTemplate(int gateRollId) {
    static const auto byRoll = [] {
        static const char* names[] = {"Gate", "CommonGate", "RareGate", "LegendaryGate", "MythicGate"};
        std::array<Template, 5> made;
        // Rolls count from 1 and index the array directly, so slot 0 stays empty.
        for (int roll = 1; roll <= 4; ++roll)
            made[static_cast<size_t>(roll)] = Template(names[roll], [roll](GameObject& root) {
                root.tag = "Gate";
                auto& fx = root.AddComponent<engine::VisualEffect>();
                fx.effect = "gate";
                fx.size = 1.6f;
                auto& gate = root.AddComponent<GateController>();
                gate.vfx = &fx;
                // The gate stores the scene's id, not the roll number, so the two must not be
                // compared directly. The dereference relies on GateRollIdFrom accepting 1 to 4; a
                // longer loop needs that function, the names, the array and the range check below
                // to grow with it.
                gate.GateID = ToInt(SceneIdOfRoll(*GateRollIdFrom(roll)));
            });
        return made;
    }();
    if (gateRollId < 1 || gateRollId > 4) return {};
    return byRoll[static_cast<size_t>(gateRollId)];
}

Template SummonModelTemplate(int kindId) {
    static const auto byKind = [] {
        // Slot 0 is the empty pedestal.
        std::array<Template, EnemyKinds::kLastId + 1> made;
        // Starts at 0 rather than at the first kind, because the empty pedestal is a model too.
        for (int id = 0; id <= EnemyKinds::kLastId; ++id)
            made[static_cast<size_t>(id)] = Template("Summon" + std::to_string(id), [id](GameObject& root) {
                // A passive model: no volume, no body, no enemy tag.
                AddVisual(root, SummonVisual(id));
            });
        return made;
    }();
    // Ids in range share the stored templates; one outside it, such as -1, gets a new template on
    // each call.
    if (kindId >= 0 && kindId <= EnemyKinds::kLastId) return byKind[static_cast<size_t>(kindId)];
    // Any other id shows the empty pedestal under its own name.
    return Template("Summon" + std::to_string(kindId),
                    [kindId](GameObject& root) { AddVisual(root, SummonVisual(kindId)); });
}

Template ObjectiveRowTemplate() {
    // One goal a row: what to do, the progress bar (the claim button takes its place once the goal
    // is met, as tall as a fingertip needs), the reward.
    static const Template t("ObjectiveRow", [](GameObject& root) {
        auto& rt = root.AddComponent<engine::RectTransform>();
        // The claim button is centred in the row, so the extra 6 leaves 3 above it and 3 below.
        rt.size = {920, ui::kTap + 6};
        auto& bg = root.AddComponent<engine::Image>();
        bg.color = ui::palette::PanelLight;
        bg.shape = engine::Image::Shape::RoundedRect;
        auto& row = root.AddComponent<ObjectiveUI>();
        // The row spans -460 to 460 and its columns must not overlap: the description covers -445
        // to 35, the bar and claim button 55 to 255, the reward 265 to 445. Widening one means
        // moving its neighbours.
        row.descriptionText = &ui::Label(root, "Description", "", {-205, 0}, {480, 130}, 38,
                                         ui::palette::Text, engine::Text::Align::Left);
        // The count above the bar, so it reads over the row and never over the bar's fill.
        auto& slider = ui::Slider(root, "Progress", {155, -34}, {200, 30}, 0, 1, false, 0);
        slider.interactable = false;
        // Relies on ui::Slider putting an image on the slider's own object; the result is not
        // checked for null.
        slider.GetComponent<engine::Image>()->raycastTarget = false;
        slider.gameObject().AddComponent<BarStyle>();
        row.progressSlider = &slider;
        row.progressText =
            &ui::Label(root, "ProgressText", "", {155, 20}, {200, 44}, ui::kMinText, ui::palette::Text);
        row.rewardText = &ui::Label(root, "Reward", "", {355, 0}, {180, 60}, ui::kMinText, ui::palette::Gold,
                                    engine::Text::Align::Right);
        auto& claim =
            ui::Button(root, "Claim", "Claim", {155, 0}, {200, ui::kTap}, ui::palette::ButtonGreen, 36);
        // No listener is bound here; the row's ObjectiveUI receives the button along with the
        // texts and the bar.
        row.claimButton = &claim;
    });
    return t;
}

}  // namespace content
