// The game's sounds, made by the program itself at start-up: the wave horn, hits, deaths,
// purchases, clicks and a few more, as short mono clips. No sound files are shipped.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Clip {
    std::string name;
    int sampleRate = 0;
    std::vector<float> samples;  // mono, within -1..1
    float Seconds() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0; }
};

class ClipBank {
  public:
    explicit ClipBank(int sampleRate);
    // The clip of that name, or nullptr.
    const Clip* Find(std::string_view name) const;
    // A clip to play for a name the bank does not know: a soft blip, so a new sound cue is still
    // heard (and noticed) instead of silence.
    const Clip& Fallback() const { return fallback_; }
    std::vector<std::string> Names() const;
    int sampleRate() const { return sampleRate_; }

  private:
    int sampleRate_;
    std::map<std::string, Clip, std::less<>> clips_;
    Clip fallback_;
};

}  // namespace app
