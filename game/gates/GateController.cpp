#include "game/gates/GateController.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/portable.h"
#include "engine/scene.h"
#include "game/SceneNames.h"
#include "game/profile/PlayerData.h"

namespace {

// Equal to the bit: a colour the effect already holds is not written again, NaN included.
bool SameBits(const engine::Color& a, const engine::Color& b) {
    const auto bits = [](float f) { return engine::BitCast<std::uint32_t>(f); };
    return bits(a.r) == bits(b.r) && bits(a.g) == bits(b.g) && bits(a.b) == bits(b.b) &&
           bits(a.a) == bits(b.a);
}

// The ring's two colour properties; the names have one length, so a name is told by a compare
// of known size.
constexpr std::string_view kOuterGateColor = "OuterGateColor";
constexpr std::string_view kInnerGateColor = "InnerGateColor";
static_assert(kOuterGateColor.size() == kInnerGateColor.size());

bool IsName(const std::string& name, std::string_view colourName) {
    return name.size() == kOuterGateColor.size() &&
           std::memcmp(name.data(), colourName.data(), kOuterGateColor.size()) == 0;
}

// What a gate scene id stands for. Indexed by scene id - 1.
struct GateSceneRow {
    GateSceneId id;
    engine::Color GateController::*colour;
    std::string_view sceneName;
    int buildIndex;
    int PlayerStats::*entered;
    int PlayerStats::*completed;
};

constexpr std::array<GateSceneRow, 4> kGateScenes{{
    {GateSceneId::Rare, &GateController::Blue, scenes::kRareGate, 3, &PlayerStats::rareGatesEntered,
     &PlayerStats::rareGatesCompleted},
    {GateSceneId::Mythic, &GateController::Red, scenes::kMythicGate, 5, &PlayerStats::mythicGatesEntered,
     &PlayerStats::mythicGatesCompleted},
    {GateSceneId::Legendary, &GateController::Yellow, scenes::kLegendaryGate, 4,
     &PlayerStats::legendaryGatesEntered, &PlayerStats::legendaryGatesCompleted},
    {GateSceneId::Common, &GateController::White, scenes::kCommonGate, 2, &PlayerStats::commonGatesEntered,
     &PlayerStats::commonGatesCompleted},
}};

// A gate we do not know leads back to the infinite scene.
constexpr std::string_view kFallbackSceneName = scenes::kInfiniteScene;
constexpr int kFallbackBuildIndex = 0;

// The roll counters by roll id - 1.
constexpr std::array<int PlayerStats::*, 4> kRollCounters{
    &PlayerStats::commonGatesRolled,     // GateRollId::Common
    &PlayerStats::rareGatesRolled,       // GateRollId::Rare
    &PlayerStats::legendaryGatesRolled,  // GateRollId::Legendary
    &PlayerStats::mythicGatesRolled,     // GateRollId::Mythic
};

const GateSceneRow* SceneRow(int id) {
    std::optional<GateSceneId> sceneId = GateSceneIdFrom(id);
    if (!sceneId) return nullptr;
    const GateSceneRow& row = kGateScenes[static_cast<std::size_t>(ToInt(*sceneId) - 1)];
    return row.id == *sceneId ? &row : nullptr;
}

std::string UnknownGate(int id, std::string_view what) {
    return "Unknown GateID " + std::to_string(id) + " \u2014 No gate tracked for " + std::string(what) + ".";
}

}  // namespace

void GateController::OnStart() {
    playerData = scene().FindFirst<PlayerData>();
    gateController = scene().FindFirst<GateController>();
    SwitchColor(GetGateByID(GateID));
    TempGate = GateID;
}

void GateController::OnFixedStep() {
    const float degrees = rotationSpeed * engine().DeltaTime();
    if (engine::BitCast<std::uint32_t>(degrees) != stepDegreesBits_) {
        stepDegreesBits_ = engine::BitCast<std::uint32_t>(degrees);
        stepTurn_ = engine::Quat::AngleAxis(degrees, engine::Vec3::Forward());
    }
    transform().localRotation = transform().localRotation * stepTurn_;

    // Someone (the gate slider) picked another gate while we are in the infinite mode. TempGate is
    // left alone on purpose: the colour is held every step while the pick differs from the start.
    if (GateID != TempGate) {
        PlayerData* store = playerData.get();
        if (store && store->playerStats.IsInfinite) SwitchColor(GetGateByID(GateID));
    }
}

