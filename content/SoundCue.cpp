#include "content/SoundCue.h"

#include "game/effects/SoundCues.h"

namespace content {

// An effect's sound is heard once, as it appears: it goes straight to the card instead of through
// a source of its own that would be made, started and torn down with every hit.
void SoundCue::OnStart() {
    sound::PlayOneShot(scene(), clip);
}

}  // namespace content
