// An audio source: a named clip with a volume and a mute flag. Playing hands the clip to the
// engine's audio backend (none headless), which the front end provides.
#pragma once

#include <string>

#include "engine/object.h"

namespace engine {

class AudioSource final : public Component {
  public:
    std::string clip;
    float volume = 1;
    bool mute = false;
    bool playOnStart = false;

    void OnStart() override;
    void Play();
    int playCount() const { return playCount_; }  // plays that reached the backend or would have

  private:
    int playCount_ = 0;
};

}  // namespace engine
