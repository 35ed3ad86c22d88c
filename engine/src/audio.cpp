/*
 * Counts each play request, then hands the clip to the audio backend unless muted or clipless.
 */
#include "engine/audio.h"

#include "engine/engine.h"

namespace engine {

void AudioSource::OnStart() {
    if (playOnStart) Play();
}

void AudioSource::Play() {
    ++playCount_;
    if (mute || clip.empty()) return;
    if (AudioBackend* backend = engine().audio()) backend->Play(clip, Clamp01(volume));
}

}  // namespace engine
