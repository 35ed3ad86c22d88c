// The objectives the game ships, in the order their claim flags are saved. Append new ones at the
// end only: a save keys its claims by position, so moving or removing one would hand an old claim
// to a different objective.
#pragma once

#include <vector>

#include "game/objectives/Objective.h"

std::vector<Objective> ShippedObjectives();
