#include "app/ClipBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace app {
namespace {

constexpr float kTau = 6.2831853f;

// A tiny fixed-seed noise source, so every run makes the same clips.
struct Noise {
    uint32_t s = 0x9e3779b9u;
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

float Saw(float phase) {
    return 2.0f * (phase - std::floor(phase + 0.5f));
}
float Square(float phase) {
    return phase - std::floor(phase) < 0.5f ? 1.0f : -1.0f;
}

// Builds a clip of `seconds` from a sample function of time, then scales it to `peak`.
Clip Make(const char* name, int rate, float seconds, float peak, const std::function<float(float)>& f) {
    Clip c;
    c.name = name;
    c.sampleRate = rate;
    size_t n = static_cast<size_t>(seconds * static_cast<float>(rate));
    c.samples.resize(n);
    float top = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        c.samples[i] = f(t);
        top = std::max(top, std::fabs(c.samples[i]));
    }
    if (top > 0)
        for (float& s : c.samples) s *= peak / top;
    // A few milliseconds of fade at both ends keep the clip from clicking.
    size_t edge = std::min(n / 2, static_cast<size_t>(rate / 250));
    for (size_t i = 0; i < edge; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(edge);
        c.samples[i] *= g;
        c.samples[n - 1 - i] *= g;
    }
    return c;
}

// Attack-decay envelope: up in `a` seconds, then an exponential fall with time constant `d`.
float Env(float t, float a, float d) {
    return t < a ? t / a : std::exp(-(t - a) / d);
}

}  // namespace

ClipBank::ClipBank(int rate) : sampleRate_(rate > 0 ? rate : 44100) {
    const int r = sampleRate_;
    auto add = [&](Clip c) { clips_[c.name] = std::move(c); };

    // The wave horn: a low brass fifth swelling in and dying away, with a slow vibrato.
    add(Make("horn", r, 1.3f, 0.8f, [](float t) {
        float env = t < 0.12f ? t / 0.12f : (t < 0.8f ? 1.0f : std::exp(-(t - 0.8f) / 0.18f));
        float vib = 1 + 0.006f * std::sin(kTau * 5.5f * t);
        float a = Saw(98.0f * vib * t), b = Saw(147.0f * vib * t), c = std::sin(kTau * 49.0f * t);
        return env * (0.5f * a + 0.35f * b + 0.4f * c);
    }));
    // A hit: a burst of noise over a falling thump.
    {
        Noise n;
        add(Make("hit", r, 0.14f, 0.7f, [n](float t) mutable {
            float thump = std::sin(kTau * (140.0f * t - 220.0f * t * t)) * Env(t, 0.002f, 0.05f);
            return 0.6f * thump + 0.5f * n.Next() * Env(t, 0.001f, 0.018f);
        }));
    }
    // A death: a square wave falling two octaves, roughened with noise.
    {
        Noise n;
        add(Make("death", r, 0.45f, 0.55f, [n](float t) mutable {
            // The phase of a tone falling from 440 Hz to a quarter of it over the clip.
            float phase = 440.0f * 0.45f / std::log(4.0f) * (1 - std::pow(0.25f, t / 0.45f));
            return (0.7f * Square(phase) + 0.25f * n.Next()) * Env(t, 0.005f, 0.16f);
        }));
    }
    // A purchase: two rising chime notes.
    add(Make("buy", r, 0.32f, 0.6f, [](float t) {
        float a = std::sin(kTau * 880.0f * t) * Env(t, 0.003f, 0.06f);
        float u = t - 0.09f;
        float b = u > 0 ? std::sin(kTau * 1318.5f * u) * Env(u, 0.003f, 0.09f) : 0.0f;
        return a + b;
    }));
    // A button click: a short bright tick.
    add(Make("click", r, 0.03f, 0.45f,
             [](float t) { return std::sin(kTau * 2200.0f * t) * Env(t, 0.0005f, 0.006f); }));
    // Not enough XP: two low buzzes.
    add(Make("deny", r, 0.26f, 0.45f, [](float t) {
        float u = t < 0.12f ? t : t - 0.14f;
        if (u < 0) return 0.0f;
        return Square(150.0f * u) * Env(u, 0.004f, 0.05f);
    }));
    // A gate opening: a rising shimmer of four notes.
    add(Make("gate", r, 0.7f, 0.55f, [](float t) {
        static const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
        float s = 0;
        for (int i = 0; i < 4; ++i) {
            float u = t - 0.1f * static_cast<float>(i);
            if (u > 0) s += std::sin(kTau * notes[i] * u) * Env(u, 0.01f, 0.2f);
        }
        return s;
    }));
    // A summon taking its place: a soft upward sweep.
    add(Make("summon", r, 0.5f, 0.5f, [](float t) {
        float phase = 300.0f * t + 600.0f * t * t;
        return std::sin(kTau * phase) * Env(t, 0.05f, 0.15f);
    }));
    // Healing: a warm major chord.
    add(Make("heal", r, 0.5f, 0.5f, [](float t) {
        return (std::sin(kTau * 523.25f * t) + std::sin(kTau * 659.25f * t) + std::sin(kTau * 783.99f * t)) *
               Env(t, 0.02f, 0.15f);
    }));
    // The player being struck: a dull low thud.
    add(Make("hurt", r, 0.2f, 0.6f,
             [](float t) { return std::sin(kTau * (90.0f * t - 80.0f * t * t)) * Env(t, 0.003f, 0.06f); }));

    fallback_ = Make("blip", r, 0.08f, 0.35f,
                     [](float t) { return std::sin(kTau * 660.0f * t) * Env(t, 0.002f, 0.02f); });
}

const Clip* ClipBank::Find(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> ClipBank::Names() const {
    std::vector<std::string> out;
    for (auto& [name, clip] : clips_) out.push_back(name);
    return out;
}

}  // namespace app
