// Mixes the clips that are playing into the sound card's buffer: each play is a voice with its
// own volume; a voice ends with its clip. When more sounds play at once than there are voices,
// the oldest gives way. Many sounds at once are turned down together by a limiter instead of
// being clipped: the mix keeps its shape, only quieter, and comes back up within a fraction of a
// second.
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
    // Adds the voices into `out` (mono, `frames` samples, cleared first), advancing them; no
    // sample leaves -kCeiling..kCeiling.
    void Mix(float* out, size_t frames);
    size_t ActiveVoices() const { return voices_.size(); }
    // The limiter's gain now: 1 while the mix fits under the ceiling.
    float LimiterGain() const { return limiterGain_; }
    // Master gain applied to the whole mix.
    float gain = 0.8f;
    // The card's rate, for the limiter's recovery time.
    int sampleRate = 48000;
    static constexpr float kCeiling = 0.9f;
    // How long the limiter takes to come most of the way back (a time constant).
    static constexpr float kReleaseSeconds = 0.08f;

  private:
    struct Voice {
        const Clip* clip;
        size_t position;
        float volume;
    };
    size_t maxVoices_;
    float limiterGain_ = 1;
    std::vector<Voice> voices_;
};

}  // namespace app
