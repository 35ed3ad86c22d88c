// The wave banner of the infinite mode: a dark layer with "Wave " and the number fades in, holds and
// fades out while the wave's enemies already walk in; on Android the phone buzzes once.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

class WaveTransitionEffect : public engine::Component {
  public:
    engine::Ref<engine::FadeGroup> blackBackground;  // the layer that fades; the text sits inside it
    engine::Ref<engine::Text> waveText;
    float fadeSpeed = 2;  // alpha per second of frame time
    float holdTime = 1;   // seconds the layer stays up between the fades

    void PlayWaveTransition(int waveNumber);

  private:
    engine::Routine TransitionRoutine();
};
