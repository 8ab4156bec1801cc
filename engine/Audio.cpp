// The sound cues a game adds to its world.
#include "engine/Audio.h"

#include "engine/World.h"

namespace eng {

void playSound(World& w, Sfx s) { w.slot<SoundCues>().play(s); }

}  // namespace eng