void GateController::SwitchColor(engine::Color color) {
    engine::VisualEffect* effect = vfx.get();
    if (!effect) return;
    // Held every step while another gate is picked: a colour the effect holds already, to the
    // bit, is left as it is. The ring has only a few properties, so one walk over them finds both
    // colours, the names compared in line.
    const engine::Color* held[2] = {nullptr, nullptr};
    for (const auto& [name, value] : effect->vectors) {
        if (IsName(name, kOuterGateColor))
            held[0] = &value;
        else if (IsName(name, kInnerGateColor))
            held[1] = &value;
        if (held[0] && held[1]) break;  // the rest are other properties
    }
    if (!held[0] || !SameBits(*held[0], color)) effect->SetVector4(kOuterGateColor, color);
    if (!held[1] || !SameBits(*held[1], color)) effect->SetVector4(kInnerGateColor, color);
}

engine::Color GateController::GetGateByID(int id) const {
    if (const GateSceneRow* row = SceneRow(id)) return this->*(row->colour);
    return Blue;
}

void GateController::TrackGateRoll(int gateID) {
    std::optional<GateRollId> roll = GateRollIdFrom(gateID);
    if (!roll) {
        engine::Log::Warning(UnknownGate(gateID, "roll"));
        return;
    }
    if (PlayerData* store = playerData.get()) {
        int& rolled = store->playerStats.*kRollCounters[static_cast<std::size_t>(ToInt(*roll) - 1)];
        rolled = engine::SaturatingAdd(rolled, 1);
    }
}

void GateController::TrackGateEnter(int gateID) {
    const GateSceneRow* row = SceneRow(gateID);
    if (!row) {
        engine::Log::Warning(UnknownGate(gateID, "enter"));
        return;
    }
    if (PlayerData* store = playerData.get()) {
        int& entered = store->playerStats.*(row->entered);
        entered = engine::SaturatingAdd(entered, 1);
    }
}

void GateController::TrackGateComplete(int gateID) {
    const GateSceneRow* row = SceneRow(gateID);
    if (!row) {
        engine::Log::Warning(UnknownGate(gateID, "complete"));
        return;
    }
    if (PlayerData* store = playerData.get()) {
        int& completed = store->playerStats.*(row->completed);
        completed = engine::SaturatingAdd(completed, 1);
    }
}

int GateController::GetSceneByID(int id) {
    const GateSceneRow* row = SceneRow(id);
    return row ? row->buildIndex : kFallbackBuildIndex;
}

std::string GateController::GetSceneNameByID(int id) {
    const GateSceneRow* row = SceneRow(id);
    return std::string(row ? row->sceneName : kFallbackSceneName);
}

void GateController::SwitchToGateSceneID() {
    const std::string name = GetSceneNameByID(GateID);
    TrackGateEnter(GateID);
    // The entry is kept even if the scene turns out not to load.
    if (PlayerData* store = playerData.get()) store->SaveToJson();
    if (name.empty() || !engine().CanLoadScene(name)) {
        engine::Log::Error("Scene " + name + " is not available in Build Settings.");
        return;
    }
    engine::Log::Info("Loading Scene: " + name);
    engine().LoadScene(name);
}

void GateController::GateEnter() {
    engine::GameObject* gate = scene().FindWithTag("Gate");
    if (!gate) {
        engine::Log::Warning("No Gate found in the scene!");
        return;
    }
    GateController* placed = gate->GetComponent<GateController>();
    if (!placed) {
        engine::Log::Error("Gate object found but missing GateController script!");
        return;
    }
    if (PlayerData* store = playerData.get()) store->SaveToJson();
    GateID = placed->GateID;
    SwitchToGateSceneID();
}

void GateController::ReturnToInfinite() {
    engine::Log::Info("Returning to Infinite. Current GateID: " + std::to_string(GateID));
    TrackGateComplete(GateID);
    if (PlayerData* store = playerData.get()) store->SaveToJson();
    engine().LoadScene(kFallbackSceneName);
}
