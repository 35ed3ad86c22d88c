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
    // Several loud sounds at once: a soft knee, then a hard limit, rather than wrapping around.
    for (size_t i = 0; i < frames; ++i) {
        float x = out[i];
        float a = std::fabs(x);
        if (a > 0.8f) x = std::copysign(0.8f + (1 - std::exp(-(a - 0.8f) * 5)) * 0.2f, x);
        out[i] = std::clamp(x, -1.0f, 1.0f);
    }
}

}  // namespace app
