// Mixes the clips that are playing into the sound card's buffer: each play is a voice with its
// own volume; a voice ends with its clip. When more sounds play at once than there are voices,
// the oldest gives way.
#pragma once

#include <cstddef>
#include <vector>

#include "app/ClipBank.h"

namespace app {

class Mixer {
  public:
    explicit Mixer(size_t maxVoices = 24) : maxVoices_(maxVoices) {}
    // volume 0..1 (clamped). A clip of another sample rate is played as it is.
    void Play(const Clip& clip, float volume);
    // Adds the voices into `out` (mono, `frames` samples, cleared first), advancing them; the sum
    // is limited to -1..1.
    void Mix(float* out, size_t frames);
    size_t ActiveVoices() const { return voices_.size(); }
    // Master gain applied to the whole mix.
    float gain = 0.8f;

  private:
    struct Voice {
        const Clip* clip;
        size_t position;
        float volume;
    };
    size_t maxVoices_;
    std::vector<Voice> voices_;
};

}  // namespace app
