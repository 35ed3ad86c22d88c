// The infinite mode's wave spawner (and base of the gate spawners).
//
// PLACEHOLDER written by the profile helper so the profile store compiles before the spawner
// exists: it holds only the member the store uses. The waves helper owns this file and replaces it
// with the full class; keep `int waveCounter` public.
#pragma once

#include "engine/object.h"

class InfiniteSpawner : public engine::Component {
public:
    // The number of the current infinite wave.
    int waveCounter = 0;
};
