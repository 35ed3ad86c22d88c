// A component with no state and no behaviour; scenes may carry it.
#pragma once

#include "engine/object.h"

class DataRetriever : public engine::Component {};
