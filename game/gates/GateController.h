// A gate: a spinning ring whose inner and outer glow show its rarity. It keeps the gate statistics
// of the record (rolled, entered, completed, per rarity), takes the player from the infinite scene
// into the placed gate's scene, and back to "InfiniteScene" once the gate run is over.
#pragma once

#include <cstdint>
#include <string>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render.h"
#include "game/gates/GateIds.h"

class PlayerData;

class GateController : public engine::Component {
  public:
    // Degrees per second about the gate's own forward axis.
    float rotationSpeed = 80;
    // The ring's effect; it takes the rarity colour as "OuterGateColor" and "InnerGateColor".
    engine::Ref<engine::VisualEffect> vfx;
    // The gate scene id (1 rare, 2 mythic, 3 legendary, 4 common); not the roll id.
    int GateID = 0;

  private:
    int TempGate = 0;  // GateID as it was when the gate started
    engine::Ref<GateController> gateController;
    engine::Ref<PlayerData> playerData;
    // The turn of one fixed step, worked out again only when the step's degrees change (another
    // speed, time scale or step length); bits of the degrees, so -0 and +0 stay apart.
    std::uint32_t stepDegreesBits_ = 0x7fc00000u;  // a NaN: no turn worked out yet
    engine::Quat stepTurn_;

  public:
    // High-intensity glow colours, handed to the effect as they are.
    engine::Color Blue{111.8885f, 275.1957f, 608.2144f, 1};
    engine::Color Red{536.2359f, 58.17655f, 109.9904f, 1};
    engine::Color Yellow{105.1132f, 108.063f, 7.645966f, 1};
    engine::Color White{144.2726f, 144.2726f, 144.2726f, 1};

    void OnStart() override;
    void OnFixedStep() override;

    void SwitchColor(engine::Color color);
    // The colour of a gate scene id: 2 Red, 3 Yellow, 4 White, anything else Blue.
    engine::Color GetGateByID(int id) const;

    // Counts one gate roll by roll id (1 common, 2 rare, 3 legendary, 4 mythic).
    void TrackGateRoll(int gateID);
    void TrackGateRoll(GateRollId id) { TrackGateRoll(ToInt(id)); }
    void TrackGateRoll(GateSceneId) = delete;
    // Count one entry / completion by gate scene id (1 rare, 2 mythic, 3 legendary, 4 common).
    void TrackGateEnter(int gateID);
    void TrackGateEnter(GateSceneId id) { TrackGateEnter(ToInt(id)); }
    void TrackGateEnter(GateRollId) = delete;
    void TrackGateComplete(int gateID);
    void TrackGateComplete(GateSceneId id) { TrackGateComplete(ToInt(id)); }
    void TrackGateComplete(GateRollId) = delete;

    // Build index and name of a gate scene id's scene; the infinite scene for anything else.
    static int GetSceneByID(int id);
    static std::string GetSceneNameByID(int id);

    // Enters the scene of this controller's GateID.
    void SwitchToGateSceneID();
    // Button of the gate menu: enters the gate placed in the scene.
    void GateEnter();
    // Button of the end-of-gate menu: the run is over, back to the infinite mode.
    void ReturnToInfinite();
};
