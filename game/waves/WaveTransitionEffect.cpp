#include "game/waves/WaveTransitionEffect.h"

#include <string>

#include "engine/engine.h"
#include "engine/math.h"
#include "game/effects/Haptics.h"

void WaveTransitionEffect::PlayWaveTransition(int waveNumber) {
    if (engine::Text* text = waveText.get()) text->text = "Wave " + std::to_string(waveNumber);
    haptics::Buzz(engine());
    // A banner still showing from the last wave keeps stepping the same layer alongside this one.
    StartRoutine(TransitionRoutine());
}

engine::Routine WaveTransitionEffect::TransitionRoutine() {
    // The layer's alpha lives in 0..1; the last step of a fade lands on the end instead of past it,
    // so the layer is never drawn darker than opaque or left at a negative alpha.
    while (engine::FadeGroup* layer = blackBackground.get()) {
        if (layer->alpha >= 1) break;
        layer->alpha = engine::Clamp01(layer->alpha + engine().DeltaTime() * fadeSpeed);
        co_await engine::NextFrame();
    }
    co_await engine::Seconds(holdTime);
    while (engine::FadeGroup* layer = blackBackground.get()) {
        if (layer->alpha <= 0) break;
        layer->alpha = engine::Clamp01(layer->alpha - engine().DeltaTime() * fadeSpeed);
        co_await engine::NextFrame();
    }
}
