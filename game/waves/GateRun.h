// What sets one gate run apart from another: which gate it claims to be, the backgrounds it shows,
// and its ten waves. The four gate spawners each hold one and share the code that runs it.
#pragma once

#include <optional>

#include "game/gates/GateIds.h"
#include "game/waves/WaveTable.h"

struct GateRun {
    // Written into the scene's gate controller when the spawner starts; the common gate leaves the
    // scene's own value until its waves begin.
    std::optional<GateSceneId> gateIdWhenStarted;
    // Background set shown when the spawner starts.
    int backgroundWhenStarted;
    // The gate id (and so the colour) the run holds from its first wave on; ReturnToInfinite counts
    // the completion under it.
    GateSceneId gateId;
    // A background change at the start of one wave, before its enemies appear.
    struct BackgroundChange {
        int wave;
        int background;
    };
    std::optional<BackgroundChange> backgroundChange;
    const WaveTable* waves;
};

// The last wave of a run; the wave after it ends the run.
inline constexpr int kGateRunWaves = 10;
// The pause between two gate waves, whatever the scene's minWaveTime and maxWaveTime say.
inline constexpr float kGatePauseMin = 0.5f;
inline constexpr float kGatePauseMax = 0.8f;
