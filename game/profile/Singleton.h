// Generic base for components over their own type. It adds nothing: no instance look-up and no
// state; GameManager derives from it.
#pragma once

#include "engine/object.h"

template <class T>
class Singleton : public engine::Component {};
