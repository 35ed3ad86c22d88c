// A one-shot sound carried by an effect template (a hit, a death, a purchase): it plays when the
// effect appears, with the mute and volume the settings panel gives the scene's sound effects.
#pragma once

#include <string>

#include "engine/object.h"

namespace content {

class SoundCue : public engine::Component {
  public:
    std::string clip;
    void OnStart() override;
};

}  // namespace content
