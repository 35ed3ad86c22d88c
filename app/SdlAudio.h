// The engine's audio backend on SDL audio: a played source's clip is looked up among the
// program's own sounds and mixed in at the source's volume (a muted source never gets here).
#pragma once

#include <SDL.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "app/ClipBank.h"
#include "app/Mixer.h"
#include "engine/services.h"

namespace app {

class SdlAudio : public engine::AudioBackend {
  public:
    // Opens the default output device (SDL's audio subsystem must be initialised). nullptr with
    // the reason in *error when there is no usable device.
    static std::unique_ptr<SdlAudio> Open(std::string* error);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void Play(std::string_view clip, float volume) override;
    const ClipBank& bank() const { return *bank_; }
    int sampleRate() const { return bank_->sampleRate(); }

  private:
    SdlAudio() = default;
    static void Callback(void* self, Uint8* stream, int len);

    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<ClipBank> bank_;
    Mixer mixer_;
    std::set<std::string, std::less<>> reportedUnknown_;
};

}  // namespace app
