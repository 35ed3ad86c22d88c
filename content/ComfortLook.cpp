/*
 * Restyles the damage flash, the glitching title and the value bars to suit the player's comfort
 * settings. Both components work alike: OnStart keeps the authored look, Apply writes either that
 * or the gentler look onto the components beside it, and OnFrame applies again once the
 * preferences' revision has moved.
 */
#include "content/ComfortLook.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/ui.h"
#include "game/effects/DamageFlash.h"
#include "game/effects/GlitchEffect.h"
#include "game/frontend/ComfortSettings.h"

namespace content {

void FlashComfort::OnStart() {
    if (auto* flash = GetComponent<DamageFlash>()) {
        authoredColor_ = flash->flashColor;
        authoredSeconds_ = flash->flashDuration;
    }
    if (auto* glitch = GetComponent<GlitchEffect>()) authoredGlitch_ = glitch->glitchSpeed;
    // Comes after the copies above: Apply overwrites these same fields, so a later copy would keep
    // reduced values as the authored ones.
    Apply();
}

void FlashComfort::OnFrame() {
    if (engine().preferences().revision() != appliedAt_) Apply();
}

void FlashComfort::Apply() {
    appliedAt_ = engine().preferences().revision();
    const bool reduce = comfort::ReduceFlashing(engine());
    if (auto* flash = GetComponent<DamageFlash>()) {
        engine::Color c = authoredColor_;
        // Limits, not replacements: an authored alpha of 0.5 drops to 0.16, but 0.1 stays. The
        // duration below only lengthens, 0.2 s to 0.45 s.
        if (reduce) c.a = std::min(c.a, kReducedAlpha);
        flash->flashColor = c;
        flash->flashDuration = reduce ? std::max(authoredSeconds_, kReducedSeconds) : authoredSeconds_;
    }
    if (auto* glitch = GetComponent<GlitchEffect>()) glitch->glitchSpeed = reduce ? 0 : authoredGlitch_;
}

void BarStyle::OnStart() {
    if (auto* track = GetComponent<engine::Image>()) authoredTrack_ = track->color;
    Apply();
}

void BarStyle::OnFrame() {
    if (engine().preferences().revision() != appliedAt_) Apply();
}

void BarStyle::Apply() {
    appliedAt_ = engine().preferences().revision();
    const bool plain = comfort::ColourBlindBars(engine());
    if (auto* slider = GetComponent<engine::Slider>()) {
        if (plain) {
            slider->fillColor = kFill;
            slider->outlineColor = kOutline;
        } else {
            slider->fillColor.reset();
            slider->outlineColor = {0, 0, 0, 0};
        }
    }
    if (auto* track = GetComponent<engine::Image>()) track->color = plain ? kTrack : authoredTrack_;
}

}  // namespace content
