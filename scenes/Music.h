// The game's three music tracks as note descriptions: the planet field, the boss
// dungeon and the stage. Built once on first use and cached.
#pragma once
#include "engine/Audio.h"

namespace music {

inline constexpr int kTracks = 3;
enum Track : int { kTrackField = 0, kTrackBoss = 1, kTrackStage = 2 };

// Track 0: calm and spacey (A minor, 96 bpm); 1: tense and driving (D minor, 140 bpm);
// 2: adventurous (D major, 120 bpm). Each is 16 bars of 4/4 that loop; an index
// outside 0..2 is clamped. The same pointer on every call.
[[nodiscard]] eng::AudioClipPtr track(int i);

}  // namespace music
