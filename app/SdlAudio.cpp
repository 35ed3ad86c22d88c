/*
 * Plays clips through one mono float output device. Play adds a clip to the mixer on the caller's
 * thread, while SDL pulls mixed samples through the callback on its audio thread, so the mixer is
 * shared under the device lock.
 */
#include "app/SdlAudio.h"

#include "engine/log.h"

namespace app {

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string* error) {
    std::unique_ptr<SdlAudio> a(new SdlAudio());
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlAudio::Callback;
    want.userdata = a.get();
    SDL_AudioSpec have{};
    // The clips are made at whatever rate the device runs; format and channels SDL converts.
    a->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (a->device_ == 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    a->bank_ = std::make_unique<ClipBank>(have.freq);
    a->mixer_.sampleRate = have.freq;
    // A device opens paused, so the callback first mixes after the bank and sample rate are set.
    SDL_PauseAudioDevice(a->device_, 0);
    return a;
}

SdlAudio::~SdlAudio() {
    // Closing stops the callback before the mixer and bank are destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
}

void SdlAudio::Callback(void* self, Uint8* stream, int len) {
    auto* a = static_cast<SdlAudio*>(self);
    a->mixer_.Mix(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / sizeof(float));
}

void SdlAudio::Play(std::string_view clip, float volume) {
    const Clip* c = bank_->Find(clip);
    if (!c) {
        // The insert succeeds only for a new name, so each unknown clip is warned about once.
        if (reportedUnknown_.insert(std::string(clip)).second)
            engine::Log::Warning("No sound named \"" + std::string(clip) + "\"; playing a blip instead");
        c = &bank_->Fallback();
    }
    SDL_LockAudioDevice(device_);
    mixer_.Play(*c, volume);
    SDL_UnlockAudioDevice(device_);
}

}  // namespace app
