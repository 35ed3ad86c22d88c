#include "app/Mixer.h"

#include <algorithm>
#include <cmath>

namespace app {

void Mixer::Play(const Clip& clip, float volume) {
    if (!(volume > 0) || clip.samples.empty() || maxVoices_ == 0) return;
    if (voices_.size() >= maxVoices_) voices_.erase(voices_.begin());
    voices_.push_back({&clip, 0, std::min(volume, 1.0f)});
}

void Mixer::Mix(float* out, size_t frames) {
    std::fill(out, out + frames, 0.0f);
    for (Voice& v : voices_) {
        const std::vector<float>& s = v.clip->samples;
        size_t n = std::min(frames, s.size() - v.position);
        float g = v.volume * gain;
        for (size_t i = 0; i < n; ++i) out[i] += s[v.position + i] * g;
        v.position += n;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.position >= v.clip->samples.size(); });
    // A peak limiter: the gain falls at once to what keeps this sample under the ceiling, and
    // rises back slowly, so a crowd of sounds is turned down as a whole rather than flattened.
    const float rate = static_cast<float>(sampleRate > 0 ? sampleRate : 48000);
    const float release = 1 - std::exp(-1 / (kReleaseSeconds * rate));
    float g = limiterGain_;
    for (size_t i = 0; i < frames; ++i) {
        float x = out[i];
        if (!std::isfinite(x)) x = 0;
        float a = std::fabs(x);
        float target = a > kCeiling ? kCeiling / a : 1.0f;
        g = target < g ? target : g + (target - g) * release;
        out[i] = std::clamp(x * g, -kCeiling, kCeiling);
    }
    limiterGain_ = g;
}

}  // namespace app
